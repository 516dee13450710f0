#pragma once

// A Keyquilt application over a store in a temporary folder, with scripted file panels and
// helpers that act on the window the way a user does.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/store/LibraryFixtures.h"
#include "FakeServices.h"
#include "app/support/Autosave.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "app/ContentView.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "model/document/KeymapTemplates.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ViewModel.h"

namespace kq::test {

class ScriptedFileDialogs : public FileDialogs {
public:
    // The paths the open panel answers, in turn; an empty one (or none left) cancels it.
    std::deque<QString> answers;
    int opened = 0;
    // The paths the save panel answers, in turn; an empty one (or none left) cancels it. It
    // remembers what it proposed.
    std::deque<QString> saveAnswers;
    int saved = 0;
    QString proposedName;

    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        ++opened;
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString& proposed, const QStringList&) override {
        ++saved;
        proposedName = proposed;
        if (saveAnswers.empty()) return std::nullopt;
        const QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
};

class AppFixture {
public:
    AppFixture() { QVERIFY(dir.isValid()); }
    ~AppFixture() { app.reset(); }

    std::filesystem::path storePath() const {
        return std::filesystem::path(dir.path().toStdString()) / "data" / "configurations.sqlite";
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("config/window.ini")); }

    // Stores configurations before the application starts; returns their ids in the given order.
    std::vector<Uuid> seedConfigurations(const std::vector<std::shared_ptr<Configuration>>& configurations) {
        std::filesystem::create_directories(storePath().parent_path());
        ConfigurationStore store(storePath());
        ConfigurationLibrary library(store);
        std::vector<Uuid> ids;
        for (const auto& configuration : configurations) {
            library.insert(configuration);
            ids.push_back(configuration->id());
        }
        return ids;
    }
    std::vector<Uuid> seed(const std::vector<std::string>& names, SelectedTab tab = SelectedTab::remap) {
        std::vector<std::shared_ptr<Configuration>> configurations;
        for (const auto& name : names) {
            configurations.push_back(smallConfiguration(name));
            configurations.back()->selections()->setTab(tab);
        }
        return seedConfigurations(configurations);
    }
    // The built-in ANSI template with its function row, named "Template", showing `tab`.
    static std::shared_ptr<Configuration> templateConfiguration(SelectedTab tab,
                                                                KeyboardSize size = KeyboardSize::builtinSize) {
        auto configuration = makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, size, true);
        configuration->setName("Template");
        configuration->selections()->setTab(tab);
        return configuration;
    }

    // For a test that looks at what waits to be saved: the autosave's timer saves nothing while the
    // test runs, however slow the machine (flushAll() and quitting still save).
    void holdAutosave() { autosaveQuiet = autosaveMaxDelay = std::chrono::hours(24); }

    KeyquiltApp& start() {
        KeyquiltApp::Options options;
        options.storePath = storePath();
        options.fileDialogs = &dialogs;
        options.desktop = &desktop;
        options.settingsPath = settingsPath();
        options.views = views;
        options.autosaveQuiet = autosaveQuiet;
        options.autosaveMaxDelay = autosaveMaxDelay;
        app = std::make_unique<KeyquiltApp>(std::move(options));
        app->show();
        if (!QTest::qWaitForWindowExposed(&app->window())) qWarning("window not exposed");
        // A window system hands the keyboard to the window it shows (unless an alert holds it);
        // offscreen that comes a notice later.
        if (!QGuiApplication::modalWindow() && !QTest::qWaitForWindowActive(&app->window()))
            qWarning("window not active");
        return *app;
    }

    ContentView& content() { return app->contentView(); }
    ConfigurationListView& list() { return *content().list(); }
    ConfigurationListModel& model() { return app->listModel(); }

    // The names of the configuration rows, top to bottom.
    QStringList rowNames() {
        QStringList names;
        for (int row = 0; row < model().configurationCount(); ++row) names << model().index(row, 0).data().toString();
        return names;
    }

    // Clicks a configuration's row.
    void clickRow(const Uuid& id) {
        const QModelIndex index = model().indexOf(id);
        QVERIFY(index.isValid());
        list().scrollTo(index);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(index).center());
        settle();
    }

    // Lets queued notices and layout run.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Starts renaming the chosen configuration as a person does, by F2 in the list, and returns
    // the name field that opens in its row.
    static QLineEdit* renameChosen(ConfigurationListView& list) {
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_F2);
        settle();
        return qobject_cast<QLineEdit*>(list.nameField());
    }
    QLineEdit* renameChosen() { return renameChosen(list()); }

    // The window's action bound to a standard shortcut (Undo, Redo).
    QAction* windowAction(QKeySequence::StandardKey key) {
        const auto bindings = QKeySequence::keyBindings(key);
        for (QAction* action : app->window().findChildren<QAction*>())
            for (const auto& binding : bindings)
                if (action->shortcuts().contains(binding)) return action;
        return nullptr;
    }

    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
    FakeDesktop desktop;
    // The hosted views the application starts with.
    HostedViews views = HostedViews::placeholders();
    AutosaveScheduler::Duration autosaveQuiet = AutosaveScheduler::defaultQuiet;
    AutosaveScheduler::Duration autosaveMaxDelay = AutosaveScheduler::defaultMaxDelay;
    std::unique_ptr<KeyquiltApp> app;
};

} // namespace kq::test
