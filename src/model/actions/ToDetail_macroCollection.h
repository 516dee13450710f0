#pragma once

// The ordered steps of one macro.

#include <memory>
#include <vector>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/OrderedList.h"
#include "model/actions/ToDetail_macro.h"

namespace kq {

class ToDetail_macroCollection : public ModelObject {
    struct Bare {};

public:
    using Steps = std::vector<std::shared_ptr<ToDetail_macro>>;

    explicit ToDetail_macroCollection(Bare) {}
    // A list holding `steps` in the given order (stored without notice, so that building a macro
    // records nothing to undo).
    static std::shared_ptr<ToDetail_macroCollection> make(Steps steps = {});

    // The relationship (stored order, "_collection") and the order list ("idsInOrderCollection").
    static constexpr Field _collectionField{"_collection"};
    static constexpr Field idsInOrderCollectionField{"idsInOrderCollection"};
    const Steps& _collection() const noexcept { return list_.elements(); }
    void set_collection(Steps steps) { list_.setElements(std::move(steps)); }
    const std::vector<CustomUUID>& idsInOrderCollection() const noexcept { return list_.ids(); }
    void setIdsInOrderCollection(std::vector<CustomUUID> ids) { list_.setIds(std::move(ids)); }

    // The ordered view, and the ordered setter (order list first, then the relationship). Steps
    // left out of the new list are unlinked, not destroyed.
    Steps collection() const { return list_.ordered(); }
    void setCollection(Steps steps) { list_.setOrdered(std::move(steps)); }

    // {"_collection": [steps in stored order], "idsInOrderCollection": [...]}; both required on
    // reading, the order list kept as read.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<ToDetail_macroCollection> fromJson(const Json& value, const CodingPath& path = {});

private:
    OrderedList<ToDetail_macroCollection, ToDetail_macro> list_{*this, {_collectionField, idsInOrderCollectionField}};
};

} // namespace kq
