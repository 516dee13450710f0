#pragma once

// A view context over one configuration for the canvas and inspector tests, with helpers to let
// the model's notices reach the views, to record undo steps and to save a view's picture.

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "../../FakeServices.h"
#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"

namespace kq::test {

struct CanvasFixture {
    FakeFileDialogs dialogs;
    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, dialogs};
    std::vector<UndoStep> steps;
    ChangeHub::StepSink previousSink;
    Animations::Disabled still;

    CanvasFixture() {
        previousSink = ChangeHub::instance().setStepSink([this](UndoStep&& step) { steps.push_back(std::move(step)); });
    }
    ~CanvasFixture() {
        ChangeHub::instance().setStepSink(std::move(previousSink));
        viewModel.setConfiguration(nullptr);
    }

    // The 221-key start template.
    static std::shared_ptr<Configuration> startTemplate() {
        return makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true);
    }

    const std::shared_ptr<Configuration>& use(std::shared_ptr<Configuration> configuration, SelectedTab tab) {
        configuration->selections()->setTab(tab);
        viewModel.setConfiguration(std::move(configuration));
        settle();
        steps.clear();
        return viewModel.configuration();
    }
    Configuration& configuration() { return *viewModel.configuration(); }
    Selections& selections() { return *configuration().selections(); }

    // Lets the batch of notices and the deferred deletions run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            watcher.flush();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    static QString savePicture(QWidget& widget, const QString& name) {
        QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas"));
        const QString path = QStringLiteral(KEYQUILT_BUILD_DIR "/canvas/%1.png").arg(name);
        widget.grab().save(path);
        return path;
    }
};

} // namespace kq::test
