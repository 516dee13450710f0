#pragma once

// Strict JSON reading and writing shared by every coded type. Readers check the type of each
// value before converting it and report failures as one error type with the coding path.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "coding/JsonObjectMap.h"

namespace kq {

// nlohmann's JSON with members in insertion order (as ordered_json), over an object type whose
// members move rather than copy when an object grows.
using Json = nlohmann::basic_json<JsonObjectMap>;

// Which form an encoder writes. `file` is the sparse configuration-file form. `lossless` is the
// persistent store's: it writes every member whose value differs from a new object's, whatever
// the switches say (settings behind a switch that is off included), and the editor selection by
// identifier, so that the store gives back exactly what was stored. Like the file form it leaves
// out what a decoder fills in from a new object anyway, so it stays about as small. Decoders of
// the file form read the lossless form of the same class as well.
enum class JsonForm { file, lossless };

// What the reader of a whole document hands to every decoder below the root, beside the position:
// a decoder that needs it finds it through the path it is given (CodingPath::context), so no
// decoder reads state that a scope left on its thread.
class DecodingContext {
public:
    virtual ~DecodingContext() = default;
};

// The position of a value inside the document being read. Frames live on the reader's stack and
// point at their parent, so a path costs nothing until an error turns it into text.
class CodingPath {
public:
    CodingPath() = default;
    // A root whose every path below carries `context`.
    explicit CodingPath(const DecodingContext* context) : context_(context) {}

    CodingPath operator/(std::string_view key) const { return CodingPath(this, key); }
    CodingPath operator/(std::size_t index) const { return CodingPath(this, index); }

    // Components from the root, keys as written and indexes as "Index N".
    std::vector<std::string> components() const;
    // Dotted form, e.g. "keymap.main.rows[2]._0"; empty at the root.
    std::string text() const;

    // What the reader handed down with the root, if anything.
    const DecodingContext* context() const { return context_; }

private:
    // A root parent is not linked, so `CodingPath() / "key"` may be kept in a variable. Deeper
    // temporaries must not outlive their full expression.
    CodingPath(const CodingPath* parent, std::string_view key)
        : parent_(parent->isRoot_ ? nullptr : parent), context_(parent->context_), key_(key), isRoot_(false) {}
    CodingPath(const CodingPath* parent, std::size_t index)
        : parent_(parent->isRoot_ ? nullptr : parent), context_(parent->context_), index_(index), isIndex_(true),
          isRoot_(false) {}

    const CodingPath* parent_ = nullptr;
    const DecodingContext* context_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    bool isIndex_ = false;
    bool isRoot_ = true;
};

class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, std::vector<std::string> path, std::string description, std::string typeName = {});

    Kind kind() const { return kind_; }
    const std::vector<std::string>& path() const { return path_; }
    std::string pathText() const;
    const std::string& description() const { return description_; }
    // The type that was being read, where the reader names one.
    const std::string& typeName() const { return typeName_; }
    const char* what() const noexcept override { return message_.c_str(); }

    static std::string_view kindName(Kind kind);

private:
    Kind kind_;
    std::vector<std::string> path_;
    std::string description_;
    std::string typeName_;
    std::string message_;
};

[[noreturn]] void throwDecoding(DecodingError::Kind kind, const CodingPath& path, std::string description,
                                std::string typeName = {});

// Readers. Each takes the value and the path at which it stands.
namespace json_read {

std::string_view typeDescription(const Json& value);

const Json& object(const Json& value, const CodingPath& path, std::string_view typeName = {});
const Json& array(const Json& value, const CodingPath& path, std::string_view typeName = {});

// A required member: a missing key is keyNotFound, null is valueNotFound.
const Json& member(const Json& object, std::string_view key, const CodingPath& path);
// An optional member: missing or null gives nullptr.
const Json* optionalMember(const Json& object, std::string_view key);

std::string string(const Json& value, const CodingPath& path);
bool boolean(const Json& value, const CodingPath& path);
// Any JSON number, integer or not; booleans are not numbers.
double number(const Json& value, const CodingPath& path);
// A whole number that fits in 64 bits; a double is accepted only when it is integral and in range.
std::int64_t integer(const Json& value, const CodingPath& path);

// Shorthands for required members.
inline std::string stringMember(const Json& obj, std::string_view key, const CodingPath& path) {
    return string(member(obj, key, path), path / key);
}
inline bool boolMember(const Json& obj, std::string_view key, const CodingPath& path) {
    return boolean(member(obj, key, path), path / key);
}
inline double numberMember(const Json& obj, std::string_view key, const CodingPath& path) {
    return number(member(obj, key, path), path / key);
}
inline std::int64_t integerMember(const Json& obj, std::string_view key, const CodingPath& path) {
    return integer(member(obj, key, path), path / key);
}

// Shorthands for optional members: missing or null gives `fallback`; a present value must have the
// right type.
inline std::string stringMemberOr(const Json& obj, std::string_view key, const CodingPath& path,
                                  std::string_view fallback) {
    const Json* value = optionalMember(obj, key);
    return value ? string(*value, path / key) : std::string(fallback);
}
inline bool boolMemberOr(const Json& obj, std::string_view key, const CodingPath& path, bool fallback) {
    const Json* value = optionalMember(obj, key);
    return value ? boolean(*value, path / key) : fallback;
}
inline double numberMemberOr(const Json& obj, std::string_view key, const CodingPath& path, double fallback) {
    const Json* value = optionalMember(obj, key);
    return value ? number(*value, path / key) : fallback;
}

// The raw-value form of an enumeration: a string that must equal one of `rawValues` exactly.
// Returns its position. Another type is a type mismatch; an unknown text is data corrupted with
// "Cannot initialize <typeName> from invalid String value <text>".
std::size_t rawValueCase(const Json& value, std::span<const std::string_view> rawValues, const CodingPath& path,
                         std::string_view typeName);

// The keyed-case form of an enumeration: an object whose single recognised key is a case name.
// Keys that are no case name are ignored; none or several recognised keys is a type mismatch with
// the description "Invalid number of keys found, expected one.".
struct KeyedCase {
    std::size_t index; // position of the case name in the list
    const Json* value; // the value stored under it
};
KeyedCase keyedCase(const Json& value, std::span<const std::string_view> caseNames, const CodingPath& path,
                    std::string_view typeName);
// A keyed case without payload: as keyedCase, and the value under the case name must be an object
// (its members are not read). Returns the case's position.
std::size_t keyedUnitCase(const Json& value, std::span<const std::string_view> caseNames, const CodingPath& path,
                          std::string_view typeName);

} // namespace json_read

namespace json_write {
// {"<caseName>": {}} — a case without payload.
Json keyedCase(std::string_view caseName);
// {"<caseName>": payload}
Json keyedCase(std::string_view caseName, Json payload);
} // namespace json_write

inline constexpr std::string_view kInvalidNumberOfKeys = "Invalid number of keys found, expected one.";

} // namespace kq
