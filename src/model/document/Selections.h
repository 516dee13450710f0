#pragma once

// The editor's persisted selection for one configuration: layer, condition slot, tab, the
// selected key, combo, macro and macro step, and the palette tabs. An empty selection holds the
// shared placeholder of its kind (for the macro, the default macro), never nothing.

#include <memory>
#include <optional>
#include <string>

#include "coding/Coding.h"
#include "keycodes/Layer.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"
#include "model/document/ConditionSlot.h"
#include "model/document/PaletteTabs.h"
#include "model/document/SelectedTab.h"

namespace kq {

class Combo;
class KeyboardKey;
class Macro;
class ToDetail_macro;

class Selections : public ModelObject {
    struct Bare {};

public:
    // layer0, condition0, remap, the placeholders, customizeKey, qwertyKeyboard, symbols and
    // MacroTab::userMacro.
    Selections();
    explicit Selections(Bare) {}

    KQ_PROPERTY(Layer, layer, setLayer) = Layer::layer0;
    KQ_PROPERTY(SpecificCondition, condition, setCondition) = SpecificCondition::condition0;
    KQ_PROPERTY(SelectedTab, tab, setTab) = SelectedTab::remap;
    KQ_PROPERTY(std::shared_ptr<KeyboardKey>, keyboardKey, setKeyboardKey);
    KQ_PROPERTY(std::shared_ptr<Combo>, combo, setCombo);
    KQ_PROPERTY(std::shared_ptr<Macro>, macro, setMacro);
    KQ_PROPERTY(std::shared_ptr<ToDetail_macro>, toDetail_macro, setToDetail_macro);
    KQ_PROPERTY(CustomOrMacroTab, customOrMacroTab, setCustomOrMacroTab) = CustomOrMacroTab::customizeKey;
    KQ_PROPERTY(FromTab, fromTab, setFromTab) = FromTab::qwertyKeyboard;
    KQ_PROPERTY(ToTab, toTab, setToTab) = ToTab::symbols;
    KQ_PROPERTY(MacroTab, macroTab, setMacroTab) = MacroTab::userMacro;

public:
    // All eleven members, always. The file form writes the selected key, combo, macro and step in
    // full (placeholders too). The lossless form names them instead: the key, combo and step by
    // id, the macro by id or, for a built-in macro, by its library key; a placeholder (the
    // default macro) as null.
    Json toJson(JsonForm form = JsonForm::file) const;
    // All eleven members required; the selected objects in either form. Written objects are read
    // as new objects, named ones and null as the placeholders; a configuration reader then
    // replaces them with its own objects.
    static std::shared_ptr<Selections> fromJson(const Json& value, const CodingPath& path = {});

private:
    friend class Configuration;
    friend struct StoredMembers<Selections>;

    // The selected objects, each as a reference: what a new selection points at, its coding and
    // its reading (of the member's value, at `at`).
    static std::shared_ptr<KeyboardKey> noKeyboardKey();
    static std::shared_ptr<Combo> noCombo();
    static std::shared_ptr<Macro> noMacro();
    static std::shared_ptr<ToDetail_macro> noToDetail_macro();
    static Json keyboardKeyJson(const Selections& s, JsonForm form);
    static Json comboJson(const Selections& s, JsonForm form);
    static Json macroJson(const Selections& s, JsonForm form);
    static Json toDetail_macroJson(const Selections& s, JsonForm form);
    static void readKeyboardKey(Selections& s, const Json& value, const CodingPath& at);
    static void readCombo(Selections& s, const Json& value, const CodingPath& at);
    static void readMacro(Selections& s, const Json& value, const CodingPath& at);
    static void readToDetail_macro(Selections& s, const Json& value, const CodingPath& at);

    // What a read selection named, for the configuration reader to look up among its own objects.
    struct Named {
        std::optional<Uuid> keyboardKey;
        std::optional<Uuid> combo;
        std::optional<Uuid> macro;
        std::optional<std::string> macroKey; // a library key
        std::optional<Uuid> toDetail_macro;
    };
    Named named_;
};

// What a selection stores: all eleven members, always written and required on reading. The tabs
// are coded in their keyed-case form; the selected objects are references (written in full in
// the file form, named in the lossless one).
template <>
struct StoredMembers<Selections> {
    using T = Selections;
    static constexpr auto list = std::tuple{
        persist::enumeration("layer", &T::layer_, &T::setLayer, Layer::layer0, persist::Always{}),
        persist::enumeration("condition", &T::condition_, &T::setCondition, SpecificCondition::condition0,
                             persist::Always{}),
        persist::keyedCase("tab", &T::tab_, &T::setTab, SelectedTab::remap, persist::Always{}),
        persist::reference("keyboardKey", &T::keyboardKey_, &T::setKeyboardKey, &T::noKeyboardKey, &T::keyboardKeyJson,
                           &T::readKeyboardKey),
        persist::reference("combo", &T::combo_, &T::setCombo, &T::noCombo, &T::comboJson, &T::readCombo),
        persist::reference("macro", &T::macro_, &T::setMacro, &T::noMacro, &T::macroJson, &T::readMacro),
        persist::reference("toDetail_macro", &T::toDetail_macro_, &T::setToDetail_macro, &T::noToDetail_macro,
                           &T::toDetail_macroJson, &T::readToDetail_macro),
        persist::keyedCase("customOrMacroTab", &T::customOrMacroTab_, &T::setCustomOrMacroTab,
                           CustomOrMacroTab::customizeKey, persist::Always{}),
        persist::keyedCase("fromTab", &T::fromTab_, &T::setFromTab, FromTab::qwertyKeyboard, persist::Always{}),
        persist::enumeration("toTab", &T::toTab_, &T::setToTab, ToTab::symbols, persist::Always{}),
        persist::keyedCase("macroTab", &T::macroTab_, &T::setMacroTab, MacroTab::userMacro, persist::Always{}),
    };
};

} // namespace kq
