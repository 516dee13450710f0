#pragma once

// The key recorder shared by every view that records keys; the view model owns the one instance
// and views receive it by reference. Created idle: no event filter is installed and no timer runs
// until a view starts a recording.
//
// A view starts a recording with one call (each ends whatever recording is armed):
//   startMonitoring_FromDetail(walkOn)   key cell, device edit tab (walkOn true); source keycap
//                                        (false): the selected key's source
//   startMonitoring_ToDetai_nextKeyboardKey()   key cell, remap tab: the selected key's tap
//                                        output in the selected condition slot and layer, then
//                                        the next keys
//   startMonitoring_Combo(next)          combo row: the selected combo, then the following combos,
//                                        then new ones (`next` is the list's new-combo marker)
//   startMonitoring_ToDetail_macro(step, next)   macro step cell (select the step first): that
//                                        step of the selected macro, the later steps, then new ones
//   startMonitoring_ToDetail(target, half, marker)        target keycap: one half of a target
//   startMonitoring_ToDetail_multi(step, half, marker)    multi-tap step keycap: one half
// Recordings into a key, combo or step raise that object's `indicator` (views follow it through
// the model's notices); the others raise the view's RecordingFlag (views subscribe to it). The
// recorder lowers the marker when the recording ends. The core recorder, KeyRecorder, documents
// the rest.
//
// While a recording is armed, an application-wide event filter takes every key press (a key's
// physical position, from its native scan code), modifier key, shortcut and left or right mouse
// press, and the context menu that follows a right press; auto-repeated presses are dropped. In
// the pause between two keys of a walk it takes Escape alone, which ends the walk.
// A text field that uses an input method loses the focus when a recording starts, so that no
// input method takes the keys first.

#include <memory>

#include "recorder/core/KeyRecorder.h"

class QKeyEvent;

namespace kq {

class KeyboardMonitor {
public:
    using ConfigurationSource = KeyRecorder::ConfigurationSource;

    // `configuration` gives the configuration the editor shows now.
    explicit KeyboardMonitor(ConfigurationSource configuration);
    ~KeyboardMonitor();
    KeyboardMonitor(const KeyboardMonitor&) = delete;
    KeyboardMonitor& operator=(const KeyboardMonitor&) = delete;

    // `start` says how the view started it: from a menu or a button Escape ends it (KeyRecorder.h).
    void startMonitoring_FromDetail(bool walkOn, RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_FromDetail(walkOn, start);
    }
    void startMonitoring_ToDetai_nextKeyboardKey(RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_ToDetai_nextKeyboardKey(start);
    }
    void startMonitoring_Combo(std::shared_ptr<RecordingFlag> nextIndicator,
                               RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_Combo(std::move(nextIndicator), start);
    }
    void startMonitoring_ToDetail_macro(std::shared_ptr<ToDetail_macro> step,
                                        std::shared_ptr<RecordingFlag> nextIndicator,
                                        RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_ToDetail_macro(std::move(step), std::move(nextIndicator), start);
    }
    void startMonitoring_ToDetail(std::shared_ptr<ToDetail> target, TapOrHold half,
                                  std::shared_ptr<RecordingFlag> indicator,
                                  RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_ToDetail(std::move(target), half, std::move(indicator), start);
    }
    void startMonitoring_ToDetail_multi(std::shared_ptr<ToDetail_multi> step, TapOrHold half,
                                        std::shared_ptr<RecordingFlag> indicator,
                                        RecordingStart start = RecordingStart::doubleClick) {
        recorder_->startMonitoring_ToDetail_multi(std::move(step), half, std::move(indicator), start);
    }

    // Ends the armed recording (its marker lowered).
    void stopMonitoring() { recorder_->stopMonitoring(); }

    // Whether a recording is armed.
    bool isMonitoring() const { return recorder_->isMonitoring(); }
    // Seconds after which a recording ends without a key.
    double timeoutInterval() const { return recorder_->timeoutInterval(); }

    KeyRecorder& recorder() { return *recorder_; }

    // The recorder's virtual key code of a key event: from the native scan code on X11 and
    // Wayland (an evdev code plus 8), the native virtual key on macOS, and from the Qt key when
    // the event carries neither. kUnknownKeyCode for a key the recorder does not know.
    static std::uint16_t virtualKeyCode(const QKeyEvent& event);

private:
    class EventFilter;
    class Timers;

    std::unique_ptr<EventFilter> filter_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<KeyRecorder> recorder_;
};

} // namespace kq
