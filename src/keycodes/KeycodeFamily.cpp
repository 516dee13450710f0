/*
 * Translates between stored JSON, raw names and a pair of indexes, category then member. The
 * constructor prepares the lookups that decoding and name search use, while encoding reads the
 * category list directly. All the vectors follow the order of that list, so one category index
 * fits each of them.
 */
#include "keycodes/KeycodeFamily.h"

namespace kq {

// Names and categories are kept as views, so the storage behind them must outlive the table.
KeycodeFamilyTable::KeycodeFamilyTable(std::string_view typeName, std::span<const KeycodeCategoryInfo> categories)
    : typeName_(typeName), categories_(categories) {
    categoryKeys_.reserve(categories.size());
    members_.reserve(categories.size());
    for (const auto& c : categories) {
        categoryKeys_.push_back(c.storedKey);
        members_.emplace_back(c.rawValues);
    }
}

std::optional<std::size_t> KeycodeFamilyTable::memberIndex(std::size_t category, std::string_view raw) const {
    if (category >= members_.size()) return std::nullopt;
    return members_[category].find(raw);
}

std::size_t KeycodeFamilyTable::keyCount() const {
    std::size_t n = 0;
    for (const auto& c : categories_) n += c.rawValues.size();
    return n;
}

// Neither index is checked here; both must be in range for the category list.
Json KeycodeFamilyTable::encode(std::size_t category, std::size_t member) const {
    const auto& c = categories_[category];
    Json inner = Json::object();
    inner["_0"] = std::string(c.rawValues[member]);
    return json_write::keyedCase(c.storedKey, std::move(inner));
}

std::pair<std::size_t, std::size_t> KeycodeFamilyTable::decode(const Json& value, const CodingPath& path) const {
    const auto found = json_read::keyedCase(value, categoryKeys_, path, typeName_);
    const auto inner = path / categoryKeys_[found.index];
    const Json& payload = json_read::object(*found.value, inner, typeName_);
    const auto memberPath = inner / "_0";
    const std::string raw = json_read::string(json_read::member(payload, "_0", inner), memberPath);
    auto member = members_[found.index].find(raw);
    // The category key has matched by now, but the member name may still be unknown; the error
    // then carries the path down to "_0".
    if (!member)
        throwDecoding(DecodingError::Kind::dataCorrupted, memberPath,
                      "Cannot initialize " + std::string(categories_[found.index].storedKey) +
                          " member from invalid String value " + raw,
                      std::string(typeName_));
    return {found.index, *member};
}

} // namespace kq
