/*
 * Builds a macro's step list and converts it to and from JSON; each step codes itself, while list_
 * looks after the order and the member names.
 */
#include "model/actions/ToDetail_macroCollection.h"

namespace kq {

std::shared_ptr<ToDetail_macroCollection> ToDetail_macroCollection::make(Steps steps) {
    auto list = std::make_shared<ToDetail_macroCollection>(Bare{});
    list->list_.storeInOrder(std::move(steps));
    return list;
}

Json ToDetail_macroCollection::toJson(JsonForm form) const {
    return list_.toJson([form](const ToDetail_macro& step) { return step.toJson(form); });
}

std::shared_ptr<ToDetail_macroCollection> ToDetail_macroCollection::fromJson(const Json& value,
                                                                             const CodingPath& path) {
    json_read::object(value, path, "ToDetail_macroCollection");
    auto list = std::make_shared<ToDetail_macroCollection>(Bare{});
    // The callback decodes each step at the path it is handed, so a failure can be traced to the
    // step it came from.
    list->list_.readJson(value, path, /*required=*/true,
                         [](const Json& step, const CodingPath& at) { return ToDetail_macro::fromJson(step, at); });
    return list;
}

} // namespace kq
