#include "app/support/UndoBridge.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"

namespace kq {

namespace {

// One recorded step on a QUndoStack.
class StepCommand : public QUndoCommand {
public:
    explicit StepCommand(UndoStep step) : step_(std::move(step)) {
        // A step made outside any scope is named after its field, which is no text for people.
        if (!isLoneWrite()) setText(QString::fromStdString(step_.name));
    }

    void undo() override { step_.undo(); }

    void redo() override {
        // The step was applied when it was recorded.
        if (std::exchange(alreadyApplied_, false)) return;
        step_.redo();
    }

    int id() const override { return isLoneWrite() ? mergeableId : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        if (other->id() != mergeableId) return false;
        auto* later = const_cast<StepCommand*>(static_cast<const StepCommand*>(other));
        return step_.mergeWith(std::move(later->step_));
    }

private:
    static constexpr int mergeableId = 0x4b51; // any fixed number

    // A single write outside any ActionScope: the hub names such a step after its field.
    bool isLoneWrite() const {
        return step_.changes.size() == 1 && step_.name == step_.changes.front().field.name();
    }

    UndoStep step_;
    bool alreadyApplied_ = true;
};

} // namespace

UndoBridge::UndoBridge(QObject* parent) : QObject(parent) {
    previousSink_ = ChangeHub::instance().setStepSink([this](UndoStep&& step) { record(std::move(step)); });
}

UndoBridge::~UndoBridge() { ChangeHub::instance().setStepSink(std::move(previousSink_)); }

QUndoStack* UndoBridge::stack(const Uuid& id) {
    auto it = stacks_.find(id);
    if (it == stacks_.end()) it = stacks_.emplace(id, new QUndoStack(&group_)).first;
    return it->second;
}

void UndoBridge::setActiveConfiguration(const std::optional<Uuid>& id) {
    active_ = id;
    group_.setActiveStack(id ? stack(*id) : nullptr);
}

void UndoBridge::removeConfiguration(const Uuid& id) {
    if (active_ == id) setActiveConfiguration(std::nullopt);
    if (auto it = stacks_.find(id); it != stacks_.end()) {
        delete it->second; // leaves the group by itself
        stacks_.erase(it);
    }
}

void UndoBridge::record(UndoStep&& step) {
    const Configuration* configuration = step.configuration();
    // The placeholder's edits are not kept.
    if (!configuration || configuration == Configuration::placeholder().get()) return;
    stack(configuration->id())->push(new StepCommand(std::move(step)));
}

QAction* UndoBridge::createUndoAction(QObject* parent) const {
    QAction* action = group_.createUndoAction(parent);
    action->setShortcuts(QKeySequence::Undo);
    return action;
}

QAction* UndoBridge::createRedoAction(QObject* parent) const {
    QAction* action = group_.createRedoAction(parent);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!keys.contains(shiftZ)) keys.prepend(shiftZ);
    action->setShortcuts(keys);
    return action;
}

} // namespace kq
