#pragma once

// The change hub: every observed write of a model object passes through it. It tells listeners
// which object and field changed (one notice per write, in write order) and collects the inverse
// of each write into undo steps.
//
// Recording model:
//   - Writes inside an ActionScope are grouped into one UndoStep, handed out when the outermost
//     scope ends (nested scopes join the outer one; an empty step is not handed out).
//   - A write outside any scope becomes a step of its own, handed out at once.
//   - Steps go to the step sink (a Qt layer pushes them onto its undo stack). Without a sink,
//     nothing is recorded at all, so batch work pays only for the notices.
//   - While a step is undone or redone, and inside a RecordingPause, nothing is recorded; notices
//     are still sent so that views and the store see the replayed values.
//   - Inside a BuildScope nothing is recorded and no notice is sent: the writes fill objects that
//     are being built (a document being read), which no listener can know yet.
// A handed-out step has already been applied: the first redo of an undo stack must be skipped.
//
// Everything runs on one thread; the hub is not locked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kq {

class ModelObject;

// The name of an observed property, e.g. "isTapHoldEnabled". Always a string literal, so notices
// can hold it without copying.
using FieldName = std::string_view;

struct Notice {
    const ModelObject* object;
    FieldName field;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// One recorded write: the object (kept alive by the change), the field, and how to put the old or
// the new value back.
struct Change {
    enum class Direction { undo, redo };

    std::shared_ptr<ModelObject> object;
    FieldName field;
    std::function<void(Direction)> apply;

    void undo() const { apply(Direction::undo); }
    void redo() const { apply(Direction::redo); }
};

// One user action: the writes it made, undone in reverse order and redone in order.
struct UndoStep {
    std::string name;
    std::vector<Change> changes;

    void undo() const;
    void redo() const;

    // Collapses `later` into this step when both are single writes of the same object and field
    // (keystrokes into one text field): this step keeps its undo and takes the later redo.
    // Returns false and leaves both alone otherwise.
    bool mergeWith(UndoStep&& later);
};

class ChangeHub {
public:
    using Listener = std::function<void(const Notice&)>;
    using StepSink = std::function<void(UndoStep&&)>;

    // The one hub of the process.
    static ChangeHub& instance();

    // A registered listener; unregisters when destroyed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class ChangeHub;
        explicit Subscription(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };

    [[nodiscard]] Subscription addListener(Listener listener);

    // Installs the sink that receives finished steps; returns the previous one. An empty function
    // removes the sink and stops recording.
    StepSink setStepSink(StepSink sink);

    // True while writes are being recorded (a sink is installed, no replay, no pause, no build).
    bool recording() const { return sink_ && replayDepth_ == 0 && pauseDepth_ == 0 && buildDepth_ == 0; }
    bool replaying() const { return replayDepth_ > 0; }
    bool inAction() const { return actionDepth_ > 0; }

    // Called by observed setters. Also stamps the object with the new write count.
    void notify(const ModelObject& object, FieldName field);

    // How many observed writes the process has made; only ever grows.
    std::uint64_t writeCount() const noexcept { return writeCount_; }
    void record(Change change);

private:
    friend class ActionScope;
    friend class RecordingPause;
    friend class BuildScope;
    friend struct UndoStep;

    ChangeHub() = default;
    void beginAction(std::string_view name);
    void endAction();
    void removeListener(std::uint64_t id);

    struct Entry {
        std::uint64_t id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    std::uint64_t nextListenerId_ = 1;
    int dispatchDepth_ = 0;
    std::uint64_t writeCount_ = 0;
    bool listenersRemoved_ = false;

    StepSink sink_;
    int replayDepth_ = 0;
    int pauseDepth_ = 0;
    int buildDepth_ = 0;
    int actionDepth_ = 0;
    UndoStep pending_;
};

// Groups every write made during its lifetime into one undo step named `name`.
class ActionScope {
public:
    explicit ActionScope(std::string_view name) { ChangeHub::instance().beginAction(name); }
    ~ActionScope() { ChangeHub::instance().endAction(); }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
};

// Writes made during its lifetime are notified but not recorded; for filling objects that no
// document holds yet.
class RecordingPause {
public:
    RecordingPause() { ++ChangeHub::instance().pauseDepth_; }
    ~RecordingPause() { --ChangeHub::instance().pauseDepth_; }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;
};

// Writes made during its lifetime are stamped but neither told to listeners nor recorded. Only for
// filling objects that are being built and that nothing observes yet, such as a whole document
// being read: a listener can only care about objects it has seen, so it misses nothing, and it
// does not pay for every write of the new document. Never for writes to objects already shown.
class BuildScope {
public:
    BuildScope() { ++ChangeHub::instance().buildDepth_; }
    ~BuildScope() { --ChangeHub::instance().buildDepth_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

} // namespace kq
