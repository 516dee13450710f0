#pragma once

// What a key (or combo) sends in one condition slot and layer: a tap half and a hold half, the
// tap/hold style and timing, an optional multi-tap sequence, optional user JSON and the mark of a
// target that stopped an export.

#include <memory>
#include <optional>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"
#include "model/actions/ExportMark.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/StoredHalf.h"
#include "model/actions/TapHoldType.h"
#include "model/actions/WithModifier.h"

namespace kq {

class CustomizeKey_to;
class Macro;
template <class Target>
struct TargetHalf;

class ToDetail : public ModelObject {
    struct Bare {};
    // The configuration reader builds targets straight from the text it reads, as fromJson does.
    friend class KeyEvents;
    friend struct StoredMembers<ToDetail>;

public:
    // A new target: a new id, nothing customized, the default timings, four new sub-objects for
    // the halves, the default macro's identifier in both halves and an empty multi-tap list.
    ToDetail();
    // For the decoder: no sub-objects yet.
    explicit ToDetail(Bare) {}

    // Declared widest first, not in the coding's order, so a target (33,000 of them in a full
    // configuration) carries no padding between its flags.
    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    KQ_PROPERTY(std::shared_ptr<OutputAndDisplay>, outputAndDisplay_tap, setOutputAndDisplay_tap);
    KQ_PROPERTY(std::shared_ptr<WithModifier>, withModifier_tap, setWithModifier_tap);
    KQ_PROPERTY(std::shared_ptr<OutputAndDisplay>, outputAndDisplay_hold, setOutputAndDisplay_hold);
    KQ_PROPERTY(std::shared_ptr<WithModifier>, withModifier_hold, setWithModifier_hold);
    KQ_PROPERTY(std::shared_ptr<MultiTapHoldCollection>, multiTapHoldCollection, setMultiTapHoldCollection);
    KQ_PROPERTY(std::string, macro_id_tap, setMacro_id_tap);
    KQ_PROPERTY(std::string, macro_id_hold, setMacro_id_hold);
    KQ_PROPERTY(std::string, userJSONEContent, setUserJSONEContent) = "none";
    KQ_PROPERTY(double, to_if_held_down_threshold_milliseconds, setTo_if_held_down_threshold_milliseconds) = 200.0;
    KQ_PROPERTY(double, to_if_alone_timeout_milliseconds, setTo_if_alone_timeout_milliseconds) = 1000.0;
    KQ_PROPERTY(double, multiTapThreshold, setMultiTapThreshold) = 500.0;
    KQ_PROPERTY(bool, isTapHoldEnabled, setIsTapHoldEnabled) = false;
    KQ_PROPERTY(TapHoldType, tapHoldType, setTapHoldType) = TapHoldType::chord;
    KQ_PROPERTY(bool, is_held_down_threshold_enabled, setIs_held_down_threshold_enabled) = false;
    KQ_PROPERTY(bool, is_alone_timeout_enabled, setIs_alone_timeout_enabled) = false;
    KQ_PROPERTY(bool, is_lazy, setIs_lazy) = false;
    KQ_PROPERTY(bool, is_repeat, setIs_repeat) = false;
    KQ_PROPERTY(bool, isCustomized_tap, setIsCustomized_tap) = false;
    KQ_PROPERTY(bool, isMacro_tap, setIsMacro_tap) = false;
    KQ_PROPERTY(bool, isCustomized_hold, setIsCustomized_hold) = false;
    KQ_PROPERTY(bool, isMacro_hold, setIsMacro_hold) = false;
    KQ_PROPERTY(bool, isMultiTapHoldEnabled, setIsMultiTapHoldEnabled) = false;
    KQ_PROPERTY(bool, isMultiTapThresholdEnabled, setIsMultiTapThresholdEnabled) = false;
    KQ_PROPERTY(bool, isUserCustomJSONEnabled, setIsUserCustomJSONEnabled) = false;

public:
    // Set by the rule generator on the target that stopped an export; never written or read back.
    // Stored as an ExportMark, so that an export can tell that none is set without a walk.
    static constexpr Field errorField{"error"};
    bool error() const noexcept { return static_cast<bool>(error_); }
    void setError(bool value) { writeField(&ToDetail::error_, ExportMark(value), errorField); }

private:
    ExportMark error_;

public:
    // The tap or the hold half is customized.
    bool isCustomized() const { return isCustomized_tap_ || isCustomized_hold_; }
    // Whether the target changes what its key sends: its tap half is set, or its hold half while
    // tap/hold is on. With tap/hold off the hold half is dormant and the key types as it always did.
    bool hasEffect() const { return isCustomized_tap_ || (isTapHoldEnabled_ && isCustomized_hold_); }
    // When a setting takes effect: the other settings under which the rule file depends on it. Each
    // is the one test of its setting: the file form keeps the setting whenever it takes effect, the
    // rule generator reads it only then, and the inspector shows its switch then, so what a user
    // sees is what a shared file carries and what its export does.
    //
    // The style, and "lazy" (the hold's events are lazy in either style): with tap/hold on.
    bool tapHoldTypeTakesEffect() const { return isTapHoldEnabled_; }
    bool lazyTakesEffect() const { return isTapHoldEnabled_; }
    // "Repeat": with tap/hold on in the chord style, whether multi-tap is on or not.
    bool repeatTakesEffect() const { return isTapHoldEnabled_ && tapHoldType_ == TapHoldType::chord; }
    // Each style's "Threshold" and its value: with tap/hold on in that style.
    bool aloneTimeoutTakesEffect() const { return isTapHoldEnabled_ && tapHoldType_ == TapHoldType::chord; }
    bool heldDownThresholdTakesEffect() const { return isTapHoldEnabled_ && tapHoldType_ == TapHoldType::duration; }
    // The multi-tap "Threshold" and its value, the wait of a delayed action: with tap/hold on in the
    // duration style or with repeat, multi-tap on or not; with tap/hold off, of multi-tap steps.
    bool multiTapThresholdTakesEffect() const {
        if (!isTapHoldEnabled_) return isMultiTapHoldEnabled_;
        return tapHoldType_ == TapHoldType::duration || is_repeat_;
    }

