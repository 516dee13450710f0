#pragma once

// The ordered steps of a target's multi-tap action.

#include <memory>
#include <vector>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/OrderedList.h"
#include "model/actions/ToDetail_multi.h"

namespace kq {

class MultiTapHoldCollection : public ModelObject {
public:
    using Steps = std::vector<std::shared_ptr<ToDetail_multi>>;

    MultiTapHoldCollection() = default;

    // The relationship (stored order, "_collection") and the order list ("idsInOrderCollection").
    static constexpr Field _collectionField{"_collection"};
    static constexpr Field idsInOrderCollectionField{"idsInOrderCollection"};
    const Steps& _collection() const noexcept { return list_.elements(); }
    void set_collection(Steps steps) { list_.setElements(std::move(steps)); }
    const std::vector<CustomUUID>& idsInOrderCollection() const noexcept { return list_.ids(); }
    // Neither a step nor an id, as a new collection.
    bool isEmpty() const noexcept { return list_.elements().empty() && list_.ids().empty(); }
    void setIdsInOrderCollection(std::vector<CustomUUID> ids) { list_.setIds(std::move(ids)); }

    // The ordered view, and the ordered setter (order list first, then the relationship).
    Steps collection() const { return list_.ordered(); }
    void setCollection(Steps steps) { list_.setOrdered(std::move(steps)); }

    // Appends a step (relationship, then order list). A step whose id is already in the
    // relationship is refused with "Macro already exists in the collection!" in the log.
    void add(std::shared_ptr<ToDetail_multi> step);
    // Removes the first step with `id` and every order entry naming it; an unknown id is refused
    // with "Macro with specified ID not found!". The step is unlinked, not destroyed.
    void remove(const Uuid& id);

    // {"_collection": [steps in stored order], "idsInOrderCollection": [...]}; both required.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes. Whatever
    // toJson writes must be reached here too, or a cached coding would miss a change.
    std::uint64_t lastWriteInTree() const;
    static std::shared_ptr<MultiTapHoldCollection> fromJson(const Json& value, const CodingPath& path = {});

private:
    OrderedList<MultiTapHoldCollection, ToDetail_multi> list_{*this, {_collectionField, idsInOrderCollectionField}};
};

} // namespace kq
