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

} // namespace kq
