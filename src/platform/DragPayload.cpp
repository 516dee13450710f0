#include "platform/DragPayload.h"

#include "model/ChangeHub.h"

#include <new>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "model/Diagnostics.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"

namespace kq {

namespace {

QByteArray bytes(const Json& value) { return QByteArray::fromStdString(value.dump()); }

std::string_view view(const QByteArray& data) { return {data.constData(), static_cast<std::size_t>(data.size())}; }

// Decodes the JSON under one type; nothing, with a diagnostic line, when it does not decode.
template <class Decode>
auto decodeFormat(const QMimeData& data, const char* type, Decode decode) -> std::optional<decltype(decode(Json()))> {
    const QByteArray raw = data.data(QString::fromLatin1(type));
    // The payload is read into new objects that nothing observes yet: no notice, nothing recorded.
    BuildScope building;
    try {
        return decode(parsePayloadText(view(raw)));
    } catch (const DecodingError& error) {
        printDiagnostic(std::string("Drop refused, unreadable ") + type + ": " + error.what());
        return std::nullopt;
    }
}

} // namespace

QStringList keyquiltMimeTypes() {
    return {QString::fromLatin1(mime::kDragClass), QString::fromLatin1(mime::kCustomizeKeyFrom),
            QString::fromLatin1(mime::kCustomizeKeyTo), QString::fromLatin1(mime::kMacro),
            QString::fromLatin1(mime::kUuid)};
}

QMimeData* makeMimeData(const DragClass& drag) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mime::kDragClass), bytes(drag.toJson()));
    const int members = (drag.customizeKey ? 1 : 0) + (drag.customizeKey_from ? 1 : 0) + (drag.macro ? 1 : 0) +
                        (drag.toDetail ? 1 : 0) + (drag.fromDetail ? 1 : 0);
    if (members == 1) {
        if (drag.customizeKey)
            data->setData(QString::fromLatin1(mime::kCustomizeKeyTo), bytes(drag.customizeKey->toJson()));
        else if (drag.customizeKey_from)
            data->setData(QString::fromLatin1(mime::kCustomizeKeyFrom), bytes(drag.customizeKey_from->toJson()));
        else if (drag.macro) data->setData(QString::fromLatin1(mime::kMacro), bytes(drag.macro->toJson()));
    }
    return data;
}

QMimeData* makeMimeData(const Uuid& id) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mime::kUuid), bytes(Json(id.text())));
    return data;
}

bool hasDragPayload(const QMimeData* data) {
    if (!data) return false;
    for (const char* type : {mime::kDragClass, mime::kCustomizeKeyTo, mime::kCustomizeKeyFrom, mime::kMacro})
        if (data->hasFormat(QString::fromLatin1(type))) return true;
    return false;
}

std::optional<DragClass> decodeDrag(const QMimeData* data) {
    if (!data) return std::nullopt;
    // The record wins; a broken record is refused rather than read some other way.
    if (data->hasFormat(QString::fromLatin1(mime::kDragClass)))
        return decodeFormat(*data, mime::kDragClass, [](const Json& value) { return DragClass::fromJson(value); });
    if (data->hasFormat(QString::fromLatin1(mime::kCustomizeKeyTo)))
        return decodeFormat(*data, mime::kCustomizeKeyTo, [](const Json& value) {
            return DragClass{.customizeKey = CustomizeKey_to::fromJson(value)};
        });
    if (data->hasFormat(QString::fromLatin1(mime::kCustomizeKeyFrom)))
        return decodeFormat(*data, mime::kCustomizeKeyFrom, [](const Json& value) {
            return DragClass{.customizeKey_from = CustomizeKey_from::fromJson(value)};
        });
    if (data->hasFormat(QString::fromLatin1(mime::kMacro)))
        return decodeFormat(*data, mime::kMacro,
                            [](const Json& value) { return DragClass{.macro = Macro::fromJson(value)}; });
    return std::nullopt;
}

std::optional<Uuid> decodeUuid(const QMimeData* data) {
    if (!data || !data->hasFormat(QString::fromLatin1(mime::kUuid))) return std::nullopt;
    return decodeFormat(*data, mime::kUuid, [](const Json& value) { return json_read::uuid(value, {}); });
}

namespace {

std::size_t decodeCount = 0;

// The decoded payload of the drag in progress. Enter and move events come many times a second, and
// a payload of megabytes (from another program, say) can take seconds to decode, so it is decoded
// on its first use and kept for the rest of the drag. The data's address names the drag: it is
// let go when that data is destroyed, and when the drag leaves a window or ends there, since the
// window system may hand the next drag the same data object.
class DragPayloadCache : public QObject {
public:
    static DragPayloadCache& instance() {
        static QPointer<DragPayloadCache> cache;
        if (!cache) {
            cache = new DragPayloadCache(QCoreApplication::instance());
            if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(cache);
        }
        return *cache;
    }

    const std::optional<DragClass>& payload(const QMimeData* data) {
        if (!held_ || data != source_) {
            clear();
            decoded_ = decode(data);
            source_ = data;
            held_ = true;
            if (data) watch_ = connect(data, &QObject::destroyed, this, &DragPayloadCache::clear);
        }
        return decoded_;
    }

    // The payload for a drop: the held one when it is this drag's, else decoded now. Nothing is
    // held afterwards.
    std::optional<DragClass> take(const QMimeData* data) {
        std::optional<DragClass> taken = held_ && data == source_ ? std::move(decoded_) : decode(data);
        clear();
        return taken;
    }

    void clear() {
        disconnect(watch_);
        held_ = false;
        source_ = nullptr;
        decoded_.reset();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window's own drag events: the drag has left it, or ended over it. The drop is
        // delivered after this, so the payload is let go once it has been.
        if (held_ && watched->isWindowType()) {
            if (event->type() == QEvent::DragLeave) clear();
            else if (event->type() == QEvent::Drop) QTimer::singleShot(0, this, &DragPayloadCache::clear);
        }
        return false;
    }

private:
    using QObject::QObject;

    // The one call of the decoder.
    static std::optional<DragClass> decode(const QMimeData* data) {
        ++decodeCount;
        try {
            return decodeDrag(data);
        } catch (const std::bad_alloc&) {
            printDiagnostic("Drop refused: there is not enough memory to read the dragged data.");
            return std::nullopt;
        } catch (const std::exception& error) {
            printDiagnostic(std::string("Drop refused: ") + error.what());
            return std::nullopt;
        }
    }

    bool held_ = false;
    const QMimeData* source_ = nullptr;
    std::optional<DragClass> decoded_;
    QMetaObject::Connection watch_;
};

void acceptCopyIf(QDropEvent* event, bool accept) {
    if (accept) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

void acceptDragIfUsed(QDropEvent* event, const std::function<bool(const DragClass&)>& uses) {
    if (!hasDragPayload(event->mimeData())) return acceptCopyIf(event, false);
    const std::optional<DragClass>& payload = DragPayloadCache::instance().payload(event->mimeData());
    acceptCopyIf(event, payload && uses(*payload));
}

void acceptDropIfApplied(QDropEvent* event, const std::function<bool(const DragClass&)>& apply) {
    const auto payload = DragPayloadCache::instance().take(event->mimeData());
    acceptCopyIf(event, payload && apply(*payload));
}

std::size_t dragDecodeCount() { return decodeCount; }

} // namespace kq
