#pragma once

// Undo and redo for the window: one QUndoStack per configuration, fed with the undo steps the
// change hub records, and one pair of Undo/Redo actions that always act on the stack of the
// configuration being edited. A step goes to the history of the configuration it belongs to,
// which need not be the one on show (a macro dropped on another configuration's row); a step that
// belongs to none (or to the placeholder) is not kept.
//
// Steps arrive already applied, so a command skips the redo that QUndoStack::push performs.
// Consecutive single writes of one field made outside any ActionScope (the keystrokes typed into
// one text field) merge into one step; a write that must stay a step of its own is made inside
// an ActionScope.

#include <QObject>
#include <QUndoGroup>

#include <map>
#include <optional>

#include "model/ChangeHub.h"
#include "model/Uuid.h"

class QAction;
class QUndoStack;

namespace kq {

class UndoBridge : public QObject {
    Q_OBJECT
public:
    // Becomes the change hub's step sink for its lifetime (there is one bridge per process; the
    // sink before it is put back when it goes).
    explicit UndoBridge(QObject* parent = nullptr);
    ~UndoBridge() override;

    // The undo history of one configuration, made on first use.
    QUndoStack* stack(const Uuid& id);

    // Which configuration's history the actions follow. Nothing (the placeholder is shown)
    // disables both actions.
    void setActiveConfiguration(const std::optional<Uuid>& id);
    std::optional<Uuid> activeConfiguration() const { return active_; }

    // Forgets the history of a deleted configuration (releasing the objects its steps hold).
    void removeConfiguration(const Uuid& id);

    // Actions bound to the active history: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z); their texts
    // name the step where it has a name. The caller owns them through `parent`.
    QAction* createUndoAction(QObject* parent) const;
    QAction* createRedoAction(QObject* parent) const;

    QUndoGroup* group() { return &group_; }

private:
    void record(UndoStep&& step);

    QUndoGroup group_;
    std::map<Uuid, QUndoStack*> stacks_;
    ChangeHub::StepSink previousSink_;
    std::optional<Uuid> active_;
};

} // namespace kq
