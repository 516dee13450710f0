#include "model/document/RowIndex.h"

namespace kq {

Json toJson(RowIndex row) { return json_write::keyedCase(rawValue(row)); }

RowIndex rowIndexFromJson(const Json& value, const CodingPath& path) {
    const auto found = json_read::keyedCase(value, MemberEnumTraits<RowIndex>::rawValues, path, "RowIndex");
    const auto& names = MemberEnumTraits<RowIndex>::rawValues;
    json_read::object(*found.value, path / names[found.index]);
    return static_cast<RowIndex>(found.index);
}

} // namespace kq
