#pragma once

// The key recorder: the user defines a key by pressing it. A view starts one recording; the
// recorder then takes the next key press, the release of a lone modifier pressed during the
// recording, or a mouse click (which ends the recording), writes what was pressed into the model
// and stops. A recording that sees nothing ends after 15 s. Recordings of keys, combos and macro
// steps walk on: 0.6 s after a recorded key they record the next key, combo or step.
//
// How views start a recording, one call each (every start first ends whatever is armed and
// cancels a walk's pending restart):
//   startMonitoring_FromDetail(walkOn)      the selected key's source: a key cell in the device
//                                           edit tab (walkOn true), the source keycap (false)
//   startMonitoring_ToDetai_nextKeyboardKey the tap output of the selected key in the selected
//                                           condition slot and layer, walking on: a key cell in
//                                           the remap tab
//   startMonitoring_Combo(next)             the selected combo's tap output, then the following
//                                           combos in export order, then new combos: a combo row
//                                           (`next` is the list's marker for a combo to come)
//   startMonitoring_ToDetail_macro(step, next)  the selected macro's step (select it first), then
//                                           its later steps, then new steps: a macro step cell
//   startMonitoring_ToDetail(target, half, marker)        one half of a target: a target keycap
//   startMonitoring_ToDetail_multi(step, half, marker)    one half of a multi-tap step
// Recordings into an existing key, combo or step raise that object's own `indicator`; the others
// raise the RecordingFlag the view hands in. Every end of a recording lowers the marker it raised.
// Escape ends a walk once it has moved on: a recording that the walk started (the second and later
// keys) records nothing on Escape and ends, the selection left where the walk stood; so does Escape
// in the pause between two keys, which cancels the pending restart. As the first key of a
// recording that a view started, Escape ends it in the same way when the view started it from a
// menu or a button (RecordingStart::command, the keyboard's way); after a double-click it is
// recorded like any other key, which is how Escape itself is recorded.
// The recorder writes only into the configuration that its configuration source shows, never into
// the placeholder configuration, a placeholder key, combo or step, or a macro that is not one of
// that configuration's user macros.
//
// Each recorded key is one undo step named "Record Key" (with the walk's move of the selection);
// markers are never recorded. Everything runs on one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "model/Uuid.h"
#include "model/actions/TapHoldType.h"
#include "recorder/core/ModifierFlags.h"
#include "recorder/core/RecorderPorts.h"
#include "recorder/core/RecordingFlag.h"

namespace kq {

class Configuration;
class Macro;
class ToDetail;
class ToDetail_macro;
class ToDetail_multi;

// How a view started a recording: by a double-click, or in words (a menu's "Record Key", a button).
enum class RecordingStart { doubleClick, command };

class KeyRecorder {
public:
    // The configuration the editor shows now (never null; the placeholder when none).
    using ConfigurationSource = std::function<std::shared_ptr<Configuration>()>;

    static constexpr double kTimeoutInterval = 15.0;
    static constexpr double kWalkDelay = 0.6;

    // Idle: nothing listened to, no timeout running. The source and scheduler must outlive the
    // recorder.
    KeyRecorder(RecorderEventSource& source, RecorderScheduler& scheduler, ConfigurationSource configuration);
    // Ends an armed recording (its marker lowered); pending restarts never run.
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // The start operations that views call (see above).
    void startMonitoring_FromDetail(bool walkOn, RecordingStart start = RecordingStart::doubleClick);
    void startMonitoring_ToDetai_nextKeyboardKey(RecordingStart start = RecordingStart::doubleClick);
    void startMonitoring_Combo(std::shared_ptr<RecordingFlag> nextIndicator,
                               RecordingStart start = RecordingStart::doubleClick);
    void startMonitoring_ToDetail_macro(std::shared_ptr<ToDetail_macro> step,
                                        std::shared_ptr<RecordingFlag> nextIndicator,
                                        RecordingStart start = RecordingStart::doubleClick);
    void startMonitoring_ToDetail(std::shared_ptr<ToDetail> target, TapOrHold half,
                                  std::shared_ptr<RecordingFlag> indicator,
                                  RecordingStart start = RecordingStart::doubleClick);
    void startMonitoring_ToDetail_multi(std::shared_ptr<ToDetail_multi> step, TapOrHold half,
                                        std::shared_ptr<RecordingFlag> indicator,
                                        RecordingStart start = RecordingStart::doubleClick);

