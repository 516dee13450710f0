#pragma once

// The change hub: every observed write of a model object passes through it. It tells listeners
// which object and field changed (one notice per write, in write order) and collects the inverse
// of each write into undo steps.
//
// Each notice and each recorded write says which configuration it belongs to, so autosave and the
// undo histories follow only the configuration that changed. The hub knows it without asking the
// object (objects carry no owner): a write to a configuration's root object belongs to that
// configuration; any other write belongs to the innermost ConfigurationScope's configuration or,
// outside every scope, to the edited configuration (the one on show, set by the view model).
// Undo and redo replay each write under its recorded configuration.
//
// Recording model:
//   - Writes inside an ActionScope are grouped into one UndoStep, handed out when the outermost
//     scope ends (nested scopes join the outer one; an empty step is not handed out). The scope
//     names the step: the Edit menu's "Undo <name>".
//   - A write outside any scope becomes a step of its own, handed out at once and named after its
//     field, which is no name for people: every write the user makes is made inside a scope.
//   - An edit session is what the user does in one control until they leave it: the keystrokes
//     typed into a field from focusing it to leaving it, the moves of one slider drag. Steps of a
//     scope opened with Merge::inSession carry the session they were made in, and consecutive
//     steps of one session that write the same field make one undo step (UndoStep::mergeWith).
//     endEditSession() starts the next session (the window does when the focus moves).
//   - Steps go to the step sink (a Qt layer pushes them onto its undo stack). Without a sink,
//     nothing is recorded at all, so batch work pays only for the notices.
//   - While a step is undone or redone, and inside a RecordingPause, nothing is recorded; notices
//     are still sent so that views and the store see the replayed values.
//   - Inside a BuildScope nothing is recorded and no notice is sent: the writes fill objects that
//     are being built (a document being read), which no listener can know yet.
// A handed-out step has already been applied: the first redo of an undo stack must be skipped.
//
// Threads: the hub belongs to the window's thread, and it is not locked. Another thread may only
// build objects nothing observes yet, inside a BuildScope (a configuration read on a worker):
// the replay, pause and build scopes are per thread, and a write inside a BuildScope reaches only
// the write counter, which all threads share so that stamps from any thread stay in one order.
// Listeners, the step sink, action and configuration scopes are for the window's thread only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kq {

class Configuration;
class ModelObject;

// An observed property, e.g. "isTapHoldEnabled". Every model class declares one constant per
// property (KQ_PROPERTY's `isTapHoldEnabledField`), and notices, watchers and undo steps name
// fields only through those constants, so a misspelt field does not compile. Made from string
// literals only, so notices hold it without copying.
class Field {
public:
    consteval explicit Field(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const noexcept { return name_; }
    constexpr operator std::string_view() const noexcept { return name_; }
    friend constexpr bool operator==(Field, Field) = default;

private:
    std::string_view name_;
};

struct Notice {
    const ModelObject* object;
    Field field;
    // The configuration the write belongs to; null when it belongs to none (outside the window,
    // or while the placeholder is on show).
    const Configuration* configuration = nullptr;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// One recorded write: the object (kept alive by the change), the field, the configuration it
// belongs to (kept alive too; null for none), and how to put the old or the new value back.
struct Change {
    enum class Direction { undo, redo };

    std::shared_ptr<ModelObject> object;
    Field field;
    std::function<void(Direction)> apply;
    // Filled in by ChangeHub::record.
    std::shared_ptr<const Configuration> configuration = {};
    // Whether the field holds the value from before the write again; none where it cannot be told.
    std::function<bool()> holdsOldValue = {};

    void undo() const { apply(Direction::undo); }
    void redo() const { apply(Direction::redo); }
};

// One user action: the writes it made, undone in reverse order and redone in order.
struct UndoStep {
    std::string name;
    std::vector<Change> changes;
    // The edit session the step was made in; 0 for a step that stands alone.
    std::uint64_t session = 0;

    void undo() const;
    void redo() const;

    // The configuration of its first write: the history it belongs in. Null for none.
    const Configuration* configuration() const {
        return changes.empty() ? nullptr : changes.front().configuration.get();
    }

    // Collapses `later` into this step when both belong to one edit session, have one name and
    // are single writes of the same object and field (keystrokes into one text field, the moves
    // of one drag): this step keeps its undo and takes the later redo. Returns false and leaves
    // both alone otherwise.
    bool mergeWith(UndoStep&& later);
    // Whether the step, as applied now, changes nothing: its one write was put back by the later
    // writes merged into it (a name typed and then reverted).
    bool changesNothing() const {
        return changes.size() == 1 && changes.front().holdsOldValue && changes.front().holdsOldValue();
    }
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
    // The scopes are asked first: a thread that builds never reads the sink.
    bool recording() const { return scopes_.build == 0 && scopes_.pause == 0 && scopes_.replay == 0 && sink_; }
    bool replaying() const { return scopes_.replay > 0; }
    bool inAction() const { return actionDepth_ > 0; }

