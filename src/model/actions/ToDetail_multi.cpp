#include "model/actions/ToDetail_multi.h"

#include <algorithm>

#include "model/actions/CustomizeKey.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"

namespace kq {

ToDetail_multi::ToDetail_multi()
    : outputAndDisplay_tap_(std::make_shared<OutputAndDisplay>()),
      withModifier_tap_(std::make_shared<WithModifier>()),
      macro_id_tap_(defaultMacroIdentifier()),
      outputAndDisplay_hold_(std::make_shared<OutputAndDisplay>()),
      withModifier_hold_(std::make_shared<WithModifier>()),
      macro_id_hold_(defaultMacroIdentifier()) {}

void ToDetail_multi::reset() {
    ActionScope action("Reset");
    setIsCustomized_tap(false);
    setOutputAndDisplay_tap(std::make_shared<OutputAndDisplay>());
    setWithModifier_tap(std::make_shared<WithModifier>());
    setIsMacro_tap(false);
    setMacro_id_tap(defaultMacroIdentifier());
    setIsCustomized_hold(false);
    setOutputAndDisplay_hold(std::make_shared<OutputAndDisplay>());
    setWithModifier_hold(std::make_shared<WithModifier>());
    setIsMacro_hold(false);
    setMacro_id_hold(defaultMacroIdentifier());
}

// The macro flag is switched off as a palette drop on the half does; a half left playing its macro
// would ignore the key just recorded.
void ToDetail_multi::applyTap(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setIsCustomized_tap(true);
    setIsMacro_tap(false);
    outputAndDisplay_tap()->copy(outputAndDisplay);
    withModifier_tap()->copy(withModifier);
}

void ToDetail_multi::applyHold(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    setIsCustomized_hold(true);
    setIsMacro_hold(false);
    outputAndDisplay_hold()->copy(outputAndDisplay);
    withModifier_hold()->copy(withModifier);
}

void ToDetail_multi::applyTap(const CustomizeKey_to& customizeKey) {
    setIsCustomized_tap(true);
    setIsMacro_tap(false);
    writeItem(*outputAndDisplay_tap(), customizeKey);
}

void ToDetail_multi::applyHold(const CustomizeKey_to& customizeKey) {
    setIsCustomized_hold(true);
    setIsMacro_hold(false);
    writeItem(*outputAndDisplay_hold(), customizeKey);
}

void ToDetail_multi::applyTap(const Macro& macro) {
    setIsCustomized_tap(true);
    setIsMacro_tap(true);
    setMacro_id_tap(macro.macroIdentifier());
}

void ToDetail_multi::applyHold(const Macro& macro) {
    setIsCustomized_hold(true);
    setIsMacro_hold(true);
    setMacro_id_hold(macro.macroIdentifier());
}

Json ToDetail_multi::toJson(JsonForm form) const {
    Json out = Json::object();
    out["id"] = id_.text();
    if (form == JsonForm::lossless) {
        // Every member whose value is not that of a new step.
        const std::string& defaultMacro = defaultMacroIdentifier();
        if (isCustomized_tap_) out["isCustomized_tap"] = true;
        if (!outputAndDisplay_tap_->isAtDefaults()) out["outputAndDisplay_tap"] = outputAndDisplay_tap_->toJson(form);
        if (!withModifier_tap_->isAtDefaults()) out["withModifier_tap"] = withModifier_tap_->toJson(form);
        if (isMacro_tap_) out["isMacro_tap"] = true;
        if (macro_id_tap_ != defaultMacro) out["macro_id_tap"] = macro_id_tap_;
        if (isCustomized_hold_) out["isCustomized_hold"] = true;
        if (!outputAndDisplay_hold_->isAtDefaults())
            out["outputAndDisplay_hold"] = outputAndDisplay_hold_->toJson(form);
        if (!withModifier_hold_->isAtDefaults()) out["withModifier_hold"] = withModifier_hold_->toJson(form);
        if (isMacro_hold_) out["isMacro_hold"] = true;
        if (macro_id_hold_ != defaultMacro) out["macro_id_hold"] = macro_id_hold_;
        return out;
    }
    if (isCustomized_tap_) {
        out["isCustomized_tap"] = true;
        out["outputAndDisplay_tap"] = outputAndDisplay_tap_->toJson(form);
        out["withModifier_tap"] = withModifier_tap_->toJson(form);
        if (isMacro_tap_) {
            out["isMacro_tap"] = true;
            out["macro_id_tap"] = macro_id_tap_;
        }
    }
    if (isCustomized_hold_) {
        out["isCustomized_hold"] = true;
        out["outputAndDisplay_hold"] = outputAndDisplay_hold_->toJson(form);
        out["withModifier_hold"] = withModifier_hold_->toJson(form);
        if (isMacro_hold_) {
            out["isMacro_hold"] = true;
            out["macro_id_hold"] = macro_id_hold_;
        }
    }
    return out;
}

std::uint64_t ToDetail_multi::lastWriteInTree() const {
    return std::max({lastWrite(), outputAndDisplay_tap_->lastWrite(), withModifier_tap_->lastWrite(),
                     outputAndDisplay_hold_->lastWrite(), withModifier_hold_->lastWrite()});
}

std::shared_ptr<ToDetail_multi> ToDetail_multi::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ToDetail_multi");
    auto step = std::make_shared<ToDetail_multi>(Bare{});
    step->id_ = json_read::uuidMember(value, "id", path);
    step->isCustomized_tap_ = json_read::boolMemberOr(value, "isCustomized_tap", path, false);
    step->outputAndDisplay_tap_ = OutputAndDisplay::fromMemberOrNew(value, "outputAndDisplay_tap", path);
    step->withModifier_tap_ = WithModifier::fromMemberOrNew(value, "withModifier_tap", path);
    step->isMacro_tap_ = json_read::boolMemberOr(value, "isMacro_tap", path, false);
    step->macro_id_tap_ = json_read::stringMemberOr(value, "macro_id_tap", path, defaultMacroIdentifier());
    step->isCustomized_hold_ = json_read::boolMemberOr(value, "isCustomized_hold", path, false);
    step->outputAndDisplay_hold_ = OutputAndDisplay::fromMemberOrNew(value, "outputAndDisplay_hold", path);
    step->withModifier_hold_ = WithModifier::fromMemberOrNew(value, "withModifier_hold", path);
    step->isMacro_hold_ = json_read::boolMemberOr(value, "isMacro_hold", path, false);
    step->macro_id_hold_ = json_read::stringMemberOr(value, "macro_id_hold", path, defaultMacroIdentifier());
    return step;
}

} // namespace kq
