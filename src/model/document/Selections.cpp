#include "model/document/Selections.h"

#include "model/EnumCoding.h"
#include "model/actions/Combo.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/KeyboardKey.h"

namespace kq {

Selections::Selections()
    : keyboardKey_(KeyboardKey::placeholder()), combo_(Combo::placeholder()), macro_(userMacro()),
      toDetail_macro_(ToDetail_macro::placeholder()) {}

namespace {

template <class T>
Json nameOf(const std::shared_ptr<T>& selected, const std::shared_ptr<T>& placeholder) {
    return selected == placeholder ? Json(nullptr) : Json(selected->id().text());
}

// A required member that may be null (nothing selected, in the lossless form).
const Json& presentMember(const Json& object, std::string_view key, const CodingPath& path) {
    static const Json null;
    if (const Json* value = json_read::optionalMember(object, key)) return *value;
    if (object.find(key) == object.end()) json_read::member(object, key, path); // throws keyNotFound
    return null;
}

// One selected object in either form: null is the placeholder, an id names an object that the
// configuration reader looks up, an object is read in full.
template <class T, class Decode>
std::shared_ptr<T> readSelected(const Json& object, std::string_view key, const CodingPath& path,
                                const std::shared_ptr<T>& placeholder, std::optional<Uuid>& named, Decode&& decode) {
    const Json& value = presentMember(object, key, path);
    if (value.is_null()) return placeholder;
    if (value.is_string()) {
        named = json_read::uuid(value, path / key);
        return placeholder;
    }
    std::shared_ptr<T> read = decode(value, path / key);
    named = read->id();
    return read;
}

} // namespace

Json Selections::toJson(JsonForm form) const {
    Json out = Json::object();
    out["layer"] = rawValueJson(layer_);
    out["condition"] = rawValueJson(condition_);
    out["tab"] = keyedCaseJson(tab_);
    if (form == JsonForm::lossless) {
        out["keyboardKey"] = nameOf(keyboardKey_, KeyboardKey::placeholder());
        out["combo"] = nameOf(combo_, Combo::placeholder());
        // A built-in macro's id is new in every run; its library key is not.
        if (macro_ == userMacro()) out["macro"] = nullptr;
        else if (macro_->dictionary_key() && !macro_->array()) out["macro"] = *macro_->dictionary_key();
        else out["macro"] = macro_->id().text();
        out["toDetail_macro"] = nameOf(toDetail_macro_, ToDetail_macro::placeholder());
    } else {
        out["keyboardKey"] = keyboardKey_->toJson(form);
        out["combo"] = combo_->toJson(form);
        out["macro"] = macro_->toJson(form);
        out["toDetail_macro"] = toDetail_macro_->toJson(form);
    }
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
    Named& named = s->named_;
    s->layer_ = rawValueFromJson<Layer>(member(value, "layer", path), path / "layer");
    s->condition_ = rawValueFromJson<SpecificCondition>(member(value, "condition", path), path / "condition");
    s->tab_ = keyedCaseFromJson<SelectedTab>(member(value, "tab", path), path / "tab");
    s->keyboardKey_ = readSelected(value, "keyboardKey", path, KeyboardKey::placeholder(), named.keyboardKey,
                                   [](const Json& v, const CodingPath& at) { return KeyboardKey::fromJson(v, at); });
    s->combo_ = readSelected(value, "combo", path, Combo::placeholder(), named.combo,
                             [](const Json& v, const CodingPath& at) { return Combo::fromJson(v, at); });
    {
        const Json& macro = presentMember(value, "macro", path);
        if (macro.is_null()) {
            s->macro_ = userMacro();
        } else if (macro.is_string()) {
            // An id names a user macro; any other text is a library key.
            const std::string& text = macro.get_ref<const std::string&>();
            if (auto id = Uuid::parse(text)) named.macro = *id;
            else named.macroKey = text;
            s->macro_ = userMacro();
        } else {
            s->macro_ = Macro::fromJson(macro, path / "macro");
            named.macro = s->macro_->id();
            named.macroKey = s->macro_->dictionary_key();
        }
    }
    s->toDetail_macro_ =
        readSelected(value, "toDetail_macro", path, ToDetail_macro::placeholder(), named.toDetail_macro,
                     [](const Json& v, const CodingPath& at) { return ToDetail_macro::fromJson(v, at); });
    s->customOrMacroTab_ =
        keyedCaseFromJson<CustomOrMacroTab>(member(value, "customOrMacroTab", path), path / "customOrMacroTab");
    s->fromTab_ = keyedCaseFromJson<FromTab>(member(value, "fromTab", path), path / "fromTab");
    s->toTab_ = rawValueFromJson<ToTab>(member(value, "toTab", path), path / "toTab");
    s->macroTab_ = keyedCaseFromJson<MacroTab>(member(value, "macroTab", path), path / "macroTab");
    return s;
}

} // namespace kq
