#pragma once

// One entry of an order list: the identifier of the object it stands for. It holds no reference
// to that object and may outlive it.

#include <functional>

#include "coding/Coding.h"
#include "model/Uuid.h"

namespace kq {

struct CustomUUID {
    Uuid id;

    friend bool operator==(const CustomUUID&, const CustomUUID&) = default;

    // {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}
    Json toJson() const;
    static CustomUUID fromJson(const Json& value, const CodingPath& path = {});
};

} // namespace kq

template <>
struct std::hash<kq::CustomUUID> {
    std::size_t operator()(const kq::CustomUUID& entry) const noexcept { return entry.id.hash(); }
};
