#pragma once

// The closed, ordered member enumerations of the key code catalogue. Each one is declared from
// an X-macro list of its members; a member's raw value is exactly its name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace kq {

template <class E>
struct MemberEnumTraits; // specialised by KQ_DEFINE_MEMBER_ENUM

template <class E>
concept MemberEnum = requires {
    MemberEnumTraits<E>::rawValues;
};

namespace detail {
// Exact, case-sensitive lookup of a text among a fixed list of names.
class NameIndex {
public:
    explicit NameIndex(std::span<const std::string_view> names);
    std::optional<std::size_t> find(std::string_view text) const;

private:
    std::span<const std::string_view> names_;
    std::unordered_map<std::string_view, std::size_t> index_;
};
} // namespace detail

template <MemberEnum E>
constexpr std::size_t memberCount() {
    return MemberEnumTraits<E>::rawValues.size();
}

template <MemberEnum E>
constexpr std::string_view rawValue(E member) {
    return MemberEnumTraits<E>::rawValues[static_cast<std::size_t>(member)];
}

template <MemberEnum E>
std::optional<E> memberFromRawValue(std::string_view text) {
    static const detail::NameIndex names(MemberEnumTraits<E>::rawValues);
    if (auto index = names.find(text)) return static_cast<E>(*index);
    return std::nullopt;
}

template <MemberEnum E>
constexpr std::array<E, memberCount<E>()> allMembers() {
    std::array<E, memberCount<E>()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
    return out;
}

} // namespace kq

#define KQ_MEMBER_ENUM_CASE(name) name,
#define KQ_MEMBER_ENUM_RAW(name) std::string_view(#name),

// Declares `enum class Type` with the listed members and its raw value table. Must be used in
// the namespace where Type lives; the traits specialisation is placed in namespace kq.
#define KQ_DEFINE_MEMBER_ENUM(Type, LIST) enum class Type : std::uint8_t { LIST(KQ_MEMBER_ENUM_CASE) };

#define KQ_DEFINE_MEMBER_TRAITS(QualifiedType, Name, LIST)                                                             \
    template <>                                                                                                        \
    struct MemberEnumTraits<QualifiedType> {                                                                           \
        static constexpr std::string_view name = Name;                                                                 \
        static constexpr std::array rawValues{LIST(KQ_MEMBER_ENUM_RAW)};                                               \
    };

namespace std {
template <kq::MemberEnum E>
struct hash<E> {
    size_t operator()(E member) const noexcept { return hash<string_view>{}(kq::rawValue(member)); }
};
} // namespace std
