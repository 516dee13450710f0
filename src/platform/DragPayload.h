#pragma once

// Drag payloads in the clipboard machinery: every drag of the editor carries a DragClass as
// compact JSON under Keyquilt's own MIME type. Drops read only these types and decode
// defensively: foreign data, text that is not JSON and payloads that do not decode give nothing,
// and the drop is refused. Decoding always builds new objects, so a dropped target, source
// definition or macro never aliases the dragged one.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <QStringList>

#include "model/Uuid.h"
#include "model/actions/DragClass.h"

class QDropEvent;
class QMimeData;

namespace kq {

namespace mime {
// The drag payload record (every drag source and drop target uses it).
inline constexpr char kDragClass[] = "application/x-keyquilt-drag";
// A single item, also offered beside the record when the payload is only that item.
inline constexpr char kCustomizeKeyFrom[] = "application/x-keyquilt-customize-key-from";
inline constexpr char kCustomizeKeyTo[] = "application/x-keyquilt-customize-key-to";
inline constexpr char kMacro[] = "application/x-keyquilt-macro";
// An identifier, as a JSON string.
inline constexpr char kUuid[] = "application/x-keyquilt-uuid";
} // namespace mime

// The five types above.
QStringList keyquiltMimeTypes();

// A new QMimeData for a drag (the caller owns it, usually by handing it to QDrag). The payload's
// objects are encoded now, as they are. A payload of exactly one palette item or one macro also
// carries that item under its own type, so a configuration row can take a dragged macro.
QMimeData* makeMimeData(const DragClass& drag);
QMimeData* makeMimeData(const Uuid& id);

// Whether the data offers one of the payload types: for accepting a drag while it hovers. The
// content is only read on the drop.
bool hasDragPayload(const QMimeData* data);

// The payload of a drop, decoded into new objects: the record when present, else a lone palette
// item or macro wrapped in a record. Nothing for null or foreign data, or a payload that does not
// decode (a diagnostic line says why).
std::optional<DragClass> decodeDrag(const QMimeData* data);
std::optional<Uuid> decodeUuid(const QMimeData* data);

// A drop target's drag enter and move: accepts the drag as a copy when it offers a payload that
// `uses` would take, else refuses it. The payload is decoded once per drag: the first event reads
// it, every later enter and move over any target reuses it, and the drop takes it. It is let go
// when the drag leaves a window of the application or ends (a drop, a cancel), or when its data
// is destroyed. Running out of memory while decoding refuses the drag.
void acceptDragIfUsed(QDropEvent* event, const std::function<bool(const DragClass&)>& uses);
// Its drop: accepts the drop as a copy when `apply` applied the decoded payload, else refuses it.
void acceptDropIfApplied(QDropEvent* event, const std::function<bool(const DragClass&)>& apply);

// How many times the two functions above have decoded a payload.
std::size_t dragDecodeCount();

} // namespace kq
