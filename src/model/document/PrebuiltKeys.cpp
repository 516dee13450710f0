#include "model/document/PrebuiltKeys.h"

#include "model/document/KeyboardKey.h"

namespace kq {

namespace {
thread_local PrebuiltKeys* current = nullptr;
}

PrebuiltKeys::PrebuiltKeys() : previous_(current) { current = this; }

PrebuiltKeys::~PrebuiltKeys() { current = previous_; }

Json PrebuiltKeys::add(std::shared_ptr<KeyboardKey> key) {
    keys_.push_back(std::move(key));
    return Json::binary({}, keys_.size() - 1);
}

std::shared_ptr<KeyboardKey> PrebuiltKeys::find(const Json& value) {
    if (!current || !value.is_binary()) return nullptr;
    const auto& marker = value.get_binary();
    if (!marker.has_subtype() || marker.subtype() >= current->keys_.size()) return nullptr;
    return current->keys_[static_cast<std::size_t>(marker.subtype())];
}

} // namespace kq
