#include "keycodes/MemberEnum.h"

namespace kq::detail {

NameIndex::NameIndex(std::span<const std::string_view> names) : names_(names) {
    // Short lists are scanned; a hash index only pays off for the long ones.
    if (names.size() > 12)
        for (std::size_t i = 0; i < names.size(); ++i) index_.emplace(names[i], i);
}

std::optional<std::size_t> NameIndex::find(std::string_view text) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == text) return i;
        return std::nullopt;
    }
    auto found = index_.find(text);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

} // namespace kq::detail
