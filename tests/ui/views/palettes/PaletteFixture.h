/*
 * Gives a palette test the collaborators a view needs, without a window. The fixture builds a
 * configuration from a template and puts it into the view model; the test makes its view from the
 * context, changes the model, then calls settle() before reading the view.
 */
#pragma once

// A view context over one configuration, for palette views outside the window.

#include <QDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "platform/FileDialogs.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

namespace kq::test {

class NoFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
};

struct PaletteFixture {
    ViewModel viewModel;
    ModelWatcher watcher;
    NoFileDialogs dialogs;
    // Declared after the three members it is built from, since members are constructed in
    // declaration order.
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration;

    explicit PaletteFixture(KeycodeRegion region = KeycodeRegion::ANSI)
        : configuration(
              makeTemplateConfiguration(KeyboardProduct::basic, region, KeyboardSize::tenkeyLessSize, false)) {
        configuration->keymap()->setKeycodeRegion(region);
        viewModel.setConfiguration(configuration);
    }
    // Runs before the members are destroyed, so the view model lets go of the configuration while
    // the watcher still exists.
    ~PaletteFixture() { viewModel.setConfiguration(nullptr); }

    // Lets the watcher deliver, and queued single shots run.
    void settle() {
        // Two flushes, because a single shot run in between may change the model again.
        watcher.flush();
        QCoreApplication::processEvents();
        watcher.flush();
    }
};

inline QString screenshotPath(const QString& name) {
    const QString folder = QStringLiteral(KEYQUILT_BUILD_DIR "/screenshots/palettes");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace kq::test
