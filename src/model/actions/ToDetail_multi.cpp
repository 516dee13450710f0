/*
 * Fills, resets and stores the two halves of one multi-tap step. Recorded keys are copied straight
 * into a half's own records, while palette keys and macros go through shared helpers that learn
 * from tapHalf_ or holdHalf_ which members to touch. Storing, loading and the last-write query
 * follow the StoredMembers description in the header, so a new stored member belongs there.
 */
#include "model/actions/ToDetail_multi.h"

#include <algorithm>

#include "model/actions/CustomizeKey.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/TargetHalf.h"

namespace kq {

const TargetHalf<ToDetail_multi> ToDetail_multi::tapHalf_ = KQ_TARGET_HALF(ToDetail_multi, tap);
const TargetHalf<ToDetail_multi> ToDetail_multi::holdHalf_ = KQ_TARGET_HALF(ToDetail_multi, hold);

// Each half gets records of its own, because applyTap and applyHold write through these pointers
// without a null check.
ToDetail_multi::ToDetail_multi()
    : outputAndDisplay_tap_(std::make_shared<OutputAndDisplay>()), withModifier_tap_(std::make_shared<WithModifier>()),
      macro_id_tap_(defaultMacroIdentifier()), outputAndDisplay_hold_(std::make_shared<OutputAndDisplay>()),
      withModifier_hold_(std::make_shared<WithModifier>()), macro_id_hold_(defaultMacroIdentifier()) {}

void ToDetail_multi::reset() {
    // Declared first and alive until the return, so that the writes below fall inside one undo
    // step.
    ActionScope action("Reset");
    resetStored(*this);
}

bool ToDetail_multi::isHalfAtDefaults(TapOrHold half) const {
    return kq::isHalfAtDefaults(*this, half == TapOrHold::tap ? tapHalf_ : holdHalf_);
}

// The macro flag is switched off as a palette drop on the half does; a half left playing its macro
// would ignore the key just recorded.
void ToDetail_multi::applyTap(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setIsCustomized_tap(true);
    setIsMacro_tap(false);
    // Copies into the record the half already holds, so the pointer stays the same and must not be
    // null.
    outputAndDisplay_tap()->copy(outputAndDisplay);
    withModifier_tap()->copy(withModifier);
}

void ToDetail_multi::applyHold(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setIsCustomized_hold(true);
    setIsMacro_hold(false);
    outputAndDisplay_hold()->copy(outputAndDisplay);
    withModifier_hold()->copy(withModifier);
}

void ToDetail_multi::applyTap(const CustomizeKey_to& customizeKey) { dropKeyOnHalf(*this, tapHalf_, customizeKey); }

void ToDetail_multi::applyHold(const CustomizeKey_to& customizeKey) { dropKeyOnHalf(*this, holdHalf_, customizeKey); }

void ToDetail_multi::applyTap(const Macro& macro) { dropMacroOnHalf(*this, tapHalf_, macro); }

void ToDetail_multi::applyHold(const Macro& macro) { dropMacroOnHalf(*this, holdHalf_, macro); }

Json ToDetail_multi::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::uint64_t ToDetail_multi::lastWriteInTree() const { return storedLastWrite(*this); }

std::shared_ptr<ToDetail_multi> ToDetail_multi::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ToDetail_multi");
    // Bare leaves the four record pointers null and both macro identifiers empty, so the step is
    // not ready for use until readStored has run.
    auto step = std::make_shared<ToDetail_multi>(Bare{});
    readStored(*step, value, path);
    return step;
}

} // namespace kq
