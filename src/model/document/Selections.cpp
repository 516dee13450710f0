/*
 * Codes the four selected objects of a configuration's view state (key, combo, macro and macro
 * step) and reads them back. The member list in StoredMembers calls these static functions while
 * writeStored and readStored walk it for toJson and fromJson. Reading leaves two results: an
 * object in the member itself, and in named_ the id or library key that was met, for Configuration
 * to resolve. Until that is done, a selection that was only named holds the placeholder.
 */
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

// Compares pointers, not contents: only the shared placeholder itself becomes null, and a separate
// object with equal contents is still written by its id.
template <class T>
Json nameOf(const std::shared_ptr<T>& selected, const std::shared_ptr<T>& placeholder) {
    return selected == placeholder ? Json(nullptr) : Json(selected->id().text());
}

// One selected object in either form: null is the placeholder, an id names an object that the
// configuration reader looks up, an object is read in full.
template <class T>
std::shared_ptr<T> readSelected(const Json& value, const CodingPath& at, const std::shared_ptr<T>& placeholder,
                                std::optional<Uuid>& named) {
    if (value.is_null()) return placeholder;
    if (value.is_string()) {
        named = json_read::uuid(value, at);
        return placeholder;
    }
    std::shared_ptr<T> read = T::fromJson(value, at);
    // The id of an object read in full is noted too, so the lookup by id works the same for both
    // forms.
    named = read->id();
    return read;
}

} // namespace

std::shared_ptr<KeyboardKey> Selections::noKeyboardKey() { return KeyboardKey::placeholder(); }
std::shared_ptr<Combo> Selections::noCombo() { return Combo::placeholder(); }
std::shared_ptr<Macro> Selections::noMacro() { return userMacro(); }
std::shared_ptr<ToDetail_macro> Selections::noToDetail_macro() { return ToDetail_macro::placeholder(); }

Json Selections::keyboardKeyJson(const Selections& s, JsonForm form) {
    if (form == JsonForm::lossless) return nameOf(s.keyboardKey_, KeyboardKey::placeholder());
    return s.keyboardKey_->toJson(form);
}

Json Selections::comboJson(const Selections& s, JsonForm form) {
    if (form == JsonForm::lossless) return nameOf(s.combo_, Combo::placeholder());
    return s.combo_->toJson(form);
}

Json Selections::macroJson(const Selections& s, JsonForm form) {
    if (form != JsonForm::lossless) return s.macro_->toJson(form);
    // A built-in macro by its library key, as the store has always named it.
    if (s.macro_ == userMacro()) return nullptr;
    // A macro that has both a library key and an array of its own goes by its id, since the key
    // alone would not bring that array back.
    if (s.macro_->dictionary_key() && !s.macro_->array()) return *s.macro_->dictionary_key();
    return s.macro_->id().text();
}

Json Selections::toDetail_macroJson(const Selections& s, JsonForm form) {
    if (form == JsonForm::lossless) return nameOf(s.toDetail_macro_, ToDetail_macro::placeholder());
    return s.toDetail_macro_->toJson(form);
}

// The four readers assign the member directly instead of going through its setter.
void Selections::readKeyboardKey(Selections& s, const Json& value, const CodingPath& at) {
    s.keyboardKey_ = readSelected(value, at, KeyboardKey::placeholder(), s.named_.keyboardKey);
}

void Selections::readCombo(Selections& s, const Json& value, const CodingPath& at) {
    s.combo_ = readSelected(value, at, Combo::placeholder(), s.named_.combo);
}

void Selections::readMacro(Selections& s, const Json& value, const CodingPath& at) {
    if (value.is_null()) {
        s.macro_ = userMacro();
    } else if (value.is_string()) {
        // An id names a user macro; any other text is a library key.
        const std::string& text = value.get_ref<const std::string&>();
        // The id is tried first, so a library key must never have the shape of a Uuid. Only one of
        // macro and macroKey is set here, whereas a macro written in full can set both.
        if (auto id = Uuid::parse(text)) s.named_.macro = *id;
        else s.named_.macroKey = text;
        s.macro_ = userMacro();
    } else {
        s.macro_ = Macro::fromJson(value, at);
        s.named_.macro = s.macro_->id();
        s.named_.macroKey = s.macro_->dictionary_key();
    }
}

void Selections::readToDetail_macro(Selections& s, const Json& value, const CodingPath& at) {
    s.toDetail_macro_ = readSelected(value, at, ToDetail_macro::placeholder(), s.named_.toDetail_macro);
}

Json Selections::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<Selections> Selections::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Selections");
    // Bare skips the placeholders, so the four object pointers are null until readStored has
    // filled them; the object must not be used before that.
    auto s = std::make_shared<Selections>(Bare{});
    readStored(*s, value, path);
    return s;
}

} // namespace kq
