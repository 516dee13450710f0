#pragma once

// The payload of every drag in the editor: exactly the dragged item, in one of five optional
// members. A palette cell or a macro cell sets one member; a key of the drawn keyboard sets both
// `toDetail` (its target for the current condition slot and layer) and `fromDetail` (its source
// definition), so one drag serves the remap and the device-edit tab alike.
//
// A payload crosses the drag machinery as JSON text and is decoded into new objects on the drop
// side, so dropped objects never alias the dragged ones. Copying a DragClass copies references.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "coding/Coding.h"

namespace kq {

class CustomizeKey_from;
class CustomizeKey_to;
class FromDetail;
class Macro;
class ToDetail;

// Build one with designated initialisers: DragClass{.macro = macro}.
struct DragClass {
    std::shared_ptr<CustomizeKey_to> customizeKey = {};
    std::shared_ptr<CustomizeKey_from> customizeKey_from = {};
    std::shared_ptr<Macro> macro = {};
    std::shared_ptr<ToDetail> toDetail = {};
    std::shared_ptr<FromDetail> fromDetail = {};

    bool empty() const { return !customizeKey && !customizeKey_from && !macro && !toDetail && !fromDetail; }

    // The present members, in the order "customizeKey", "customizeKey_from", "macro", "toDetail",
    // "fromDetail"; absent ones are left out, never written as null. A target goes in the lossless
    // form, so a copy takes its settings exactly, hidden ones too; it carries no id either way.
    Json toJson() const;
    // Each of the five members optional (missing or null gives absent), other keys ignored; a
    // member that is present but does not decode fails the whole payload. Throws DecodingError
    // only.
    static DragClass fromJson(const Json& value, const CodingPath& path = {});

    // The compact JSON text of the payload, and its defensive reading: text that is not JSON or
    // does not decode gives DecodingError (never another exception).
    std::string toText() const;
    static DragClass fromText(std::string_view text);
};

// Reads JSON text from outside (a drag payload): any parse failure, including invalid UTF-8 and
// text past `kMaxPayloadBytes`, becomes a DecodingError of kind dataCorrupted.
Json parsePayloadText(std::string_view text);
inline constexpr std::size_t kMaxPayloadBytes = 16u * 1024u * 1024u;

} // namespace kq