    // The settings as the rule file uses them: one that does not take effect is off.
    bool lazyInEffect() const { return lazyTakesEffect() && is_lazy_; }
    bool repeatInEffect() const { return repeatTakesEffect() && is_repeat_; }
    std::optional<double> aloneTimeoutInEffect() const {
        if (!aloneTimeoutTakesEffect() || !is_alone_timeout_enabled_) return std::nullopt;
        return to_if_alone_timeout_milliseconds_;
    }
    std::optional<double> heldDownThresholdInEffect() const {
        if (!heldDownThresholdTakesEffect() || !is_held_down_threshold_enabled_) return std::nullopt;
        return to_if_held_down_threshold_milliseconds_;
    }
    std::optional<double> multiTapThresholdInEffect() const {
        if (!multiTapThresholdTakesEffect() || !isMultiTapThresholdEnabled_) return std::nullopt;
        return multiTapThreshold_;
    }

    // Every property but `id` holds a new target's value (sub-objects compared by content), so an
    // absent coding would read back the same. Lets the sparse codings skip the target.
    bool isAtDefaults() const;

    // Every property but `id` back to a new target's value, in the coding's member order (25 notices), as
    // one undo step. The sub-objects are replaced by new ones; the former ones are left as they
    // were.
    void reset();
    // One half back to a new target's value (five notices); everything else stays.
    void resetTapAndHold(TapOrHold half);
    // Whether the half holds a new target's values: resetting it would change nothing.
    bool isHalfAtDefaults(TapOrHold half) const;

    // Puts a recorded key into a half: clears `error`, switches the half's macro off (keeping its
    // identifier), marks it customized and copies the values into the half's own sub-objects.
    void applyTap(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier);
    void applyHold(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier);

    // Drops. A target-palette key on a half: clears `error`, marks the half customized, switches
    // its macro off (keeping the identifier) and writes the item's output, label, symbol flag and
    // layer (layer0 for a key without one) into the half's own output record; modifiers stay as
    // they are. A key dropped on the hold half also switches tap/hold on.
    void applyTap(const CustomizeKey_to& customizeKey);
    void applyHold(const CustomizeKey_to& customizeKey);
    // A macro on a half: clears `error`, marks the half customized and playing the macro's
    // identifier. The half's output and modifiers stay, ready for when the macro is switched off;
    // tap/hold is left as it is.
    void applyTap(const Macro& macro);
    void applyHold(const Macro& macro);

    // Takes the settings and both halves of `from` (another key's target): clears `error`, then
    // copies the values in the coding's member order, the halves' outputs and modifiers into this target's
    // own sub-objects. `id` and the multi-tap settings stay this target's own.
    void copy(const ToDetail& from);

