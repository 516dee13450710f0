#include "app/support/UndoBridge.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QUndoStack>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/SelectionSnapshot.h"
#include "model/document/Selections.h"
#include "platform/AccessibleFocus.h"

namespace kq {

namespace {

std::uint64_t nextOrder = 0;

// A single write made outside any ActionScope: the hub names such a step after its field, which
// is no text for people.
bool isUnnamed(const UndoStep& step) {
    return step.changes.size() == 1 && step.name == step.changes.front().field.name();
}

// One recorded step on a QUndoStack.
class StepCommand : public OrderedUndoCommand {
public:
    explicit StepCommand(UndoStep step) : step_(std::move(step)) {
        // Every edit of the user's is made in a named ActionScope; a write outside any (a test's,
        // a tool's) is kept all the same, without a name.
        if (!isUnnamed(step_)) setText(QString::fromStdString(step_.name));
        // Where the user was right after the edit; undo and redo show the edit there.
        if (const auto& configuration = owner(); configuration && configuration->selections())
            shown_ = SelectionSnapshot::of(*configuration->selections());
    }

    void undo() override {
        // What the user does next is a new edit, not more of the one undone.
        ChangeHub::instance().endEditSession();
        show();
        step_.undo(); // takes back any selection the edit itself made
    }

    void redo() override {
        // The step was applied when it was recorded.
        if (std::exchange(alreadyApplied_, false)) return;
        ChangeHub::instance().endEditSession();
        step_.redo();
        show();
    }

    int id() const override { return step_.session != 0 ? mergeableId : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        if (other->id() != mergeableId) return false;
        auto* later = const_cast<StepCommand*>(static_cast<const StepCommand*>(other));
        if (!step_.mergeWith(std::move(later->step_))) return false;
        shown_ = later->shown_;
        takeOrderOf(*later);
        // Typed and typed back (a rename cancelled by Escape): no step is left.
        if (step_.changesNothing()) setObsolete(true);
        return true;
    }

private:
    static constexpr int mergeableId = 0x4b51; // any fixed number

    const std::shared_ptr<const Configuration>& owner() const {
        static const std::shared_ptr<const Configuration> none;
        return step_.changes.empty() ? none : step_.changes.front().configuration;
    }
    // Puts the view state back as it was after the edit, as a replayed write: not recorded.
    void show() const {
        const auto& configuration = owner();
        if (!shown_ || !configuration || !configuration->selections()) return;
        RecordingPause pause;
        ConfigurationScope scope(configuration);
        shown_->restore(*configuration->selections());
    }

