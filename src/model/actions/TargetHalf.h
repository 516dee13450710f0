#pragma once

// The tap and the hold half that a key's target (ToDetail) and a multi-tap step (ToDetail_multi)
// both have: five members each, isCustomized, outputAndDisplay, withModifier, isMacro and
// macro_id, named with the suffix _tap or _hold. Each class describes its two halves with
// KQ_TARGET_HALF; what both do with a half, and how both code it, is written here once.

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
    // The members' names in the coding.
    const char* isCustomizedName;
    const char* outputAndDisplayName;
    const char* withModifierName;
    const char* isMacroName;
    const char* macro_idName;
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
#define KQ_TARGET_HALF(Target, suffix)                                                             \
    ::kq::TargetHalf<Target> {                                                                     \
        "isCustomized_" #suffix, "outputAndDisplay_" #suffix, "withModifier_" #suffix,             \
            "isMacro_" #suffix, "macro_id_" #suffix, &Target::isCustomized_##suffix##_,            \
            &Target::outputAndDisplay_##suffix##_, &Target::withModifier_##suffix##_,              \
            &Target::isMacro_##suffix##_, &Target::macro_id_##suffix##_,                           \
            &Target::setIsCustomized_##suffix, &Target::setOutputAndDisplay_##suffix,              \
            &Target::setWithModifier_##suffix, &Target::setIsMacro_##suffix,                       \
            &Target::setMacro_id_##suffix                                                          \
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

// The file form: the half's members only when it is customized, its macro members only when it
// also plays a macro.
template <class Target>
void writeHalf(Json& out, const Target& target, const TargetHalf<Target>& half, JsonForm form) {
    if (!(target.*half.isCustomized)) return;
    out[half.isCustomizedName] = true;
    out[half.outputAndDisplayName] = (target.*half.outputAndDisplay)->toJson(form);
    out[half.withModifierName] = (target.*half.withModifier)->toJson(form);
    if (target.*half.isMacro) {
        out[half.isMacroName] = true;
        out[half.macro_idName] = target.*half.macro_id;
    }
}

// The lossless form: every member whose value is not that of a new half (`defaultMacro` is
// defaultMacroIdentifier()).
template <class Target>
void writeHalfChanges(Json& out, const Target& target, const TargetHalf<Target>& half, JsonForm form,
                      const std::string& defaultMacro) {
    if (target.*half.isCustomized) out[half.isCustomizedName] = true;
    if (!(target.*half.outputAndDisplay)->isAtDefaults())
        out[half.outputAndDisplayName] = (target.*half.outputAndDisplay)->toJson(form);
    if (!(target.*half.withModifier)->isAtDefaults())
        out[half.withModifierName] = (target.*half.withModifier)->toJson(form);
    if (target.*half.isMacro) out[half.isMacroName] = true;
    if (target.*half.macro_id != defaultMacro) out[half.macro_idName] = target.*half.macro_id;
}

// Reads the half's members, each optional: a new half's value where it is missing or null.
template <class Target>
void readHalf(Target& target, const TargetHalf<Target>& half, const Json& value, const CodingPath& path) {
    target.*half.isCustomized = json_read::boolMemberOr(value, half.isCustomizedName, path, false);
    target.*half.outputAndDisplay = OutputAndDisplay::fromMemberOrNew(value, half.outputAndDisplayName, path);
    target.*half.withModifier = WithModifier::fromMemberOrNew(value, half.withModifierName, path);
    target.*half.isMacro = json_read::boolMemberOr(value, half.isMacroName, path, false);
    target.*half.macro_id = json_read::stringMemberOr(value, half.macro_idName, path, defaultMacroIdentifier());
}

} // namespace kq