    // The sparse file form: a flag only when true, a setting only when its switches are on. The
    // lossless form: every member that differs from a new target's value, switched on or not
    // (sub-objects only when they differ from new ones). Either way a new target is {}, and "id"
    // and the export's mark are never written.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes: both walk the
    // same description (StoredMembers below), so a cached coding misses no change.
    std::uint64_t lastWriteInTree() const;
    // Every member optional (missing or null gives a new target's value); a new id; no mark (an
    // "error" member of an earlier version is checked and read past).
    static std::shared_ptr<ToDetail> fromJson(const Json& value, const CodingPath& path = {});
    // The key under which an earlier version wrote the export's mark; read past, never kept.
    static constexpr std::string_view formerMarkKey = "error";

private:
    // The halves, for what a target does with them as a multi-tap step does (TargetHalf.h).
    static const TargetHalf<ToDetail> tapHalf_;
    static const TargetHalf<ToDetail> holdHalf_;
};

// What a target stores, in the coding's order. The file form writes a flag only when it is set and a
// setting only when its switches are on, and a setting whenever it takes effect (see above); "id" and
// the export's mark are never written.
template <>
struct StoredMembers<ToDetail> {
    using T = ToDetail;
    static bool keepsMultiTapThreshold(const T& t) {
        return t.isMultiTapThresholdEnabled_ && (t.isMultiTapHoldEnabled_ || t.multiTapThresholdTakesEffect());
    }
    static constexpr auto list = std::tuple{
        persist::value("isTapHoldEnabled", &T::isTapHoldEnabled_, &T::setIsTapHoldEnabled, false),
        persist::enumeration("tapHoldType", &T::tapHoldType_, &T::setTapHoldType, TapHoldType::chord,
                             [](const T& t) { return t.tapHoldTypeTakesEffect(); }),
        persist::value("is_held_down_threshold_enabled", &T::is_held_down_threshold_enabled_,
                       &T::setIs_held_down_threshold_enabled, false),
        persist::value("to_if_held_down_threshold_milliseconds", &T::to_if_held_down_threshold_milliseconds_,
                       &T::setTo_if_held_down_threshold_milliseconds, 200.0,
                       [](const T& t) { return t.is_held_down_threshold_enabled_; }),
        persist::value("is_alone_timeout_enabled", &T::is_alone_timeout_enabled_, &T::setIs_alone_timeout_enabled,
                       false),
        persist::value("to_if_alone_timeout_milliseconds", &T::to_if_alone_timeout_milliseconds_,
                       &T::setTo_if_alone_timeout_milliseconds, 1000.0,
                       [](const T& t) { return t.is_alone_timeout_enabled_; }),
        // Written with the style, in either style for "lazy" (earlier files wrote it with duration
        // only, and lost it under chord).
        persist::value("is_lazy", &T::is_lazy_, &T::setIs_lazy, false, [](const T& t) { return t.lazyInEffect(); })
            .writtenAfter("tapHoldType"),
        persist::value("is_repeat", &T::is_repeat_, &T::setIs_repeat, false,
                       [](const T& t) { return t.repeatInEffect(); })
            .writtenAfter("is_lazy"),
        KQ_STORED_HALF(T, tap),
        KQ_STORED_HALF(T, hold),
        persist::value("isMultiTapHoldEnabled", &T::isMultiTapHoldEnabled_, &T::setIsMultiTapHoldEnabled, false),
        persist::list("multiTapHoldCollection", &T::multiTapHoldCollection_, &T::setMultiTapHoldCollection,
                      [](const T& t) { return t.isMultiTapHoldEnabled_; }),
        // With multi-tap on, as files always had it, and wherever else it takes effect (a threshold
        // left on after multi-tap was switched off still times a duration or repeat key).
        persist::value("isMultiTapThresholdEnabled", &T::isMultiTapThresholdEnabled_, &T::setIsMultiTapThresholdEnabled,
                       false, [](const T& t) { return keepsMultiTapThreshold(t); }),
        persist::value("multiTapThreshold", &T::multiTapThreshold_, &T::setMultiTapThreshold, 500.0,
                       [](const T& t) { return keepsMultiTapThreshold(t); }),
        persist::value("isUserCustomJSONEnabled", &T::isUserCustomJSONEnabled_, &T::setIsUserCustomJSONEnabled, false),
        persist::value("userJSONContent", &T::userJSONEContent_, &T::setUserJSONEContent, "none",
                       [](const T& t) { return t.isUserCustomJSONEnabled_; })
            .limited(StoredText::customJSON),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::id_, "a target is known by its key or combo and its place; every reading draws a new "
                                    "id, and the rule file names its variables after the key or combo"),
    };
};

} // namespace kq
