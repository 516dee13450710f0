#pragma once

// The combo matrix of a configuration: one ordered combo list (ComboArray) for every condition
// slot and layer, 90 lists in all, held by ComboForEachCondition (one ComboForEachLayer per slot)
// and ComboForEachLayer (one ComboArray per layer). The slots are filled when the matrix is made
// or read and never replaced.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/Binding.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/OrderedList.h"
#include "model/actions/Combo.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ComboArray : public ModelObject {
    struct Bare {};

public:
    using Combos = std::vector<std::shared_ptr<Combo>>;

    explicit ComboArray(Bare) {}
    // A list holding `combos` in the given order (stored without notice).
    static std::shared_ptr<ComboArray> make(Combos combos = {});

    // The relationship (stored order, "_array") and the order list ("idsInOrderCollection").
    static constexpr Field _arrayField{"_array"};
    static constexpr Field idsInOrderCollectionField{"idsInOrderCollection"};
    const Combos& _array() const noexcept { return list_.elements(); }
    void set_array(Combos combos) { list_.setElements(std::move(combos)); }
    const std::vector<CustomUUID>& idsInOrderCollection() const noexcept { return list_.ids(); }
    void setIdsInOrderCollection(std::vector<CustomUUID> ids) { list_.setIds(std::move(ids)); }

    // The ordered view, and the ordered setter (the relationship first, then the order list).
    // Combos left out are unlinked, not destroyed; removing a combo that an editor selection
    // holds goes through Configuration::deleteCombo.
    Combos array() const { return list_.ordered(); }
    void setArray(Combos combos) { list_.setOrdered(std::move(combos)); }

    // {"_collection": [combos in stored order], "idsInOrderCollection": [...]}; both optional on
    // reading (missing or null is empty), the order list kept as read.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<ComboArray> fromJson(const Json& value, const CodingPath& path = {});

    // The latest write to the list or to any combo its coding includes.
    std::uint64_t lastWriteInTree() const;

private:
    OrderedList<ComboArray, Combo> list_{
        *this, {_arrayField, idsInOrderCollectionField, OrderedList<ComboArray, Combo>::WriteOrder::elementsFirst}};
};

// The ordering rule, for combos.
inline ComboArray::Combos orderedCombos(const ComboArray::Combos& combos, const std::vector<CustomUUID>& ids) {
    return orderedByIDs(combos, ids);
}

class ComboForEachLayer : public ModelObject {
    struct Bare {};

public:
    // Nine new, empty lists.
    ComboForEachLayer();
    explicit ComboForEachLayer(Bare) {}

    const std::shared_ptr<ComboArray>& layer(Layer layer) const { return layers_[static_cast<std::size_t>(layer)]; }
    // Reads and writes the ordered combos of that layer's list (the list is taken once, now).
    Binding<ComboArray::Combos> comboArrayBinding(Layer layer) const;

    // {"layer0": {...}, …, "layer8": {...}}: always all nine, all required.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<ComboForEachLayer> fromJson(const Json& value, const CodingPath& path = {});

private:
    std::array<std::shared_ptr<ComboArray>, kLayerCount> layers_;
};

class ComboForEachCondition : public ModelObject {
    struct Bare {};

public:
    // Ten new ComboForEachLayer, so 90 distinct empty lists.
    ComboForEachCondition();
    explicit ComboForEachCondition(Bare) {}

    const std::shared_ptr<ComboForEachLayer>& condition(SpecificCondition condition) const {
        return conditions_[static_cast<std::size_t>(condition)];
    }
    // The list of one condition slot and layer (the object itself).
    const std::shared_ptr<ComboArray>& comboArray(SpecificCondition condition, Layer layer) const {
        return this->condition(condition)->layer(layer);
    }
    Binding<ComboArray::Combos> comboArrayBinding(SpecificCondition condition, Layer layer) const {
        return this->condition(condition)->comboArrayBinding(layer);
    }

    // {"condition0": {...}, …, "condition9": {...}}: always all ten, all required.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<ComboForEachCondition> fromJson(const Json& value, const CodingPath& path = {});

private:
    std::array<std::shared_ptr<ComboForEachLayer>, kConditionCount> conditions_;
};

// The combo to select once `filled` (by id) was given its target by a tap: the one after it when
// `list` goes by descending key count (equal counts keep their stored order), or else, when
// `mayAdd`, a new empty combo appended to `list`. Null when `filled` is not in `list` or is last
// where nothing may be added.
std::shared_ptr<Combo> comboAfterFilling(ComboArray& list, const Uuid& filled, bool mayAdd);

} // namespace kq
