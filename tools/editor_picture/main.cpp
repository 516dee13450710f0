// Draws the editor as a new user first meets it: the layer sample in the remap tab, Caps Lock
// selected, with the palettes below and the inspector open, into a PNG for the README.
// Runs offscreen over a store in a temporary folder, so the user's own configurations are never
// touched.
//
//   QT_QPA_PLATFORM=offscreen keyquilt_editor_picture OUT.png

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "app/ContentView.h"
#include "app/HostedViews.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "store/ConfigurationLibrary.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keyquilt_editor_picture OUT.png\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    Animations::setEnabled(false);

    KeyquiltApp::Options options;
    options.storePath = std::filesystem::path(home.path().toStdString()) / "configurations.sqlite";
    options.views = HostedViews::standard();
    KeyquiltApp app(std::move(options));
    app.show();
    // The first window on a common 1,440×900 laptop screen (nine tenths of it): the keys are
    // fitted to the pane beside the inspector, the palettes below.
    app.window().resize(1296, 810);
    settle();

    ContentView& content = app.contentView();
    content.loadStoredConfiguration(StoredConfiguration::layerSample, KeycodeRegion::ANSI);
    settle();
    const auto entries = app.library().entries();
    if (entries.empty()) {
        std::fprintf(stderr, "the layer sample could not be imported\n");
        return 1;
    }
    ConfigurationListView& list = *content.list();
    list.selectionModel()->select(app.listModel().indexOf(entries.front().id),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settle();

    auto configuration = app.viewModel().configuration();
    if (!configuration || app.viewModel().isPlaceholder()) {
        std::fprintf(stderr, "the layer sample could not be selected\n");
        return 1;
    }
    configuration->selections()->setTab(SelectedTab::remap);
    for (const auto& key : configuration->keymap()->enabledKeysWithoutSpacers())
        if (key->fromDetail()->output().rawValue() == "caps_lock") configuration->selections()->setKeyboardKey(key);
    content.setInspectorPresented(true);
    settle();
    // Let the layouts that wait for the next turns (palettes, inspector) finish.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    settle();

    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!app.window().grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
