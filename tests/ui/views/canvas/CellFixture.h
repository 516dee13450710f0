#pragma once

// A small desk for the key cell tests: a view model showing a small configuration, the change
// watcher, stand-in panels, a collector of undo steps, and helpers that act as the pointer and the
// drag machinery do.

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "../../../core/model/document/LayoutFixtures.h"
#include "../../../core/store/LibraryFixtures.h"
#include "../../FakeServices.h"
#include "model/ChangeHub.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

namespace kq::test {

class Desk {
public:
    Desk() {
        viewModel.setConfiguration(config);
        previousSink_ = ChangeHub::instance().setStepSink([this](UndoStep&& step) {
            steps.push_back(step.name);
            recorded.push_back(std::move(step));
        });
    }
    ~Desk() { ChangeHub::instance().setStepSink(std::move(previousSink_)); }

    Selections& selections() { return *config->selections(); }
    void show(SelectedTab tab, Layer layer = Layer::layer0,
              SpecificCondition condition = SpecificCondition::condition0) {
        RecordingPause pause;
        selections().setTab(tab);
        selections().setLayer(layer);
        selections().setCondition(condition);
        settle();
    }
    // Puts a key on the configuration's keyboard (the main block's first row), where a cell's key
    // is: the editor records and edits only a key the keyboard draws.
    const std::shared_ptr<KeyboardKey>& onKeyboard(const std::shared_ptr<KeyboardKey>& key) {
        config->keymap()->main()->mainRows()->append(key, RowIndex::row1);
        settle();
        return key;
    }
    void select(const std::shared_ptr<KeyboardKey>& key) {
        RecordingPause pause;
        selections().setKeyboardKey(key);
        settle();
    }
    void settle() {
        watcher.flush();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        watcher.flush();
    }

    Animations::Disabled still;
    FakeFileDialogs dialogs;
    ModelWatcher watcher;
    ViewModel viewModel;
    std::shared_ptr<Configuration> config = smallConfiguration("Desk");
    ViewContext context{viewModel, watcher, dialogs};
    std::vector<std::string> steps; // the names of the undo steps made, in order
    std::vector<UndoStep> recorded; // the steps themselves

private:
    ChangeHub::StepSink previousSink_;
};

inline std::shared_ptr<KeyboardKey> letterKey(char c, KeyShape shape = KeyShape::square, double width = 1.0) {
    return key(letter(c), width, false, shape);
}

inline void tapOutput(ToDetail& target, const std::string& display, bool command = false) {
    WithModifier modifiers;
    modifiers.setIsWithModifier(command);
    modifiers.setIsWithCommand(command);
    target.applyTap(OutputAndDisplay(ToKeycode::LetterKeys::a, display, false, Layer::layer0), modifiers);
}

// Payloads of each kind a drop can carry.
inline DragClass targetPalettePayload(const std::string& display = "X") {
    return DragClass{.customizeKey = std::make_shared<CustomizeKey_to>(ToKeycode::LetterKeys::x, display, false)};
}
inline DragClass holdLayerPayload() {
    return DragClass{.customizeKey = std::make_shared<CustomizeKey_to>(ToKeycode::LayerKeys::layer2, "layer2", false,
                                                                       Layer::layer2)};
}
inline DragClass sourcePalettePayload(const std::string& display = "Z") {
    return DragClass{.customizeKey_from = std::make_shared<CustomizeKey_from>(letter('z'), display, false)};
}
inline DragClass macroPayload(const std::string& name = "Hello") { return DragClass{.macro = macroNamed(name)}; }

// Drops `mime` on `target` at `pos` the way the drag machinery does; returns whether it was taken.
inline bool dropAt(QWidget& target, QMimeData* mime, QPointF pos) {
    std::unique_ptr<QMimeData> owned(mime);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(pos, Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}
// Whether a drag hovering at `pos` would be let in (the cursor shows "not allowed" otherwise).
inline bool dragAllowedAt(QWidget& target, const DragClass& payload, QPointF pos) {
    std::unique_ptr<QMimeData> mime(makeMimeData(payload));
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    return move.isAccepted();
}

inline QString pngPath(const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/canvas"));
    return QStringLiteral(KEYQUILT_BUILD_DIR "/canvas/%1.png").arg(name);
}

} // namespace kq::test
