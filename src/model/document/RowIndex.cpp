/*
 * Codes a row index as a keyed case through the shared enum helpers.
 */
#include "model/document/RowIndex.h"

#include "model/EnumCoding.h"

namespace kq {

Json toJson(RowIndex row) { return keyedCaseJson(row); }

RowIndex rowIndexFromJson(const Json& value, const CodingPath& path) {
    return keyedCaseFromJson<RowIndex>(value, path);
}

} // namespace kq
