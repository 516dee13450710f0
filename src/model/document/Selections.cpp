#include "model/document/Selections.h"

#include "model/EnumCoding.h"
#include "model/actions/DefaultMacro.h"

namespace kq {

Selections::Selections()
    : keyboardKey_(KeyboardKey::placeholder()), combo_(Combo::placeholder()), macro_(userMacro()),
      toDetail_macro_(ToDetail_macro::placeholder()) {}

Json Selections::toJson(JsonForm form) const {
    Json out = Json::object();
    out["layer"] = rawValueJson(layer_);
    out["condition"] = rawValueJson(condition_);
    out["tab"] = keyedCaseJson(tab_);
    out["keyboardKey"] = keyboardKey_->toJson(form);
    out["combo"] = combo_->toJson(form);
    out["macro"] = macro_->toJson(form);
    out["toDetail_macro"] = toDetail_macro_->toJson(form);
    out["customOrMacroTab"] = keyedCaseJson(customOrMacroTab_);
    out["fromTab"] = keyedCaseJson(fromTab_);
    out["toTab"] = rawValueJson(toTab_);
    out["macroTab"] = keyedCaseJson(macroTab_);
    return out;
}

std::shared_ptr<Selections> Selections::fromJson(const Json& value, const CodingPath& path) {
    using json_read::member;
    json_read::object(value, path, "Selections");
    auto s = std::make_shared<Selections>(Bare{});
    s->layer_ = rawValueFromJson<Layer>(member(value, "layer", path), path / "layer");
    s->condition_ = rawValueFromJson<SpecificCondition>(member(value, "condition", path), path / "condition");
    s->tab_ = keyedCaseFromJson<SelectedTab>(member(value, "tab", path), path / "tab");
    s->keyboardKey_ = KeyboardKey::fromJson(member(value, "keyboardKey", path), path / "keyboardKey");
    s->combo_ = Combo::fromJson(member(value, "combo", path), path / "combo");
    s->macro_ = Macro::fromJson(member(value, "macro", path), path / "macro");
    s->toDetail_macro_ = ToDetail_macro::fromJson(member(value, "toDetail_macro", path), path / "toDetail_macro");
    s->customOrMacroTab_ =
        keyedCaseFromJson<CustomOrMacroTab>(member(value, "customOrMacroTab", path), path / "customOrMacroTab");
    s->fromTab_ = keyedCaseFromJson<FromTab>(member(value, "fromTab", path), path / "fromTab");
    s->toTab_ = rawValueFromJson<ToTab>(member(value, "toTab", path), path / "toTab");
    s->macroTab_ = keyedCaseFromJson<MacroTab>(member(value, "macroTab", path), path / "macroTab");
    return s;
}

} // namespace kq
