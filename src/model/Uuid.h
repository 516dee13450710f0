#pragma once

// A 128-bit identifier of model objects. New ones are random (version 4); the text form is the
// 36-character hyphenated form in upper case, and reading accepts either letter case but nothing
// else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "coding/Coding.h"

namespace kq {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil identifier (all zero); model objects never carry it unless a file gives it.
    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A new random version 4 identifier.
    static Uuid random();
    // The identifier of `name`: the same in every run, one of its own per name (a hash, version 8).
    static Uuid named(std::string_view name);
    // Strict reading of the text form: 8-4-4-4-12 hexadecimal digits, either case.
    static std::optional<Uuid> parse(std::string_view text);

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string text() const;

    const Bytes& bytes() const { return bytes_; }
    std::size_t hash() const noexcept;

    friend constexpr bool operator==(const Uuid&, const Uuid&) = default;
    friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

namespace json_read {
// A JSON string holding an identifier; another type is a type mismatch, a malformed text data
// corrupted.
Uuid uuid(const Json& value, const CodingPath& path);
inline Uuid uuidMember(const Json& obj, std::string_view key, const CodingPath& path) {
    return uuid(member(obj, key, path), path / key);
}
} // namespace json_read

inline Json toJson(const Uuid& id) { return id.text(); }

} // namespace kq

template <>
struct std::hash<kq::Uuid> {
    std::size_t operator()(const kq::Uuid& id) const noexcept { return id.hash(); }
};
