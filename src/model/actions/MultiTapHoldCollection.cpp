/*
 * Keeps a multi-tap action's steps and the separate list of ids that orders them in step through
 * adding and removing, and codes both as JSON. Each edit changes a copy of a list and hands it to
 * the setter, relationship first, order list second. A refused id returns before either setter
 * runs, so both lists stay as they were.
 */
#include "model/actions/MultiTapHoldCollection.h"

#include <algorithm>

#include "model/Diagnostics.h"

namespace kq {

void MultiTapHoldCollection::add(std::shared_ptr<ToDetail_multi> step) {
    const auto& steps = _collection();
    const bool known =
        std::any_of(steps.begin(), steps.end(), [&](const auto& existing) { return existing->id() == step->id(); });
    if (known) {
        printDiagnostic("Macro already exists in the collection!");
        return;
    }
    // Taken before the push below moves the pointer out of step, which is null from then on.
    const Uuid id = step->id();
    Steps grown = steps;
    grown.push_back(std::move(step));
    set_collection(std::move(grown));
    std::vector<CustomUUID> ids = idsInOrderCollection();
    ids.push_back(CustomUUID{id});
    setIdsInOrderCollection(std::move(ids));
}

void MultiTapHoldCollection::remove(const Uuid& id) {
    Steps steps = _collection();
    const auto found = std::find_if(steps.begin(), steps.end(), [&](const auto& step) { return step->id() == id; });
    if (found == steps.end()) {
        printDiagnostic("Macro with specified ID not found!");
        return;
    }
    steps.erase(found);
    set_collection(std::move(steps));
    std::vector<CustomUUID> ids = idsInOrderCollection();
    // Erases every matching entry, whereas only the first matching step went above: ids A, B, A
    // become just B when A is removed.
    std::erase(ids, CustomUUID{id});
    setIdsInOrderCollection(std::move(ids));
}

Json MultiTapHoldCollection::toJson(JsonForm form) const {
    return list_.toJson([form](const ToDetail_multi& step) { return step.toJson(form); });
}

std::uint64_t MultiTapHoldCollection::lastWriteInTree() const {
    // Starting from this object's own write covers an empty list; own 7 with steps at 4 and 9
    // gives 9.
    std::uint64_t latest = lastWrite();
    for (const auto& step : list_.elements()) latest = std::max(latest, step->lastWriteInTree());
    return latest;
}

std::shared_ptr<MultiTapHoldCollection> MultiTapHoldCollection::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "MultiTapHoldCollection");
    auto collection = std::make_shared<MultiTapHoldCollection>();
    collection->list_.readJson(value, path, /*required=*/true, [](const Json& step, const CodingPath& at) {
        return ToDetail_multi::fromJson(step, at);
    });
    return collection;
}

} // namespace kq
