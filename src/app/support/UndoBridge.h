#pragma once

// Undo and redo for the window: one QUndoStack per configuration, fed with the undo steps the
// change hub records, one stack for the library itself (configurations added, imported and
// deleted), and Undo/Redo actions that act on whichever of the two histories in reach holds the
// latest step: the library's, or the one of the configuration being edited. A step goes to the
// history of the configuration it belongs to, which need not be the one on show (a macro dropped
// on another configuration's row); a step that belongs to none (or to the placeholder) is not kept.
//
// Steps arrive already applied, so a command skips the redo that QUndoStack::push performs.
// Each is named by its ActionScope: the Edit menu says "Undo Tap Hold". Steps of one edit session
// (ActionScope::Merge::inSession: the keystrokes typed into one field, one drag of a slider) merge
// into one; the session ends when the focus moves, and when a step is undone or redone.
//
// View state is not history: a step that only changes a configuration's Selections (tab, layer,
// condition slot, selection, palette tabs) is not kept, and undoing or redoing a kept step brings
// back the tab, layer, condition slot and selection it was made in.

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/ChangeHub.h"
#include "model/Uuid.h"

class QAction;
class QUndoStack;

namespace kq {

// The step name of typing a configuration's name; each edit session of it is one step.
inline constexpr char kRenameStep[] = "Rename";

// A step that knows when it was made, so the latest of two histories can be told.
class OrderedUndoCommand : public QUndoCommand {
public:
    OrderedUndoCommand();
    std::uint64_t order() const { return order_; }

protected:
    // A merged step counts as made when its latest part was.
    void takeOrderOf(const OrderedUndoCommand& later) { order_ = later.order_; }

private:
    std::uint64_t order_;
};

class UndoBridge : public QObject {
    Q_OBJECT
public:
    // Becomes the change hub's step sink for its lifetime (there is one bridge per process; the
    // sink before it is put back when it goes).
    explicit UndoBridge(QObject* parent = nullptr);
    ~UndoBridge() override;

    // The undo history of one configuration, made on first use.
    QUndoStack* stack(const Uuid& id);
    // The history of the list of configurations.
    QUndoStack* libraryStack() const { return library_; }
    // Pushes a step of the library's history. Like every new step, it ends what could be redone in
    // the history of the configuration on show.
    void pushLibraryStep(QUndoCommand* step);

    // Which configuration's history the actions follow. Nothing (the placeholder is shown): the
    // actions act on the library's history alone.
    void setActiveConfiguration(const std::optional<Uuid>& id);
    std::optional<Uuid> activeConfiguration() const { return active_; }

    // Forgets the history of a deleted configuration (releasing the objects its steps hold).
    void removeConfiguration(const Uuid& id);
    // Takes a configuration's history out while the configuration is deleted (nothing when it has
    // none), and puts it back when the deletion is undone.
    std::unique_ptr<QUndoStack> takeStack(const Uuid& id);
    void restoreStack(const Uuid& id, std::unique_ptr<QUndoStack> stack);

    // The history whose step Undo (Redo) acts on now; null when there is none.
    QUndoStack* undoTarget() const;
    QUndoStack* redoTarget() const;
    void undo();
    void redo();

    // Actions bound to the histories in reach: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z); their
    // texts name the step where it has a name. The caller owns them through `parent`.
    QAction* createUndoAction(QObject* parent);
    QAction* createRedoAction(QObject* parent);

signals:
    // A step was recorded, undone or redone in one of the histories.
    void historyMoved();

private:
    void record(UndoStep&& step);
    void watch(QUndoStack* stack);
    // Drops the steps `history` could redo.
    void dropRedo(QUndoStack* history);
    void refreshActions();
    QUndoStack* activeStack() const;

    QUndoStack* library_ = nullptr;
    std::map<Uuid, QUndoStack*> stacks_;
    ChangeHub::StepSink previousSink_;
    std::optional<Uuid> active_;
    std::vector<QPointer<QAction>> undoActions_;
    std::vector<QPointer<QAction>> redoActions_;
};

} // namespace kq
