/*
 * Numbers each stored key by its position in the table, carries that number as a binary subtype,
 * and resolves it when the decoding path's context is such a table.
 */
#include "model/document/PrebuiltKeys.h"

#include "model/document/KeyboardKey.h"

namespace kq {

Json PrebuiltKeys::add(std::shared_ptr<KeyboardKey> key) {
    keys_.push_back(std::move(key));
    // The first key gets 0, the third 2.
    return Json::binary({}, keys_.size() - 1);
}

std::shared_ptr<KeyboardKey> PrebuiltKeys::find(const Json& value, const CodingPath& path) {
    if (!value.is_binary()) return nullptr;
    const auto* current = dynamic_cast<const PrebuiltKeys*>(path.context());
    if (!current) return nullptr;
    const auto& marker = value.get_binary();
    if (!marker.has_subtype() || marker.subtype() >= current->keys_.size()) return nullptr;
    return current->keys_[static_cast<std::size_t>(marker.subtype())];
}

} // namespace kq
