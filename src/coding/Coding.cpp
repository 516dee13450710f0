/*
 * Turns JSON values into checked C++ values and reports a failure as a DecodingError that says
 * where in the document it happened. The json_read functions test a value's type first and convert
 * after; their failures go through throwDecoding, which turns the linked CodingPath frames into
 * strings. Enumerations are read by matching text against a caller's list and returning the
 * position in it, so the order of that list matters to the caller. The json_write functions build
 * the single-key objects that the keyed-case readers accept.
 */
#include "coding/Coding.h"

#include <cmath>
#include <limits>

namespace kq {

std::vector<std::string> CodingPath::components() const {
    std::vector<std::string> out;
    // The walk runs from the innermost frame outwards, so the parts are gathered backwards and
    // reversed on return. It ends at a null parent, since a root is not linked, or at once when
    // this path is itself a root.
    for (const CodingPath* p = this; p && !p->isRoot_; p = p->parent_)
        out.push_back(p->isIndex_ ? "Index " + std::to_string(p->index_) : std::string(p->key_));
    return {out.rbegin(), out.rend()};
}

std::string CodingPath::text() const {
    std::vector<const CodingPath*> frames;
    for (const CodingPath* p = this; p && !p->isRoot_; p = p->parent_) frames.push_back(p);
    std::string out;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if ((*it)->isIndex_) {
            // Appended piecewise: "[" + to_string(...) trips a false -Wrestrict in GCC 12.
            out += '[';
            out += std::to_string((*it)->index_);
            out += ']';
        } else {
            // A dot goes only between a key and what stands before it, while an index attaches
            // directly: rows, 2, _0 gives rows[2]._0, and a leading key gets no dot.
            if (!out.empty()) out += '.';
            out += (*it)->key_;
        }
    }
    return out;
}

DecodingError::DecodingError(Kind kind, std::vector<std::string> path, std::string description, std::string typeName)
    : kind_(kind), path_(std::move(path)), description_(std::move(description)), typeName_(std::move(typeName)) {
    // The whole message is built here because what() is noexcept and hands out a pointer into
    // message_. A mismatch at key a for type T reads "typeMismatch (T) at a: ..." followed by the
    // description.
    message_ = std::string(kindName(kind_));
    if (!typeName_.empty()) message_ += " (" + typeName_ + ")";
    const std::string where = pathText();
    message_ += " at " + (where.empty() ? std::string("the top level") : where) + ": " + description_;
}

// Joins the stored components, so an index shows as "rows.Index 2" here, unlike the "rows[2]" of
// CodingPath::text().
std::string DecodingError::pathText() const {
    std::string out;
    for (const auto& c : path_) {
        if (!out.empty()) out += '.';
        out += c;
    }
    return out;
}

std::string_view DecodingError::kindName(Kind kind) {
    switch (kind) {
    case Kind::typeMismatch: return "typeMismatch";
    case Kind::keyNotFound: return "keyNotFound";
    case Kind::valueNotFound: return "valueNotFound";
    case Kind::dataCorrupted: return "dataCorrupted";
    }
    return "unknown";
}

void throwDecoding(DecodingError::Kind kind, const CodingPath& path, std::string description, std::string typeName) {
    // The path must become strings before the throw: its frames live on the stack that unwinding
    // destroys, and the error outlives them.
    throw DecodingError(kind, path.components(), std::move(description), std::move(typeName));
}

namespace json_read {

using Kind = DecodingError::Kind;

std::string_view typeDescription(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a Bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unknown value";
    }
}

// Does not return, as throwDecoding throws, so readers may convert the value right after the check
// that calls it.
static void mismatch(const Json& value, const CodingPath& path, std::string_view expected,
                     std::string_view typeName = {}) {
    throwDecoding(Kind::typeMismatch, path,
                  "Expected " + std::string(expected) + " but found " + std::string(typeDescription(value)) +
                      " instead.",
                  std::string(typeName));
}

const Json& object(const Json& value, const CodingPath& path, std::string_view typeName) {
    if (!value.is_object()) mismatch(value, path, "an object", typeName);
    return value;
}

const Json& array(const Json& value, const CodingPath& path, std::string_view typeName) {
    if (!value.is_array()) mismatch(value, path, "an array", typeName);
    return value;
}

