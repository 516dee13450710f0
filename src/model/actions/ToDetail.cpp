#include "model/actions/ToDetail.h"

#include <algorithm>

#include "model/EnumCoding.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/TargetHalf.h"

namespace kq {

const TargetHalf<ToDetail> ToDetail::tapHalf_ = KQ_TARGET_HALF(ToDetail, tap);
const TargetHalf<ToDetail> ToDetail::holdHalf_ = KQ_TARGET_HALF(ToDetail, hold);

ToDetail::ToDetail()
    : outputAndDisplay_tap_(std::make_shared<OutputAndDisplay>()),
      withModifier_tap_(std::make_shared<WithModifier>()),
      outputAndDisplay_hold_(std::make_shared<OutputAndDisplay>()),
      withModifier_hold_(std::make_shared<WithModifier>()),
      multiTapHoldCollection_(std::make_shared<MultiTapHoldCollection>()),
      macro_id_tap_(defaultMacroIdentifier()),
      macro_id_hold_(defaultMacroIdentifier()) {}

void ToDetail::reset() {
    ActionScope action("Reset");
    setIsTapHoldEnabled(false);
    setTapHoldType(TapHoldType::chord);
    setIs_held_down_threshold_enabled(false);
    setTo_if_held_down_threshold_milliseconds(200.0);
    setIs_alone_timeout_enabled(false);
    setTo_if_alone_timeout_milliseconds(1000.0);
    setIs_lazy(false);
    setIs_repeat(false);
    resetTapAndHold(TapOrHold::tap);
    resetTapAndHold(TapOrHold::hold);
    setIsMultiTapHoldEnabled(false);
    setMultiTapHoldCollection(std::make_shared<MultiTapHoldCollection>());
    setIsMultiTapThresholdEnabled(false);
    setMultiTapThreshold(500.0);
    setIsUserCustomJSONEnabled(false);
    setUserJSONEContent("none");
    setError(false);
}

void ToDetail::resetTapAndHold(TapOrHold half) { resetHalf(*this, half == TapOrHold::tap ? tapHalf_ : holdHalf_); }

bool ToDetail::isHalfAtDefaults(TapOrHold half) const {
    return kq::isHalfAtDefaults(*this, half == TapOrHold::tap ? tapHalf_ : holdHalf_);
}

// A new key in a half also clears the export-error mark: the error was about what the half sent
// before.
void ToDetail::applyTap(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setError(false);
    setIsMacro_tap(false);
    setIsCustomized_tap(true);
    outputAndDisplay_tap()->copy(outputAndDisplay);
    withModifier_tap()->copy(withModifier);
}

void ToDetail::applyHold(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setError(false);
    setIsMacro_hold(false);
    setIsCustomized_hold(true);
    outputAndDisplay_hold()->copy(outputAndDisplay);
    withModifier_hold()->copy(withModifier);
}

void ToDetail::applyTap(const CustomizeKey_to& customizeKey) {
    setError(false);
    dropKeyOnHalf(*this, tapHalf_, customizeKey);
}

void ToDetail::applyHold(const CustomizeKey_to& customizeKey) {
    setError(false);
    setIsTapHoldEnabled(true);
    dropKeyOnHalf(*this, holdHalf_, customizeKey);
}

void ToDetail::applyTap(const Macro& macro) {
    setError(false);
    dropMacroOnHalf(*this, tapHalf_, macro);
}

void ToDetail::applyHold(const Macro& macro) {
    setError(false);
    dropMacroOnHalf(*this, holdHalf_, macro);
}

// The halves' records are copied, never shared: a shared record would tie two keys together, so
// that editing one silently changed the other.
void ToDetail::copy(const ToDetail& from) {
    setError(false);
    setIsTapHoldEnabled(from.isTapHoldEnabled());
    setTapHoldType(from.tapHoldType());
    setIs_held_down_threshold_enabled(from.is_held_down_threshold_enabled());
    setTo_if_held_down_threshold_milliseconds(from.to_if_held_down_threshold_milliseconds());
    setIs_alone_timeout_enabled(from.is_alone_timeout_enabled());
    setTo_if_alone_timeout_milliseconds(from.to_if_alone_timeout_milliseconds());
    setIs_lazy(from.is_lazy());
    setIs_repeat(from.is_repeat());
    setIsCustomized_tap(from.isCustomized_tap());
    outputAndDisplay_tap()->copy(*from.outputAndDisplay_tap());
    withModifier_tap()->copy(*from.withModifier_tap());
    setIsMacro_tap(from.isMacro_tap());
    setMacro_id_tap(from.macro_id_tap());
    setIsCustomized_hold(from.isCustomized_hold());
    outputAndDisplay_hold()->copy(*from.outputAndDisplay_hold());
    withModifier_hold()->copy(*from.withModifier_hold());
    setIsMacro_hold(from.isMacro_hold());
    setMacro_id_hold(from.macro_id_hold());
    setIsUserCustomJSONEnabled(from.isUserCustomJSONEnabled());
    setUserJSONEContent(from.userJSONEContent());
}

bool ToDetail::isAtDefaults() const {
    const std::string& defaultMacro = defaultMacroIdentifier();
    return !isTapHoldEnabled_ && tapHoldType_ == TapHoldType::chord && !is_held_down_threshold_enabled_ &&
           to_if_held_down_threshold_milliseconds_ == 200.0 && !is_alone_timeout_enabled_ &&
           to_if_alone_timeout_milliseconds_ == 1000.0 && !is_lazy_ && !is_repeat_ &&
           !isCustomized_tap_ && outputAndDisplay_tap_->isAtDefaults() && withModifier_tap_->isAtDefaults() &&
           !isMacro_tap_ && macro_id_tap_ == defaultMacro && !isCustomized_hold_ &&
           outputAndDisplay_hold_->isAtDefaults() && withModifier_hold_->isAtDefaults() && !isMacro_hold_ &&
           macro_id_hold_ == defaultMacro && !isMultiTapHoldEnabled_ && multiTapHoldCollection_->isEmpty() &&
           !isMultiTapThresholdEnabled_ && multiTapThreshold_ == 500.0 && !isUserCustomJSONEnabled_ &&
           userJSONEContent_ == "none" && !error_;
}

Json ToDetail::toJson(JsonForm form) const {
    Json out = Json::object();
    if (form == JsonForm::lossless) {
        // Every member whose value is not that of a new target, switched on or not.
        const std::string& defaultMacro = defaultMacroIdentifier();
        if (isTapHoldEnabled_) out["isTapHoldEnabled"] = true;
        if (tapHoldType_ != TapHoldType::chord) out["tapHoldType"] = rawValueJson(tapHoldType_);
        if (is_held_down_threshold_enabled_) out["is_held_down_threshold_enabled"] = true;
        if (to_if_held_down_threshold_milliseconds_ != 200.0)
            out["to_if_held_down_threshold_milliseconds"] = to_if_held_down_threshold_milliseconds_;
        if (is_alone_timeout_enabled_) out["is_alone_timeout_enabled"] = true;
        if (to_if_alone_timeout_milliseconds_ != 1000.0)
            out["to_if_alone_timeout_milliseconds"] = to_if_alone_timeout_milliseconds_;
        if (is_lazy_) out["is_lazy"] = true;
        if (is_repeat_) out["is_repeat"] = true;
        writeHalfChanges(out, *this, tapHalf_, form, defaultMacro);
        writeHalfChanges(out, *this, holdHalf_, form, defaultMacro);
        if (isMultiTapHoldEnabled_) out["isMultiTapHoldEnabled"] = true;
        if (!multiTapHoldCollection_->isEmpty())
            out["multiTapHoldCollection"] = multiTapHoldCollection_->toJson(form);
        if (isMultiTapThresholdEnabled_) out["isMultiTapThresholdEnabled"] = true;
        if (multiTapThreshold_ != 500.0) out["multiTapThreshold"] = multiTapThreshold_;
        if (isUserCustomJSONEnabled_) out["isUserCustomJSONEnabled"] = true;
        if (userJSONEContent_ != "none") out["userJSONContent"] = userJSONEContent_;
        return out;
    }
    if (isTapHoldEnabled_) {
        out["isTapHoldEnabled"] = true;
        out["tapHoldType"] = rawValueJson(tapHoldType_);
        if (tapHoldType_ == TapHoldType::duration && is_lazy_) out["is_lazy"] = true;
        if (tapHoldType_ == TapHoldType::chord && is_repeat_) out["is_repeat"] = true;
    }
    if (is_held_down_threshold_enabled_) {
        out["is_held_down_threshold_enabled"] = true;
        out["to_if_held_down_threshold_milliseconds"] = to_if_held_down_threshold_milliseconds_;
    }
    if (is_alone_timeout_enabled_) {
        out["is_alone_timeout_enabled"] = true;
        out["to_if_alone_timeout_milliseconds"] = to_if_alone_timeout_milliseconds_;
    }
    writeHalf(out, *this, tapHalf_, form);
    writeHalf(out, *this, holdHalf_, form);
    if (isMultiTapHoldEnabled_) {
        out["isMultiTapHoldEnabled"] = true;
        out["multiTapHoldCollection"] = multiTapHoldCollection_->toJson(form);
        if (isMultiTapThresholdEnabled_) {
            out["isMultiTapThresholdEnabled"] = true;
            out["multiTapThreshold"] = multiTapThreshold_;
        }
    }
    if (isUserCustomJSONEnabled_) {
        out["isUserCustomJSONEnabled"] = true;
        out["userJSONContent"] = userJSONEContent_;
    }
    // The export's mark is not written: it belongs to the session of the export that set it, and
    // one read back from a row or a file would name what may have been mended since.
    return out;
}

std::uint64_t ToDetail::lastWriteInTree() const {
    return std::max({lastWrite(), outputAndDisplay_tap_->lastWrite(), withModifier_tap_->lastWrite(),
                     outputAndDisplay_hold_->lastWrite(), withModifier_hold_->lastWrite(),
                     multiTapHoldCollection_->lastWriteInTree()});
}

std::shared_ptr<ToDetail> ToDetail::fromJson(const Json& value, const CodingPath& path) {
    using namespace json_read;
    object(value, path, "ToDetail");
    auto target = std::make_shared<ToDetail>(Bare{});
    // `id` keeps the new random value: the file form carries none.
    target->isTapHoldEnabled_ = boolMemberOr(value, "isTapHoldEnabled", path, false);
    if (const Json* type = optionalMember(value, "tapHoldType"))
        target->tapHoldType_ = rawValueFromJson<TapHoldType>(*type, path / "tapHoldType");
    target->is_held_down_threshold_enabled_ = boolMemberOr(value, "is_held_down_threshold_enabled", path, false);
    target->to_if_held_down_threshold_milliseconds_ =
        numberMemberOr(value, "to_if_held_down_threshold_milliseconds", path, 200.0);
    target->is_alone_timeout_enabled_ = boolMemberOr(value, "is_alone_timeout_enabled", path, false);
    target->to_if_alone_timeout_milliseconds_ =
        numberMemberOr(value, "to_if_alone_timeout_milliseconds", path, 1000.0);
    target->is_lazy_ = boolMemberOr(value, "is_lazy", path, false);
    target->is_repeat_ = boolMemberOr(value, "is_repeat", path, false);
    readHalf(*target, tapHalf_, value, path);
    readHalf(*target, holdHalf_, value, path);
    target->isMultiTapHoldEnabled_ = boolMemberOr(value, "isMultiTapHoldEnabled", path, false);
    if (const Json* steps = optionalMember(value, "multiTapHoldCollection"))
        target->multiTapHoldCollection_ = MultiTapHoldCollection::fromJson(*steps, path / "multiTapHoldCollection");
    else
        target->multiTapHoldCollection_ = std::make_shared<MultiTapHoldCollection>();
    target->isMultiTapThresholdEnabled_ = boolMemberOr(value, "isMultiTapThresholdEnabled", path, false);
    target->multiTapThreshold_ = numberMemberOr(value, "multiTapThreshold", path, 500.0);
    target->isUserCustomJSONEnabled_ = boolMemberOr(value, "isUserCustomJSONEnabled", path, false);
    target->userJSONEContent_ = stringMemberOr(value, "userJSONContent", path, "none");
    // A mark written by an earlier version is read past (see toJson).
    (void)boolMemberOr(value, "error", path, false);
    return target;
}

} // namespace kq