    // The events of the source; ignored while nothing is armed.
    void keyDown(const RecorderKeyEvent& event);
    // The modifier flags after a modifier key went down or up.
    void flagsChanged(EventFlags flags);
    // A left or right mouse press: ends the recording.
    void mouseDown();

    // Ends the armed recording, lowering its marker; a walk's pending restart still runs.
    void stopMonitoring();

    bool isMonitoring() const noexcept { return armed_ != nullptr; }
    // Whether a walk waits in the pause before its next key (Escape then ends it).
    bool isWalkPending() const noexcept { return restartPending_; }
    // Whether the armed recording was started by a walk moving on.
    bool isWalkingOn() const noexcept;
    // Whether Escape ends the armed recording rather than being recorded: a walk has moved on, or
    // the view started it in words.
    bool escapeEnds() const noexcept;
    double timeoutInterval() const noexcept { return kTimeoutInterval; }
    // The flags of the last recorded key press, and of the last modifier change since arming.
    EventFlags lastModifierFlags() const noexcept { return lastModifierFlags_; }
    EventFlags activeModifiers() const noexcept { return activeModifiers_; }

private:
    struct Recording;

    std::shared_ptr<Configuration> editableConfiguration() const;

    void arm(std::shared_ptr<Recording> recording);
    // Whether the editor still shows the armed recording's configuration; ends it when not.
    bool armedInShownConfiguration();
    void end();
    // Runs `start` after the walk's pause, unless a view has started a recording meanwhile or the
    // editor no longer shows `configuration`.
    void scheduleRestart(const std::shared_ptr<Configuration>& configuration, std::function<void()> start);
    // A view's start: restarts scheduled before it do not run.
    void beginViewStart(RecordingStart start);

    void beginFromDetail(bool walkOn);
    void beginToDetailOfNextKey();
    void selectNextKeyboardKey(const std::shared_ptr<Configuration>& configuration, const Uuid& keyID, bool walkOn);
    void restart(bool walkOn);

    void beginCombo(std::shared_ptr<RecordingFlag> nextIndicator);
    void startMonitoring_newCombo(const std::shared_ptr<Configuration>& configuration,
                                  std::shared_ptr<RecordingFlag> nextIndicator);
    void selectNextCombo(const std::shared_ptr<Configuration>& configuration,
                         std::shared_ptr<RecordingFlag> nextIndicator, bool continueWithExisting);

    void beginMacroStep(std::shared_ptr<ToDetail_macro> step, std::shared_ptr<RecordingFlag> nextIndicator);
    void startMonitoring_newToDetail_macro(const std::shared_ptr<Configuration>& configuration,
                                           const std::shared_ptr<Macro>& macro,
                                           std::shared_ptr<RecordingFlag> nextIndicator);
    void selectNextToDetail_macro(const std::shared_ptr<Configuration>& configuration,
                                  const std::shared_ptr<Macro>& macro, std::shared_ptr<RecordingFlag> nextIndicator,
                                  bool continueWithExisting);

    RecorderEventSource& source_;
    RecorderScheduler& scheduler_;
    ConfigurationSource configuration_;
    std::shared_ptr<Recording> armed_;
    EventFlags lastModifierFlags_ = 0;
    EventFlags activeModifiers_ = 0;
    // Bumped by every start a view makes and by Escape in a pause; a restart scheduled under an
    // older value does not run.
    std::uint64_t generation_ = 0;
    // A walk's restart is scheduled and the source listens for the Escape that cancels it.
    bool restartPending_ = false;
    // Set while a walk's scheduled restart runs: what it arms is a later key of the walk.
    bool restarting_ = false;
    // How the view started the recording it arms now.
    RecordingStart viewStart_ = RecordingStart::doubleClick;
    // Expires with the recorder, so that scheduled work left behind does nothing.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

// The index of the first step whose id is `step`'s; none when no step has it.
std::optional<std::size_t> indexOfMacroStep(const ToDetail_macro& step,
                                            std::span<const std::shared_ptr<ToDetail_macro>> steps);

} // namespace kq