const Json& member(const Json& obj, std::string_view key, const CodingPath& path) {
    // Checked first because find() on a value that is no object just finds nothing, which would be
    // reported as a missing key instead of a type mismatch.
    object(obj, path);
    auto it = obj.find(key);
    if (it == obj.end())
        throwDecoding(Kind::keyNotFound, path / key, "No value associated with key \"" + std::string(key) + "\".");
    if (it->is_null())
        throwDecoding(Kind::valueNotFound, path / key,
                      "Expected a value for key \"" + std::string(key) + "\" but found null instead.");
    return *it;
}

const Json* optionalMember(const Json& obj, std::string_view key) {
    // A value that is no object counts as having no members, without an error; a caller that must
    // reject it has to call object() itself.
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string string(const Json& value, const CodingPath& path) {
    if (!value.is_string()) mismatch(value, path, "a string");
    return value.get_ref<const std::string&>();
}

bool boolean(const Json& value, const CodingPath& path) {
    if (!value.is_boolean()) mismatch(value, path, "a Bool");
    return value.get<bool>();
}

double number(const Json& value, const CodingPath& path) {
    if (!value.is_number()) mismatch(value, path, "a number");
    // Whole numbers beyond 2^53 may be rounded here, as a double cannot hold them all exactly.
    return value.get<double>();
}

std::int64_t integer(const Json& value, const CodingPath& path) {
    // is_number_integer() is also true for unsigned values, so these are excluded here and
    // range-checked below. Parsed text gives -5 as signed but 5 as unsigned.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // 9223372036854775807 still passes, while one more would turn negative in the cast and is
        // refused.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throwDecoding(Kind::dataCorrupted, path, "Number " + std::to_string(u) + " does not fit.");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        // 1e3 or 3.0 is accepted as 1000 or 3, while 2.5 is refused. The range test must come
        // before the cast, which is undefined for a double outside the int64 range; the lower
        // bound is included because -2^63 is itself a valid int64.
        const double d = value.get<double>();
        // 2^63 is the first double past the int64 range.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
        throwDecoding(Kind::dataCorrupted, path, "Parsed JSON number does not fit in a whole number.");
    }
    mismatch(value, path, "a whole number");
    return 0; // not reached
}

std::size_t rawValueCase(const Json& value, std::span<const std::string_view> rawValues, const CodingPath& path,
                         std::string_view typeName) {
    if (!value.is_string()) mismatch(value, path, "a string", typeName);
    const auto& text = value.get_ref<const std::string&>();
    // The comparison is exact, including letter case, and the first equal entry wins.
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == text) return i;
    throwDecoding(Kind::dataCorrupted, path,
                  "Cannot initialize " + std::string(typeName) + " from invalid String value " + text,
                  std::string(typeName));
}

KeyedCase keyedCase(const Json& value, std::span<const std::string_view> caseNames, const CodingPath& path,
                    std::string_view typeName) {
    object(value, path, typeName);
    KeyedCase found{0, nullptr};
    int count = 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
        for (std::size_t i = 0; i < caseNames.size(); ++i) {
            if (caseNames[i] == it.key()) {
                // Only the first match is stored, but later ones still count, so with the names
                // tap and hold, {"tap":{},"x":1} gives position 0 and {"tap":{},"hold":{}} fails
                // with a count of 2. The pointer refers into the document, which must outlive the
                // result.
                if (++count == 1) found = {i, &it.value()};
                break;
            }
        }
    }
    // Past this check found.value is never null, which keyedUnitCase relies on when it
    // dereferences it.
    if (count != 1) throwDecoding(Kind::typeMismatch, path, std::string(kInvalidNumberOfKeys), std::string(typeName));
    return found;
}

std::size_t keyedUnitCase(const Json& value, std::span<const std::string_view> caseNames, const CodingPath& path,
                          std::string_view typeName) {
    const KeyedCase found = keyedCase(value, caseNames, path, typeName);
    // The path is extended by the case name so that an error about the payload points at the
    // payload, not at the enclosing object.
    object(*found.value, path / caseNames[found.index], typeName);
    return found.index;
}

} // namespace json_read

namespace json_write {
// The payload is an explicit empty object because a default Json is null, which keyedUnitCase
// would refuse when reading it back.
Json keyedCase(std::string_view caseName) { return keyedCase(caseName, Json::object()); }
Json keyedCase(std::string_view caseName, Json payload) {
    Json out = Json::object();
    out[std::string(caseName)] = std::move(payload);
    return out;
}
} // namespace json_write

} // namespace kq
