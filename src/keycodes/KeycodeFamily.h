#pragma once

// What both key code families share: a key code is a category plus a member of that category's
// member enumeration, with one stored JSON form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"

namespace kq {

struct KeycodeCategoryInfo {
    std::string_view storedKey;                  // also the category's name
    std::span<const std::string_view> rawValues; // the members, in declaration order
};

// Runtime view of one family, built once: category keys and member lookups.
class KeycodeFamilyTable {
public:
    KeycodeFamilyTable(std::string_view typeName, std::span<const KeycodeCategoryInfo> categories);

    std::string_view typeName() const { return typeName_; }
    std::span<const KeycodeCategoryInfo> categories() const { return categories_; }
    std::optional<std::size_t> memberIndex(std::size_t category, std::string_view raw) const;
    std::size_t keyCount() const;

    // {"<category>": {"_0": "<raw value>"}}
    Json encode(std::size_t category, std::size_t member) const;
    // Reads the stored form; returns (category, member).
    std::pair<std::size_t, std::size_t> decode(const Json& value, const CodingPath& path) const;

private:
    std::string_view typeName_;
    std::span<const KeycodeCategoryInfo> categories_;
    std::vector<std::string_view> categoryKeys_;
    std::vector<detail::NameIndex> members_;
};

// The value shape of FromKeycode and ToKeycode. `Derived` supplies `Category`, `table()` and the
// constructors from each member enumeration.
template <class Derived, class CategoryEnum>
class KeycodeBase {
public:
    using Category = CategoryEnum;

    constexpr Category category() const { return category_; }
    constexpr std::size_t categoryIndex() const { return static_cast<std::size_t>(category_); }
    constexpr std::size_t memberIndex() const { return member_; }

    std::string_view rawValue() const { return Derived::table().categories()[categoryIndex()].rawValues[member_]; }
    std::string_view categoryKey() const { return Derived::table().categories()[categoryIndex()].storedKey; }

    // The member, when this key code belongs to the category that carries E.
    template <MemberEnum E>
    constexpr std::optional<E> member() const {
        if (category_ != Derived::categoryFor(E{})) return std::nullopt;
        return static_cast<E>(member_);
    }
    template <MemberEnum E>
    constexpr bool is(E value) const {
        return category_ == Derived::categoryFor(value) && member_ == static_cast<std::uint8_t>(value);
    }

    // A key code from a category and a raw value; no value when the text is not a member.
    static std::optional<Derived> make(Category category, std::string_view raw) {
        auto index = Derived::table().memberIndex(static_cast<std::size_t>(category), raw);
        if (!index) return std::nullopt;
        return Derived(category, static_cast<std::uint8_t>(*index));
    }

    Json toJson() const { return Derived::table().encode(categoryIndex(), member_); }
    static Derived fromJson(const Json& value, const CodingPath& path = {}) {
        auto [category, member] = Derived::table().decode(value, path);
        return Derived(static_cast<Category>(category), static_cast<std::uint8_t>(member));
    }

    std::size_t hash() const noexcept {
        const std::size_t h = std::hash<std::string_view>{}(rawValue());
        return h ^ (categoryIndex() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }

    friend constexpr bool operator==(const KeycodeBase&, const KeycodeBase&) = default;

protected:
    constexpr KeycodeBase(Category category, std::uint8_t member) : category_(category), member_(member) {}

private:
    Category category_;
    std::uint8_t member_;
};

} // namespace kq