    // Called by observed setters. Also stamps the object with the new write count.
    void notify(const ModelObject& object, Field field);

    // The configuration that writes belong to outside every ConfigurationScope: the one the user
    // edits. Null (the default) for none.
    void setEditedConfiguration(std::shared_ptr<const Configuration> configuration) {
        edited_ = std::move(configuration);
    }
    const std::shared_ptr<const Configuration>& editedConfiguration() const { return edited_; }
    // The configuration a write to `object` made now belongs to.
    const Configuration* configurationOf(const ModelObject& object) const;

    // Ends the user's current edit session: steps made from now on merge with none made before.
    void endEditSession() { ++session_; }

    // How many observed writes the process has made, on every thread; only ever grows.
    std::uint64_t writeCount() const noexcept { return writeCount_.load(std::memory_order_relaxed); }
    void record(Change change);

private:
    friend class ActionScope;
    friend class RecordingPause;
    friend class BuildScope;
    friend class ConfigurationScope;
    friend struct UndoStep;

    ChangeHub() = default;
    void beginAction(std::string_view name, bool inSession);
    void endAction();
    void removeListener(std::uint64_t id);
    // The configuration of writes to objects that are not a configuration's root.
    const std::shared_ptr<const Configuration>& current() const { return scoped_ ? *scoped_ : edited_; }

    struct Entry {
        std::uint64_t id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    std::uint64_t nextListenerId_ = 1;
    int dispatchDepth_ = 0;
    // Shared by all threads; a relaxed count is enough, as a built object reaches the window's
    // thread only through a hand-over that orders its stamps before later writes.
    std::atomic<std::uint64_t> writeCount_ = 0;
    bool listenersRemoved_ = false;

    StepSink sink_;
    // The scopes open on the calling thread.
    struct Scopes {
        int replay;
        int pause;
        int build;
    };
    static inline thread_local constinit Scopes scopes_{};
    int actionDepth_ = 0;
    UndoStep pending_;
    std::uint64_t session_ = 1;

    std::shared_ptr<const Configuration> edited_;
    const std::shared_ptr<const Configuration>* scoped_ = nullptr; // the innermost scope's
};

// Groups every write made during its lifetime into one undo step named `name`.
class ActionScope {
public:
    // Whether the step may merge with the steps of the same edit session (see ChangeHub).
    enum class Merge { never, inSession };

    explicit ActionScope(std::string_view name, Merge merge = Merge::never) {
        ChangeHub::instance().beginAction(name, merge == Merge::inSession);
    }
    ~ActionScope() { ChangeHub::instance().endAction(); }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
};

// Writes made during its lifetime are notified but not recorded; for filling objects that no
// document holds yet.
class RecordingPause {
public:
    RecordingPause() { ++ChangeHub::scopes_.pause; }
    ~RecordingPause() { --ChangeHub::scopes_.pause; }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;
};

// Writes made during its lifetime belong to `configuration` (null: to none), whichever one is
// edited: for writes to a configuration other than the one on show (a macro dropped on another
// row of the list), and for replaying recorded writes. Scopes nest.
class ConfigurationScope {
public:
    explicit ConfigurationScope(std::shared_ptr<const Configuration> configuration)
        : configuration_(std::move(configuration)), previous_(ChangeHub::instance().scoped_) {
        ChangeHub::instance().scoped_ = &configuration_;
    }
    ~ConfigurationScope() { ChangeHub::instance().scoped_ = previous_; }
    ConfigurationScope(const ConfigurationScope&) = delete;
    ConfigurationScope& operator=(const ConfigurationScope&) = delete;

private:
    std::shared_ptr<const Configuration> configuration_;
    const std::shared_ptr<const Configuration>* previous_;
};

// Writes made during its lifetime are stamped but neither told to listeners nor recorded. Only for
// filling objects that are being built and that nothing observes yet, such as a whole document
// being read: a listener can only care about objects it has seen, so it misses nothing, and it
// does not pay for every write of the new document. Never for writes to objects already shown.
// It counts for the calling thread only; the only way to write model objects off the window's
// thread.
class BuildScope {
public:
    BuildScope() { ++ChangeHub::scopes_.build; }
    ~BuildScope() { --ChangeHub::scopes_.build; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

} // namespace kq
