#pragma once

// The root of one configuration document: its name, condition slots, drawn key size, editor
// selection, keymap, combo matrix and user macros. A configuration file is exactly its JSON
// object.

#include <cstddef>
#include <memory>
#include <string>

#include "model/Binding.h"
#include "model/Limits.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/Macro.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

class Configuration : public ModelObject {
    struct Bare {};

public:
    // A new id, the ten default condition slots, key size 65, a new selection, the given keymap,
    // an empty combo matrix and no macros. Stored without notice.
    Configuration(std::string name, std::shared_ptr<Keymap> keymap);
    explicit Configuration(Bare) {}

    // The shared configuration that stands for "none selected" ("wtf": three devices with only
    // their main block on, six one-key rows per block, region ANSI, only main in use). Built on
    // first use; recognised by identity.
    static const std::shared_ptr<Configuration>& placeholder();
    // Whether `configuration` is the placeholder. Never builds it: a configuration handed in
    // before it was built is not it, and a user's first edit need not wait for it.
    static bool isPlaceholder(const Configuration* configuration);

    const Configuration* asConfiguration() const noexcept override { return this; }

    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    KQ_SHOWN_TEXT_PROPERTY(name, setName);
    KQ_PROPERTY(std::shared_ptr<ConditionDetailCollection>, conditionDetailCollection, setConditionDetailCollection);
    // Points per key unit at which the keyboard is drawn.
    KQ_PROPERTY(double, displayKeySize, setDisplayKeySize) = 65.0;
    KQ_PROPERTY(std::shared_ptr<Selections>, selections, setSelections);
    KQ_PROPERTY(std::shared_ptr<Keymap>, keymap, setKeymap);
    KQ_PROPERTY(std::shared_ptr<ComboForEachCondition>, comboCollection, setComboCollection);
    KQ_PROPERTY(std::shared_ptr<MacroCollection>, macroCollection, setMacroCollection);

public:
    // Whether the selection holds something other than its placeholder: the key, combo and
    // macro by identity, the macro step by id.
    bool isKeyboardKeySelected() const;
    bool isComboSelected() const;
    bool isMacroSelected() const;
    bool isToDetailMacroSelected() const;
    // The selected combo while the selected condition slot and layer list it, else the
    // placeholder: the editor draws and edits only a combo of the list on show. Looking at another
    // slot or layer leaves the stored selection as it is, so it shows again back on its own.
    std::shared_ptr<Combo> shownCombo() const;
    bool isComboShown() const { return shownCombo() != Combo::placeholder(); }
    // The selected key while the keyboard draws it, else the placeholder: a key of a switched-off
    // block or of a device not in use, an arrow key while its cluster is off, or a spacer (a gap
    // outside the device-edit tab) is not on show, and the editor neither marks nor edits it.
    // Its selection stays stored, so it shows again once its block is back.
    std::shared_ptr<KeyboardKey> shownKeyboardKey() const;
    bool isKeyboardKeyShown() const { return shownKeyboardKey() != KeyboardKey::placeholder(); }

    // Accessors of the selected key, combo, macro and macro step; each addresses this
    // configuration's current selection object on every use.
    Binding<std::shared_ptr<KeyboardKey>> selectedKeyboardKeyBinding();
    Binding<std::shared_ptr<Combo>> selectedComboBinding();
    Binding<std::shared_ptr<Macro>> selectedMacroBinding();
    Binding<std::shared_ptr<ToDetail_macro>> selectedToDetail_macroBinding();
    // The ordered combos of the selected condition slot and layer (the pair read now). A write
    // that drops the selected combo moves the combo selection to the placeholder first.
    Binding<ComboArray::Combos> currentComboArrayBinding() const;

    // What the limits of model/Limits.h count, as stored: the keys of every block (its four
    // arrow keys included), the combos of every list, the steps of every macro.
    std::size_t keyCount() const;
    std::size_t comboCount() const;
    std::size_t macroStepCount() const;
    // Whether `more` of them keep the configuration within what the editor may make.
    bool canAddKeys(std::size_t more = 1) const { return keyCount() + more <= maxConfigurationKeys; }
    bool canAddCombos(std::size_t more = 1) const { return comboCount() + more <= maxConfigurationCombos; }
    bool canAddMacroSteps(std::size_t more = 1) const { return macroStepCount() + more <= maxConfigurationMacroSteps; }

    // Deleting what the selection may refer to. Each first moves a selection of the deleted
    // object (and of what it holds) back to its placeholder, then takes the object out of its
    // list, as one undo step. Objects are unlinked, not destroyed, so undo can put them back.
    // A key is taken out of the row that lists it.
    void deleteKey(const std::shared_ptr<KeyboardKey>& key);
    // A combo is taken out of the combo list that holds it.
    void deleteCombo(const std::shared_ptr<Combo>& combo);
    // A macro is taken out of this configuration's macro collection; a selected step of its
    // steps is cleared as well.
    void deleteMacro(const std::shared_ptr<Macro>& macro);
    // A step is taken out of the step list that holds it.
    void deleteMacroStep(const std::shared_ptr<ToDetail_macro>& step);

    // The seven members "name", "conditionDetailCollection", "displayKeySize", "selections",
    // "keymap", "comboCollection", "macroCollection", in this order; never "id".
    Json toJson(JsonForm form = JsonForm::file) const;
    // All seven required, in any order; other members ignored. A new id every time, and the
    // selection attached.
    static std::shared_ptr<Configuration> fromJson(const Json& value, const CodingPath& path = {});

    // Takes the selection from its lossless coding (what the store keeps of what the user looked
    // at), pointed at this configuration's own objects as a decoded one is. Writes without notice,
    // as decoders do. Throws DecodingError when `value` is no selection.
    void restoreSelections(const Json& value);

private:
    // Points a decoded selection at this configuration's own objects: the key, combo, macro and
    // step with the selected ids (the first in list order), a built-in macro by its library key;
    // what matches nothing becomes the placeholder. Without this the editors would change copies
    // that belong to no document. Stores without notice, as decoders do.
    void attachSelections();

    friend struct StoredMembers<Configuration>;
};

// What a configuration stores: every member always written and required on reading. The id is
// not among them: it names the configuration in the store, which keeps it beside the coding, and
// a file read is given a new one.
template <>
struct StoredMembers<Configuration> {
    using T = Configuration;
    static constexpr auto list = std::tuple{
        persist::value("name", &T::name_, &T::setName, persist::Required{}, persist::Always{})
            .limited(StoredText::shown),
        persist::requiredObject("conditionDetailCollection", &T::conditionDetailCollection_,
                                &T::setConditionDetailCollection),
        persist::value("displayKeySize", &T::displayKeySize_, &T::setDisplayKeySize, persist::Required{},
                       persist::Always{}),
        persist::requiredObject("selections", &T::selections_, &T::setSelections),
        persist::requiredObject("keymap", &T::keymap_, &T::setKeymap),
        persist::requiredObject("comboCollection", &T::comboCollection_, &T::setComboCollection),
        persist::requiredObject("macroCollection", &T::macroCollection_, &T::setMacroCollection),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::id_, "names the configuration in the store, which keeps it beside the coding; a "
                                    "file read is given a new one"),
    };
};

// A block of six rows of one blank key each (the letter a, one unit, square), arrow cluster off.
std::shared_ptr<Rows> makeDefaultRows();

} // namespace kq
