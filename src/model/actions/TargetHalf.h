#pragma once

// The tap and the hold half that a key's target (ToDetail) and a multi-tap step (ToDetail_multi)
// both have: five members each, isCustomized, outputAndDisplay, withModifier, isMacro and
// macro_id, named with the suffix _tap or _hold. Each class describes its two halves with
// KQ_TARGET_HALF; what both do with a half is written here once (how both code it, in StoredHalf.h).

#include <memory>
#include <string>

#include "coding/Coding.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"

namespace kq {

template <class Target>
struct TargetHalf {
    // The stored members, which the coding reads and writes without notices.
    bool Target::*isCustomized;
    std::shared_ptr<OutputAndDisplay> Target::*outputAndDisplay;
    std::shared_ptr<WithModifier> Target::*withModifier;
    bool Target::*isMacro;
    std::string Target::*macro_id;
    // Their setters, which notify and record each write.
    void (Target::*setIsCustomized)(bool);
    void (Target::*setOutputAndDisplay)(std::shared_ptr<OutputAndDisplay>);
    void (Target::*setWithModifier)(std::shared_ptr<WithModifier>);
    void (Target::*setIsMacro)(bool);
    void (Target::*setMacro_id)(std::string);
};

// The half of `Target` whose members end in `suffix` (tap or hold).
#define KQ_TARGET_HALF(Target, suffix)                                                                                 \
    ::kq::TargetHalf<Target> {                                                                                         \
        &Target::isCustomized_##suffix##_, &Target::outputAndDisplay_##suffix##_, &Target::withModifier_##suffix##_,   \
            &Target::isMacro_##suffix##_, &Target::macro_id_##suffix##_, &Target::setIsCustomized_##suffix,            \
            &Target::setOutputAndDisplay_##suffix, &Target::setWithModifier_##suffix, &Target::setIsMacro_##suffix,    \
            &Target::setMacro_id_##suffix                                                                              \
    }

// Whether the half holds a new one's values (sub-objects compared by content): resetting it would
// change nothing.
template <class Target>
bool isHalfAtDefaults(const Target& target, const TargetHalf<Target>& half) {
    return !(target.*half.isCustomized) && (target.*half.outputAndDisplay)->isAtDefaults() &&
           (target.*half.withModifier)->isAtDefaults() && !(target.*half.isMacro) &&
           target.*half.macro_id == defaultMacroIdentifier();
}

// The half back to a new one's values, in the order isCustomized, outputAndDisplay (new object),
// withModifier (new object), isMacro, macro_id: five notices.
template <class Target>
void resetHalf(Target& target, const TargetHalf<Target>& half) {
    (target.*half.setIsCustomized)(false);
    (target.*half.setOutputAndDisplay)(std::make_shared<OutputAndDisplay>());
    (target.*half.setWithModifier)(std::make_shared<WithModifier>());
    (target.*half.setIsMacro)(false);
    (target.*half.setMacro_id)(defaultMacroIdentifier());
}

// A target-palette key dropped on the half: marks it customized, switches its macro off (keeping
// the identifier) and writes the item's output, label, symbol flag and layer into the half's own
// output record. Modifiers stay.
template <class Target>
void dropKeyOnHalf(Target& target, const TargetHalf<Target>& half, const CustomizeKey_to& item) {
    (target.*half.setIsCustomized)(true);
    (target.*half.setIsMacro)(false);
    writeItem(*(target.*half.outputAndDisplay), item);
}

// A macro dropped on the half: marks it customized and playing the macro's identifier. The half's
// output and modifiers stay, ready for when the macro is switched off.
template <class Target>
void dropMacroOnHalf(Target& target, const TargetHalf<Target>& half, const Macro& macro) {
    (target.*half.setIsCustomized)(true);
    (target.*half.setIsMacro)(true);
    (target.*half.setMacro_id)(macro.macroIdentifier());
}

} // namespace kq
