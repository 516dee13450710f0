/*
 * Codes an order-list entry as an object whose member "id" holds the identifier's text, and reads
 * it back.
 */
#include "model/document/CustomUUID.h"

namespace kq {

Json CustomUUID::toJson() const {
    Json out = Json::object();
    out["id"] = id.text();
    return out;
}

CustomUUID CustomUUID::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "CustomUUID");
    return CustomUUID{json_read::uuidMember(value, "id", path)};
}

} // namespace kq
