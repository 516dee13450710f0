/*
 * Tests how dragged keys, macros and ids travel through QMimeData. Most cases either encode with
 * makeMimeData and read the result back, or put hand-written bytes under one of the mime types and
 * check what decodeDrag or decodeUuid makes of them. The helpers in the unnamed namespace build
 * the inputs, and roundTrip runs once per row of roundTrip_data. One case also hands a decoded
 * payload to the drop functions, to check that it leaves a target unchanged.
 */
#include "platform/DragPayload.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

#include "model/actions/CustomizeKey.h"
#include "model/actions/Drop.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"

using namespace kq;

// QFETCH and addColumn pass values through Qt's meta-type system, so DragClass must be declared to
// it. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(kq::DragClass)

namespace {

const QString kDrag = QString::fromLatin1(mime::kDragClass);
const QString kTo = QString::fromLatin1(mime::kCustomizeKeyTo);
const QString kFrom = QString::fromLatin1(mime::kCustomizeKeyFrom);
const QString kMacro = QString::fromLatin1(mime::kMacro);
const QString kUuid = QString::fromLatin1(mime::kUuid);

std::shared_ptr<CustomizeKey_to> keyQ() {
    return std::make_shared<CustomizeKey_to>(ToKeycode::LetterKeys::q, "Q", false);
}

// Fills both halves of a drawn key. roundTrip relies on this: its toDetail branch also
// dereferences fromDetail.
DragClass drawnKey() {
    auto target = std::make_shared<ToDetail>();
    target->applyTap(*keyQ());
    target->setIsTapHoldEnabled(true);
    return DragClass{.toDetail = target,
                     .fromDetail = std::make_shared<FromDetail>(FromKeycode::LetterKeys::a, KeycodeRegion::ANSI)};
}

// Stores the bytes exactly as given, bypassing makeMimeData, so a test can offer content the
// encoder would not write.
std::unique_ptr<QMimeData> mimeWith(const QString& type, const QByteArray& bytes) {
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

} // namespace

class DragPayloadTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a payload with the exact formats expected, in order: the general drag type
    // first, then the type of the single item. A drawn key has no single-item type, so its list
    // ends after the first entry.
    void roundTrip_data() {
        QTest::addColumn<DragClass>("drag");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("target palette cell") << DragClass{.customizeKey = keyQ()} << QStringList{kDrag, kTo};
        QTest::newRow("source palette cell")
            << DragClass{.customizeKey_from = std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::b, "B",
                                                                                  false, 1.5, KeyShape::enter_UK)}
            << QStringList{kDrag, kFrom};
        QTest::newRow("macro cell") << DragClass{.macro = storedMacros().find("か")} << QStringList{kDrag, kMacro};
        QTest::newRow("drawn key") << drawnKey() << QStringList{kDrag};
    }

    // What the drop side gets is new objects equal to the dragged ones; palette items and macros
    // keep their ids, a target and a source definition get new ones.
    void roundTrip() {
        QFETCH(DragClass, drag);
        QFETCH(QStringList, formats);
        std::unique_ptr<QMimeData> data(makeMimeData(drag));
        QCOMPARE(data->formats(), formats);
        QVERIFY(hasDragPayload(data.get()));

        const std::optional<DragClass> decoded = decodeDrag(data.get());
        // QVERIFY leaves the slot on failure, so the dereferences below never meet an empty
        // optional.
        QVERIFY(decoded);
        // For the drawn key this text must match although the ids checked further down must
        // differ, so equal text says nothing about those ids.
        QCOMPARE(decoded->toJson().dump(), drag.toJson().dump());
        // These five checks compare presence only. They catch a member that was lost or wrongly
        // filled in, and let the branches below dereference the decoded side.
        QCOMPARE(bool(decoded->customizeKey), bool(drag.customizeKey));
        QCOMPARE(bool(decoded->customizeKey_from), bool(drag.customizeKey_from));
        QCOMPARE(bool(decoded->macro), bool(drag.macro));
        QCOMPARE(bool(decoded->toDetail), bool(drag.toDetail));
        QCOMPARE(bool(decoded->fromDetail), bool(drag.fromDetail));
        if (drag.customizeKey) {
            // Comparing shared pointers compares addresses, so this proves a separate object; the
            // next line then compares identity by id.
            QVERIFY(decoded->customizeKey != drag.customizeKey);
            QCOMPARE(decoded->customizeKey->id, drag.customizeKey->id);
        }
        if (drag.customizeKey_from) {
            QVERIFY(decoded->customizeKey_from != drag.customizeKey_from);
            QCOMPARE(decoded->customizeKey_from->id, drag.customizeKey_from->id);
        }
        if (drag.macro) {
            QVERIFY(decoded->macro != drag.macro);
            QCOMPARE(decoded->macro->id(), drag.macro->id());
            // The single-item type holds the macro's own coding, as a configuration row reads it.
            const QByteArray macroBytes = data->data(kMacro);
            QCOMPARE(Macro::fromJson(Json::parse(macroBytes.toStdString()))->toJson().dump(),
                     drag.macro->toJson().dump());
        }
        if (drag.toDetail) {
            QVERIFY(decoded->toDetail != drag.toDetail);
            QVERIFY(decoded->toDetail->id() != drag.toDetail->id());
            // The tap half inside the target must be a new object too, or editing the dropped key
            // would change the dragged one.
            QVERIFY(decoded->toDetail->outputAndDisplay_tap() != drag.toDetail->outputAndDisplay_tap());
            QVERIFY(decoded->fromDetail->id() != drag.fromDetail->id());
        }
    }

    // Our own types only, and only content that decodes.
    void refused() {
        QVERIFY(!hasDragPayload(nullptr));
        QVERIFY(!decodeDrag(nullptr));

        // These bytes are a proper drag record, so the refusals below can only come from the type
        // names they are stored under.
        const QByteArray palettePayload = QByteArray::fromStdString(DragClass{.customizeKey = keyQ()}.toText());
        auto foreign = mimeWith(QStringLiteral("text/plain"), palettePayload);
        foreign->setData(QStringLiteral("application/json"), palettePayload);
        QVERIFY(!hasDragPayload(foreign.get()));
        QVERIFY(!decodeDrag(foreign.get()));

        // Covers empty input, JSON that is not an object, bytes that are not text, an incomplete
        // key and a record cut in half. The explicit length 11 counts 4 escaped bytes plus the 7
        // of "garbage"; without it the array would end at the zero byte, after 2.
        const QByteArray bad[] = {
            QByteArray(),
            QByteArray("null"),
            QByteArray("[1,2]"),
            QByteArray("\xff\xfe\x00\x01garbage", 11),
            QByteArray(R"({"customizeKey":{"id":"x"}})"),
            palettePayload.left(palettePayload.size() / 2),
        };
        for (const QByteArray& bytes : bad) {
            auto data = mimeWith(kDrag, bytes);
            QVERIFY(hasDragPayload(data.get())); // hovering is allowed; the drop is refused
            QVERIFY2(!decodeDrag(data.get()), bytes.constData());
        }

        // A broken record is refused even when an item of another type would decode.
        auto broken = mimeWith(kDrag, "{");
        broken->setData(kMacro, QByteArray::fromStdString(storedMacros().find("か")->toJson().dump()));
        QVERIFY(!decodeDrag(broken.get()));

        // With no general record present, decoding has only the macro type to go by, and a macro
        // without an id must fail there.
        auto badMacro = mimeWith(kMacro, R"({"name":"no id"})");
        QVERIFY(!decodeDrag(badMacro.get()));
    }

    // An empty record decodes, and no drop place takes it.
    void emptyRecordIsNoDrop() {
        auto data = mimeWith(kDrag, "{}");
        const auto decoded = decodeDrag(data.get());
        QVERIFY(decoded);
        QVERIFY(decoded->empty());
        auto target = std::make_shared<ToDetail>();
        // The lossless form is taken before the drops, so a drop that returns false but still
        // alters the target is caught.
        const Json before = target->toJson(JsonForm::lossless);
        QVERIFY(!dropOnRemapKey(*target, *decoded));
        QVERIFY(!dropOnTargetHalf(*target, TapOrHold::hold, *decoded));
        QCOMPARE(target->toJson(JsonForm::lossless), before);
    }

    // A lone item under its own type is read as a payload of that item.
    void loneItems() {
        // The bytes are the item's own JSON, not wrapped in a record with a "macro" member.
        auto macroOnly = mimeWith(kMacro, QByteArray::fromStdString(storedMacros().find("+=")->toJson().dump()));
        auto macro = decodeDrag(macroOnly.get());
        QVERIFY(macro && macro->macro && !macro->customizeKey);
        QCOMPARE(*macro->macro->dictionary_key(), std::string("+="));

        auto keyOnly = mimeWith(kTo, QByteArray::fromStdString(keyQ()->toJson().dump()));
        auto key = decodeDrag(keyOnly.get());
        QVERIFY(key && key->customizeKey && !key->macro);
        QCOMPARE(key->customizeKey->display, std::string("Q"));

        auto sourceOnly = mimeWith(
            kFrom,
            QByteArray::fromStdString(CustomizeKey_from(FromKeycode::LetterKeys::c, "C", false).toJson().dump()));
        auto source = decodeDrag(sourceOnly.get());
        QVERIFY(source && source->customizeKey_from);
    }

    // An id travels as a quoted JSON string under its own type, and decodeDrag must not take it
    // for a payload.
    void identifiers() {
        const Uuid id = Uuid::random();
        std::unique_ptr<QMimeData> data(makeMimeData(id));
        QCOMPARE(data->formats(), QStringList{kUuid});
        QCOMPARE(data->data(kUuid), QByteArray::fromStdString("\"" + id.text() + "\""));
        QCOMPARE(decodeUuid(data.get()), std::optional<Uuid>(id));
        QVERIFY(!decodeDrag(data.get()));

        // Empty input, a number, a string that is no id, and an object: being valid JSON, or even
        // a JSON string, is not enough.
        for (const char* bytes : {"", "42", "\"not-a-uuid\"", "{\"id\":1}"}) {
            auto bad = mimeWith(kUuid, bytes);
            QVERIFY2(!decodeUuid(bad.get()), bytes);
        }
        QVERIFY(!decodeUuid(nullptr));
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
QTEST_MAIN(DragPayloadTest)
#include "drag_payload_test.moc"
