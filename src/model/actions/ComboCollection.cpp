/*
 * Builds, saves and loads the matrix of combo lists, and picks the combo to select after one is
 * filled. Writing and reading both go down from condition to layer to list to combo, and each
 * reader extends the path so that an error, or an id drawn from the path, names the exact place.
 * The default constructors fill every slot with a new list, while the readers start from a Bare
 * object and fill the slots themselves.
 */
#include "model/actions/ComboCollection.h"

#include <algorithm>
#include <functional>

#include "model/actions/ToDetail.h"

namespace kq {

std::shared_ptr<ComboArray> ComboArray::make(Combos combos) {
    auto list = std::make_shared<ComboArray>(Bare{});
    list->list_.storeInOrder(std::move(combos));
    return list;
}

Json ComboArray::toJson(JsonForm form) const {
    return list_.toJson([form](const Combo& combo) { return combo.toJson(form); });
}

std::shared_ptr<ComboArray> ComboArray::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ComboArray");
    auto list = std::make_shared<ComboArray>(Bare{});
    list->list_.readJson(value, path, /*required=*/false,
                         [](const Json& combo, const CodingPath& at) { return Combo::fromJson(combo, at); });
    return list;
}

std::uint64_t ComboArray::lastWriteInTree() const {
    std::uint64_t latest = lastWrite();
    // Takes the stored elements rather than the ordered view, since order makes no difference to a
    // maximum.
    for (const auto& combo : list_.elements()) latest = std::max(latest, storedLastWrite(*combo));
    return latest;
}

ComboForEachLayer::ComboForEachLayer() {
    for (auto& list : layers_) list = ComboArray::make();
}

Binding<ComboArray::Combos> ComboForEachLayer::comboArrayBinding(Layer layer) const {
    // Both functions hold this shared pointer, so the list outlives the matrix for as long as the
    // binding is kept.
    std::shared_ptr<ComboArray> list = this->layer(layer);
    return {
        [list] { return list->array(); },
        [list](ComboArray::Combos combos) { list->setArray(std::move(combos)); },
    };
}

Json ComboForEachLayer::toJson(JsonForm form) const {
    Json out = Json::object();
    for (Layer layer : allLayers()) out[std::string(rawValue(layer))] = this->layer(layer)->toJson(form);
    return out;
}

std::shared_ptr<ComboForEachLayer> ComboForEachLayer::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ComboForEachLayer");
    // Bare leaves the slots null; the loop fills each one or throws, so no caller receives a
    // half-filled object.
    auto layers = std::make_shared<ComboForEachLayer>(Bare{});
    for (Layer layer : allLayers()) {
        const std::string_view key = rawValue(layer);
        layers->layers_[static_cast<std::size_t>(layer)] =
            ComboArray::fromJson(json_read::member(value, key, path), path / key);
    }
    return layers;
}

ComboForEachCondition::ComboForEachCondition() {
    for (auto& layers : conditions_) layers = std::make_shared<ComboForEachLayer>();
}

Json ComboForEachCondition::toJson(JsonForm form) const {
    Json out = Json::object();
    for (SpecificCondition condition : allConditions())
        out[std::string(rawValue(condition))] = this->condition(condition)->toJson(form);
    return out;
}

std::shared_ptr<ComboForEachCondition> ComboForEachCondition::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ComboForEachCondition");
    auto matrix = std::make_shared<ComboForEachCondition>(Bare{});
    for (SpecificCondition condition : allConditions()) {
        const std::string_view key = rawValue(condition);
        matrix->conditions_[static_cast<std::size_t>(condition)] =
            ComboForEachLayer::fromJson(json_read::member(value, key, path), path / key);
    }
    return matrix;
}

// Sorts a copy, so the list's own order stays as it is. With key counts 1, 3, 2, 3 the walk visits
// the second, fourth, third and first combo: filling the fourth selects the third, and filling the
// first reaches the end.
std::shared_ptr<Combo> comboAfterFilling(ComboArray& list, const Uuid& filled, bool mayAdd) {
    ComboArray::Combos combos = list.array();
    ComboArray::Combos walk = combos;
    std::ranges::stable_sort(walk, std::greater<>{}, [](const auto& combo) { return combo->simultaneouses().size(); });
    const auto at = std::ranges::find_if(walk, [&](const auto& combo) { return combo->id() == filled; });
    if (at == walk.end()) return nullptr;
    if (std::next(at) != walk.end()) return *std::next(at);
    if (!mayAdd) return nullptr;
    auto added = std::make_shared<Combo>(std::make_shared<ToDetail>());
    // Appended to the unsorted copy; pushing onto `walk` would write the sorted order back into
    // the list.
    combos.push_back(added);
    list.setArray(std::move(combos));
    return added;
}

} // namespace kq
