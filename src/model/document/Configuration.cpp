/*
 * Builds, codes, counts and edits one configuration document, and keeps its selection in step with
 * the lists it points into. Shared placeholder objects stand for "nothing selected", and the key,
 * combo and macro selections are compared with them by identity. Decoding therefore ends in
 * attachSelections, which turns stored ids into the document's own objects. Deleting goes the
 * other way: the selection leaves the object first, then a shortened copy of the list is written
 * back through its setter. The shown functions work out what the editor may display and leave the
 * stored selection alone.
 */
#include "model/document/Configuration.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

#include "model/actions/DefaultMacro.h"
#include "model/actions/StoredMacros.h"

namespace kq {

namespace {

// Takes the list by value, so the shortened result is a separate vector and the owner's list
// changes only when a setter receives it. Entries are matched by pointer, not by content.
template <class T>
std::vector<std::shared_ptr<T>> without(std::vector<std::shared_ptr<T>> list, const std::shared_ptr<T>& item) {
    std::erase(list, item);
    return list;
}

// Identity again: a copy of an item with the same id does not count as held.
template <class T>
bool holds(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Every key of the layout that a view can show and select: the ordered rows and the arrow keys of
// every block of every device, switched on or not, in device order.
template <class Visit>
bool visitKeys(const Keymap& keymap, Visit&& visit) {
    // A visitor that returns true ends the whole walk, and that true is passed on; false means the
    // walk reached the end.
    for (Devices device : kAllDevices) {
        const auto& deviceRows = keymap.deviceRows(device);
        if (!deviceRows) continue;
        for (const auto& block : {deviceRows->mainRows(), deviceRows->subRows(), deviceRows->tenkeyRows()}) {
            if (!block) continue;
            for (RowIndex row : kAllRowIndexes)
                for (const auto& key : block->orderedKeys(row))
                    if (visit(key)) return true;
            // Arrow keys follow the rows of their block, so if an id occurs twice in a block, the
            // row key is met first.
            for (const auto& key : {block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()})
                if (key && visit(key)) return true;
        }
    }
    return false;
}

// The first key in walking order wins; the result is null when no key has the id.
std::shared_ptr<KeyboardKey> findKey(const Keymap& keymap, const Uuid& id) {
    std::shared_ptr<KeyboardKey> found;
    visitKeys(keymap, [&](const std::shared_ptr<KeyboardKey>& key) {
        if (key->id() != id) return false;
        found = key;
        return true;
    });
    return found;
}

std::shared_ptr<Combo> findCombo(const ComboArray& list, const Uuid& id) {
    for (const auto& combo : list.array())
        if (combo->id() == id) return combo;
    return nullptr;
}

std::shared_ptr<ToDetail_macro> findStep(const Macro& macro, const Uuid& id) {
    for (const auto& step : macro.toDetailCollection()->collection())
        if (step->id() == id) return step;
    return nullptr;
}

} // namespace

// The keymap is shared with the caller, not copied, and must not be null, since the counts and the
// selection lookups dereference it. The id and the key size come from the initialisers in the
// class.
Configuration::Configuration(std::string name, std::shared_ptr<Keymap> keymap)
    : name_(std::move(name)), conditionDetailCollection_(std::make_shared<ConditionDetailCollection>()),
      selections_(std::make_shared<Selections>()), keymap_(std::move(keymap)),
      comboCollection_(std::make_shared<ComboForEachCondition>()), macroCollection_(MacroCollection::make()) {}

std::shared_ptr<Rows> makeDefaultRows() {
    Rows::RowLists rows;
    // A new key object for each row: selection and deletion tell keys apart by pointer, so one
    // shared key would be selected in every row at once.
    for (auto& row : rows)
        row.push_back(std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false,
                                                    KeycodeRegion::ANSI));
    return Rows::make(std::move(rows), false, RowIndex::row6);
}

namespace {

// The placeholder once built; none before.
std::atomic<const Configuration*> builtPlaceholder{nullptr};

} // namespace

const std::shared_ptr<Configuration>& Configuration::placeholder() {
    static const std::shared_ptr<Configuration> configuration = [] {
        // Each call makes three blocks of its own, so the three devices have no rows in common.
        auto device = [](Devices section) {
            auto mainRows = makeDefaultRows();
            auto subRows = makeDefaultRows();
            auto tenkeyRows = makeDefaultRows();
            return std::make_shared<DeviceRows>(section, mainRows, subRows, tenkeyRows, KeyboardSize::builtinSize,
                                                false);
        };
        auto other = device(Devices::other);
        auto main = device(Devices::main);
        auto mouse = device(Devices::mouse);
        auto keymap = std::make_shared<Keymap>(other, main, mouse, KeycodeRegion::ANSI,
                                               std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
        auto made = std::make_shared<Configuration>("wtf", std::move(keymap));
        // Published once the object is complete. The static pointer keeps it alive, so its address
        // cannot pass to another configuration while the program runs.
        builtPlaceholder.store(made.get(), std::memory_order_release);
        return made;
    }();
    return configuration;
}

bool Configuration::isPlaceholder(const Configuration* configuration) {
    // Before the placeholder is built the stored address is null, so without the first test a null
    // argument would be taken for the placeholder.
    return configuration && configuration == builtPlaceholder.load(std::memory_order_acquire);
}

// --- selection ------------------------------------------------------------------------------------

bool Configuration::isKeyboardKeySelected() const { return selections_->keyboardKey() != KeyboardKey::placeholder(); }

bool Configuration::isComboSelected() const { return selections_->combo() != Combo::placeholder(); }

bool Configuration::isMacroSelected() const { return selections_->macro() != userMacro(); }

bool Configuration::isToDetailMacroSelected() const {
    // Compares the objects, not the pointers: a different step object that equals the placeholder
    // also counts as unselected.
    return !(*selections_->toDetail_macro() == *ToDetail_macro::placeholder());
}

std::shared_ptr<Combo> Configuration::shownCombo() const {
    const std::shared_ptr<Combo>& selected = selections_->combo();
    if (!selected || selected == Combo::placeholder()) return Combo::placeholder();
    const auto list = comboCollection_->comboArray(selections_->condition(), selections_->layer());
    const auto holder = selected->array();
    // With a combo of condition2 selected, switching to condition0 gives the placeholder here,
    // because its holder is no longer the list on show; switching back gives the combo again.
    if (holder) return holder == list ? selected : Combo::placeholder();
    // A selected object that no list holds stands for the document's combo with its id.
    for (const auto& combo : list->_array())
        if (combo->id() == selected->id()) return combo;
    return Combo::placeholder();
}

std::shared_ptr<KeyboardKey> Configuration::shownKeyboardKey() const {
    const std::shared_ptr<KeyboardKey>& selected = selections_->keyboardKey();
    if (!selected || selected == KeyboardKey::placeholder()) return KeyboardKey::placeholder();
    if (selected->isSpacer() && selections_->tab() != SelectedTab::deviceEdit) return KeyboardKey::placeholder();
    return keymap_->drawsKey(selected) ? selected : KeyboardKey::placeholder();
}

namespace {
// Both functions hold the configuration and ask it for its selections at each use, so a binding
// made before the selection object is replaced works on the new one. It also keeps the
// configuration alive.
template <class T>
Binding<T> selectionBinding(std::shared_ptr<Configuration> self, const T& (Selections::*get)() const,
                            void (Selections::*set)(T)) {
    return {
        [self, get] { return (*self->selections().*get)(); },
        [self, set](T value) { (*self->selections().*set)(std::move(value)); },
    };
}
} // namespace

// Like the three bindings below, this needs a configuration owned by a shared_ptr;
// shared_from_this throws std::bad_weak_ptr otherwise.
Binding<std::shared_ptr<KeyboardKey>> Configuration::selectedKeyboardKeyBinding() {
    return selectionBinding(std::static_pointer_cast<Configuration>(shared_from_this()), &Selections::keyboardKey,
                            &Selections::setKeyboardKey);
}

Binding<std::shared_ptr<Combo>> Configuration::selectedComboBinding() {
    return selectionBinding(std::static_pointer_cast<Configuration>(shared_from_this()), &Selections::combo,
                            &Selections::setCombo);
}

Binding<std::shared_ptr<Macro>> Configuration::selectedMacroBinding() {
    return selectionBinding(std::static_pointer_cast<Configuration>(shared_from_this()), &Selections::macro,
                            &Selections::setMacro);
}

Binding<std::shared_ptr<ToDetail_macro>> Configuration::selectedToDetail_macroBinding() {
    return selectionBinding(std::static_pointer_cast<Configuration>(shared_from_this()), &Selections::toDetail_macro,
                            &Selections::setToDetail_macro);
}

Binding<ComboArray::Combos> Configuration::currentComboArrayBinding() const {
    // List and selection object are fixed here, unlike in the bindings above: after a change of
    // slot or layer this binding still edits the old list, and a new one has to be requested.
    std::shared_ptr<ComboArray> list = comboCollection_->comboArray(selections_->condition(), selections_->layer());
    std::shared_ptr<Selections> selections = selections_;
    return {
        [list] { return list->array(); },
        [list, selections](ComboArray::Combos combos) {
            const auto& selected = selections->combo();
            // Done before the list is written, so whatever reacts to the new list does not find a
            // selected combo that it has just lost. A selected combo of another list, or of none,
            // stays selected.
            if (selected->array() == list && !holds(combos, selected)) selections->setCombo(Combo::placeholder());
            list->setArray(std::move(combos));
        },
    };
}

// --- counts -------------------------------------------------------------------------------------

std::size_t Configuration::keyCount() const {
    // A block with six one-key rows counts 6 + 4 = 10, so three devices with three such blocks
    // each count 90.
    std::size_t count = 0;
    for (const auto* device : {keymap_->other().get(), keymap_->main().get(), keymap_->mouse().get()})
        for (const auto* rows : {device->mainRows().get(), device->subRows().get(), device->tenkeyRows().get()}) {
            for (RowIndex row : kAllRowIndexes) count += rows->rowKeys(row).size();
            count += 4; // the arrow cluster's keys, stored whether it is shown or not
        }
    return count;
}

std::size_t Configuration::comboCount() const {
    std::size_t count = 0;
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) count += comboCollection_->comboArray(condition, layer)->_array().size();
    return count;
}

std::size_t Configuration::macroStepCount() const { return macroCollection_->stepCount(); }

// --- deletion -------------------------------------------------------------------------------------

void Configuration::deleteKey(const std::shared_ptr<KeyboardKey>& key) {
    if (!key) return;
    ActionScope action("Delete Key");
    bool cleared = false;
    // The key is asked for its block row by row, and the block's own list then confirms that it is
    // there.
    for (RowIndex row : kAllRowIndexes) {
        const auto block = key->row(row);
        if (!block) continue;
        Rows::Keys keys = block->orderedKeys(row);
        if (!holds(keys, key)) continue;
        // Reset once, at the first row that holds the key and before that row is rewritten. If no
        // row holds it, the selection stays.
        if (!cleared && selections_->keyboardKey() == key) selections_->setKeyboardKey(KeyboardKey::placeholder());
        cleared = true;
        block->setOrderedKeys(row, without(std::move(keys), key));
    }
}

void Configuration::deleteCombo(const std::shared_ptr<Combo>& combo) {
    if (!combo) return;
    // The combo's own link leads to its list, so the matrix is not searched. The check below
    // covers a link to a list that does not contain the combo; it returns before the action
    // starts.
    const auto list = combo->array();
    if (!list) return;
    ComboArray::Combos combos = list->array();
    if (!holds(combos, combo)) return;
    ActionScope action("Delete Combo");
    if (selections_->combo() == combo) selections_->setCombo(Combo::placeholder());
    list->setArray(without(std::move(combos), combo));
}

void Configuration::deleteMacro(const std::shared_ptr<Macro>& macro) {
    if (!macro) return;
    MacroCollection::Macros macros = macroCollection_->collection();
    if (!holds(macros, macro)) return;
    ActionScope action("Delete Macro");
    if (selections_->macro() == macro) selections_->setMacro(userMacro());
    const auto& step = selections_->toDetail_macro();
    // Matched by step list, not by step: whichever step of this macro is selected, the selection
    // is cleared, while a step of another macro or of no list stays.
    if (step->array() && step->array() == macro->toDetailCollection())
        selections_->setToDetail_macro(ToDetail_macro::placeholder());
    macroCollection_->setCollection(without(std::move(macros), macro));
}

void Configuration::deleteMacroStep(const std::shared_ptr<ToDetail_macro>& step) {
    if (!step) return;
    const auto list = step->array();
    if (!list) return;
    ToDetail_macroCollection::Steps steps = list->collection();
    if (!holds(steps, step)) return;
    ActionScope action("Delete Macro Step");
    // The selection has to let go before the list does, as for combos, so that it does not name a
    // step already taken out.
    if (selections_->toDetail_macro() == step) selections_->setToDetail_macro(ToDetail_macro::placeholder());
    list->setCollection(without(std::move(steps), step));
}

void Configuration::restoreSelections(const Json& value) {
    // Decoding finishes before the assignment, so when it throws, the present selection is kept.
    selections_ = Selections::fromJson(value, CodingPath{} / "selections");
    attachSelections();
}

void Configuration::attachSelections() {
    Selections& s = *selections_;
    // The stored ids are used up here. A second call on the same object would find none and set
    // all four selections back to their placeholders.
    const Selections::Named named = std::exchange(s.named_, {});

    // Each selection starts from its placeholder and is replaced only on a match, so an id that no
    // longer exists ends as nothing selected.
    s.keyboardKey_ = KeyboardKey::placeholder();
    if (named.keyboardKey) {
        if (auto key = findKey(*keymap_, *named.keyboardKey)) s.keyboardKey_ = key;
    }

    s.combo_ = Combo::placeholder();
    if (named.combo) {
        const Uuid& id = *named.combo;
        // The list on show first, then every list in matrix order.
        auto combo = findCombo(*comboCollection_->comboArray(s.condition_, s.layer_), id);
        // The break leaves only the inner loop; the remaining slots then stop at their first
        // layer, so the first match stands. If an id occurs under condition0 and condition3 while
        // condition3 is on show, the combo of condition3 was already found above.
        for (SpecificCondition condition : allConditions()) {
            for (Layer layer : allLayers()) {
                if (combo) break;
                combo = findCombo(*comboCollection_->comboArray(condition, layer), id);
            }
        }
        if (combo) s.combo_ = combo;
    }

    s.macro_ = userMacro();
    {
        // The id is tried among the user macros first; the library key counts only when that finds
        // nothing.
        std::shared_ptr<Macro> macro;
        if (named.macro) macro = macroCollection_->macro(*named.macro);
        if (!macro && named.macroKey) macro = storedMacro(*named.macroKey);
        if (macro) s.macro_ = macro;
    }

    // Has to follow the macro, whose steps are searched first. A built-in macro is not in the
    // macro collection, so its steps can be found only through the selected macro.
    s.toDetail_macro_ = ToDetail_macro::placeholder();
    if (named.toDetail_macro) {
        const Uuid& id = *named.toDetail_macro;
        // The selected macro's steps first, then the steps of every user macro in order.
        auto step = findStep(*s.macro_, id);
        for (const auto& macro : macroCollection_->collection()) {
            if (step) break;
            step = findStep(*macro, id);
        }
        if (step) s.toDetail_macro_ = step;
    }
}

// --- coding ---------------------------------------------------------------------------------------

Json Configuration::toJson(JsonForm form) const {
    Json out = Json::object();
    out["name"] = name_;
    out["conditionDetailCollection"] = conditionDetailCollection_->toJson();
    out["displayKeySize"] = displayKeySize_;
    // The form is handed to the four parts that take one; the name, the slots and the key size are
    // coded the same way in both cases.
    out["selections"] = selections_->toJson(form);
    out["keymap"] = keymap_->toJson(form);
    out["comboCollection"] = comboCollection_->toJson(form);
    out["macroCollection"] = macroCollection_->toJson(form);
    return out;
}

std::shared_ptr<Configuration> Configuration::fromJson(const Json& value, const CodingPath& path) {
    using json_read::member;
    json_read::object(value, path, "Configuration");
    // Starts with its five object members null and a fresh random id. The members are filled
    // directly, not through setters, and an exception on the way discards the unfinished object.
    auto c = std::make_shared<Configuration>(Bare{});
    c->name_ = json_read::stringMember(value, "name", path);
    c->conditionDetailCollection_ = ConditionDetailCollection::fromJson(
        member(value, "conditionDetailCollection", path), path / "conditionDetailCollection");
    c->displayKeySize_ = json_read::numberMember(value, "displayKeySize", path);
    c->selections_ = Selections::fromJson(member(value, "selections", path), path / "selections");
    c->keymap_ = Keymap::fromJson(member(value, "keymap", path), path / "keymap");
    c->comboCollection_ =
        ComboForEachCondition::fromJson(member(value, "comboCollection", path), path / "comboCollection");
    c->macroCollection_ = MacroCollection::fromJson(member(value, "macroCollection", path), path / "macroCollection");
    // Must come last: it looks up ids in the keymap, combos and macros, which are read after the
    // selections.
    c->attachSelections();
    return c;
}

} // namespace kq
