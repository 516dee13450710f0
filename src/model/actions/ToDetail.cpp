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
    : outputAndDisplay_tap_(std::make_shared<OutputAndDisplay>()), withModifier_tap_(std::make_shared<WithModifier>()),
      outputAndDisplay_hold_(std::make_shared<OutputAndDisplay>()),
      withModifier_hold_(std::make_shared<WithModifier>()),
      multiTapHoldCollection_(std::make_shared<MultiTapHoldCollection>()), macro_id_tap_(defaultMacroIdentifier()),
      macro_id_hold_(defaultMacroIdentifier()) {}

void ToDetail::reset() {
    ActionScope action("Reset");
    resetStored(*this);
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

bool ToDetail::isAtDefaults() const { return storedAtDefaults(*this) && !error_; }

Json ToDetail::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    // The export's mark is not written: it belongs to the session of the export that set it, and
    // one read back from a row or a file would name what may have been mended since.
    return out;
}

std::uint64_t ToDetail::lastWriteInTree() const { return storedLastWrite(*this); }

std::shared_ptr<ToDetail> ToDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ToDetail");
    auto target = std::make_shared<ToDetail>(Bare{});
    // `id` keeps the new random value: the file form carries none.
    readStored(*target, value, path);
    // A mark written by an earlier version is read past (see toJson).
    (void)json_read::boolMemberOr(value, formerMarkKey, path, false);
    return target;
}

} // namespace kq