    UndoStep step_;
    std::optional<SelectionSnapshot> shown_;
    bool alreadyApplied_ = true;
};

std::uint64_t orderOf(const QUndoCommand* command) {
    const auto* ordered = dynamic_cast<const OrderedUndoCommand*>(command);
    return ordered ? ordered->order() : 0;
}

QString actionText(const QString& verb, const QString& step) {
    return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
}

} // namespace

OrderedUndoCommand::OrderedUndoCommand() : order_(++nextOrder) {}

UndoBridge::UndoBridge(QObject* parent) : QObject(parent), library_(new QUndoStack(this)) {
    watch(library_);
    previousSink_ = ChangeHub::instance().setStepSink([this](UndoStep&& step) { record(std::move(step)); });
    // An edit session ends when the focus leaves the control it is made in: typing into a field
    // again after leaving it is an edit of its own.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, [] { ChangeHub::instance().endEditSession(); });
}

UndoBridge::~UndoBridge() {
    ChangeHub::instance().setStepSink(std::move(previousSink_));
    // The stacks go before the actions that follow them are told anything.
    for (auto& [id, stack] : stacks_) {
        stack->disconnect(this);
        delete stack;
    }
    library_->disconnect(this);
}


QUndoStack* UndoBridge::stack(const Uuid& id) {
    auto it = stacks_.find(id);
    if (it == stacks_.end()) {
        auto* made = new QUndoStack(this);
        watch(made);
        it = stacks_.emplace(id, made).first;
    }
    return it->second;
}

void UndoBridge::watch(QUndoStack* stack) {
    connect(stack, &QUndoStack::indexChanged, this, &UndoBridge::refreshActions);
    connect(stack, &QUndoStack::indexChanged, this, &UndoBridge::historyMoved);
    connect(stack, &QUndoStack::undoTextChanged, this, &UndoBridge::refreshActions);
    connect(stack, &QUndoStack::redoTextChanged, this, &UndoBridge::refreshActions);
}

QUndoStack* UndoBridge::activeStack() const {
    if (!active_) return nullptr;
    const auto it = stacks_.find(*active_);
    return it == stacks_.end() ? nullptr : it->second;
}

void UndoBridge::setActiveConfiguration(const std::optional<Uuid>& id) {
    active_ = id;
    if (id) stack(*id);
    refreshActions();
}

void UndoBridge::removeConfiguration(const Uuid& id) { takeStack(id).reset(); }

std::unique_ptr<QUndoStack> UndoBridge::takeStack(const Uuid& id) {
    if (active_ == id) setActiveConfiguration(std::nullopt);
    const auto it = stacks_.find(id);
    if (it == stacks_.end()) return nullptr;
    std::unique_ptr<QUndoStack> taken(it->second);
    stacks_.erase(it);
    taken->disconnect(this);
    taken->setParent(nullptr);
    refreshActions();
    return taken;
}

void UndoBridge::restoreStack(const Uuid& id, std::unique_ptr<QUndoStack> stack) {
    if (!stack) return;
    if (const auto it = stacks_.find(id); it != stacks_.end()) delete it->second;
    stack->setParent(this);
    watch(stack.get());
    stacks_[id] = stack.release();
    refreshActions();
}

void UndoBridge::record(UndoStep&& step) {
    const Configuration* configuration = step.configuration();
    // The placeholder's edits are not kept.
    if (!configuration || Configuration::isPlaceholder(configuration)) return;
    // Looking around is no edit: Undo goes straight to the last edit, which brings back the view
    // it was made in.
    if (onlyChangesViewState(step)) return;
    stack(configuration->id())->push(new StepCommand(std::move(step)));
    // A new edit ends what could be redone: a configuration whose deletion was undone and that is
    // edited since is not deleted again by Redo.
    dropRedo(library_);
}

void UndoBridge::pushLibraryStep(QUndoCommand* step) {
    dropRedo(activeStack());
    library_->push(step);
}

void UndoBridge::dropRedo(QUndoStack* history) {
    if (!history || !history->canRedo()) return;
    // An obsolete command is never kept, but pushing it cuts the steps after the index, as any
    // push does.
    auto* cut = new QUndoCommand;
    cut->setObsolete(true);
    history->push(cut);
    refreshActions();
}

// Of the two histories in reach, undo takes the one whose next step was made last, and redo the
// one whose next step was undone last, which is the one made first.
QUndoStack* UndoBridge::undoTarget() const {
    QUndoStack* best = nullptr;
    std::uint64_t bestOrder = 0;
    for (QUndoStack* stack : {activeStack(), library_}) {
        if (!stack || !stack->canUndo()) continue;
        const std::uint64_t order = orderOf(stack->command(stack->index() - 1));
        if (!best || order > bestOrder) {
            best = stack;
            bestOrder = order;
        }
    }
    return best;
}

QUndoStack* UndoBridge::redoTarget() const {
    QUndoStack* best = nullptr;
    std::uint64_t bestOrder = 0;
    for (QUndoStack* stack : {activeStack(), library_}) {
        if (!stack || !stack->canRedo()) continue;
        const std::uint64_t order = orderOf(stack->command(stack->index()));
        if (!best || order < bestOrder) {
            best = stack;
            bestOrder = order;
        }
    }
    return best;
}

// Undo and Redo repeat while their keys are held, a step each time: each step is heard as it is
// taken back or done again.
void UndoBridge::undo() {
    QUndoStack* target = undoTarget();
    if (!target) return;
    const QString step = actionText(tr("Undo"), target->undoText());
    target->undo();
    announceToFocus(step);
}

void UndoBridge::redo() {
    QUndoStack* target = redoTarget();
    if (!target) return;
    const QString step = actionText(tr("Redo"), target->redoText());
    target->redo();
    announceToFocus(step);
}

void UndoBridge::refreshActions() {
    const QUndoStack* undoing = undoTarget();
    for (const QPointer<QAction>& action : undoActions_) {
        if (!action) continue;
        action->setEnabled(undoing != nullptr);
        action->setText(actionText(tr("Undo"), undoing ? undoing->undoText() : QString()));
    }
    const QUndoStack* redoing = redoTarget();
    for (const QPointer<QAction>& action : redoActions_) {
        if (!action) continue;
        action->setEnabled(redoing != nullptr);
        action->setText(actionText(tr("Redo"), redoing ? redoing->redoText() : QString()));
    }
}

QAction* UndoBridge::createUndoAction(QObject* parent) {
    auto* action = new QAction(tr("Undo"), parent);
    action->setShortcuts(QKeySequence::Undo);
    connect(action, &QAction::triggered, this, &UndoBridge::undo);
    std::erase_if(undoActions_, [](const QPointer<QAction>& kept) { return kept.isNull(); });
    undoActions_.emplace_back(action);
    refreshActions();
    return action;
}

QAction* UndoBridge::createRedoAction(QObject* parent) {
    auto* action = new QAction(tr("Redo"), parent);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!keys.contains(shiftZ)) keys.prepend(shiftZ);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, &UndoBridge::redo);
    std::erase_if(redoActions_, [](const QPointer<QAction>& kept) { return kept.isNull(); });
    redoActions_.emplace_back(action);
    refreshActions();
    return action;
}

} // namespace kq
