/*
 * Checks the JSON text that a drag carries between its source and the place of the drop. One group
 * of checks fixes which members each kind of source writes, another sends payloads through toText
 * and fromText and compares the decoded objects with the dragged ones. The rest feeds handwritten
 * or altered text to the reader, to pin down what it accepts, which kind of error it raises and
 * how it shortens long texts. The helpers build the typical sources, and failureKind turns a
 * refused text into a value that can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"
#include "JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using Kind = DecodingError::Kind;

namespace {

// A cell of the target-key list palettes.
std::shared_ptr<CustomizeKey_to> paletteKeyQ() {
    return std::make_shared<CustomizeKey_to>(ToKeycode::LetterKeys::q, "Q", false);
}

// A key of the drawn keyboard: its target for the current slot and layer and its source.
DragClass drawnKey() {
    // Target and source are created anew on each call, so two calls give payloads with equal
    // content but different ids.
    auto target = std::make_shared<ToDetail>();
    target->applyTap(*paletteKeyQ());
    target->withModifier_tap()->setIsWithShift(true);
    auto source =
        std::make_shared<FromDetail>(FromKeycode::ModifierKeys::left_command, "command", true, KeycodeRegion::ANSI);
    return DragClass{.toDetail = target, .fromDetail = source};
}

// Reports a text that reads without error through ADD_FAILURE. The value returned after that only
// satisfies the signature; the test fails even if the caller happens to expect dataCorrupted.
Kind failureKind(std::string_view text) {
    try {
        DragClass::fromText(text);
    } catch (const DecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "read " << text;
    return Kind::dataCorrupted;
}

// The members of a complete palette item without the surrounding braces, so that a case can append
// further members before closing the object.
const std::string kItem =
    R"("id":"0F0E0D0C-0B0A-4908-8706-050403020100","isCustomized":true,"unitSize":1.5,)"
    R"("keyShape":"square","output":{"letter_keys":{"_0":"q"}},"display":"Q","isUsingSFSymbol":false)";

} // namespace

TEST(DragPayload, ShapesOfTheDragSources) {
    // Carries both optional members, a layer number and a help text, which the plain palette key
    // lacks; the two expected key lists differ by exactly these.
    auto layerKey = std::make_shared<CustomizeKey_to>(ToKeycode::LayerKeys::layer3, "L3", false, Layer::layer3);
    layerKey->helpText = "Momentary layer 3";
    auto sourceKey =
        std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::a, "A", false, 2.25, KeyShape::enter_JIS);
    auto macro = storedMacros().find("か");

    struct Case {
        const char* source;
        DragClass drag;
        std::vector<std::string> keys;
    } cases[] = {
        {"target palette cell", DragClass{.customizeKey = paletteKeyQ()}, {"customizeKey"}},
        {"source palette cell", DragClass{.customizeKey_from = sourceKey}, {"customizeKey_from"}},
        {"macro cell", DragClass{.macro = macro}, {"macro"}},
        {"drawn key", drawnKey(), {"toDetail", "fromDetail"}},
        {"nothing", DragClass{}, {}},
    };
    // Vectors compare element by element, so the order of the members counts as well as their
    // presence. Members that are not set are left out rather than written as null, which is why
    // the empty payload has no keys.
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.drag.toJson()), c.keys) << c.source;

    const std::vector<std::string> itemKeys = {"id",     "isCustomized", "unitSize",       "keyShape",
                                               "output", "display",      "isUsingSFSymbol"};
    EXPECT_EQ(keysOf(paletteKeyQ()->toJson()), itemKeys);
    EXPECT_EQ(keysOf(sourceKey->toJson()), itemKeys);
    std::vector<std::string> layerKeys = itemKeys;
    // The optional members come after the common ones, and the comparison of paletteKeyQ above
    // shows that they are missing when unset.
    layerKeys.insert(layerKeys.end(), {"layerKeyNumber", "helpText"});
    EXPECT_EQ(keysOf(layerKey->toJson()), layerKeys);
    EXPECT_EQ(layerKey->toJson()["layerKeyNumber"], "layer3");
    EXPECT_EQ(sourceKey->toJson()["keyShape"], "enter_JIS");
    EXPECT_EQ(sourceKey->toJson()["unitSize"], 2.25);

    // A drawn key's target and source go without their ids; the macro keeps its.
    const Json key = drawnKey().toJson();
    EXPECT_FALSE(key["toDetail"].contains("id"));
    EXPECT_FALSE(key["fromDetail"].contains("id"));
    // A macro is looked up by its identity after a drop, so its id has to travel with it, unlike
    // those of the target and the source definition.
    EXPECT_EQ(DragClass{.macro = macro}.toJson()["macro"]["id"], macro->id().text());
    EXPECT_EQ(DragClass{.macro = macro}.toJson()["macro"]["dictionary_key"], "か");
}

TEST(DragPayload, DecodingMakesNewObjects) {
    auto item = paletteKeyQ();
    auto sourceItem = std::make_shared<CustomizeKey_from>(FromKeycode::LetterKeys::a, "A", false);
    auto macro = storedMacros().find("+=");
    DragClass key = drawnKey();
    key.toDetail->setTo_if_held_down_threshold_milliseconds(150); // a setting behind a switch that is off

    const DragClass item2 = DragClass::fromText(DragClass{.customizeKey = item}.toText());
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run
    // when the member is missing.
    ASSERT_TRUE(item2.customizeKey);
    // A different object with the same id: decoding copies a palette item but keeps its identity.
    EXPECT_NE(item2.customizeKey, item);
    EXPECT_EQ(item2.customizeKey->id, item->id);
    EXPECT_EQ(item2.customizeKey->toJson(), item->toJson());
    EXPECT_FALSE(item2.customizeKey->helpText);
    EXPECT_FALSE(item2.customizeKey->layerKeyNumber);

    const DragClass source2 = DragClass::fromText(DragClass{.customizeKey_from = sourceItem}.toText());
    ASSERT_TRUE(source2.customizeKey_from);
    EXPECT_EQ(source2.customizeKey_from->id, sourceItem->id);
    EXPECT_EQ(source2.customizeKey_from->toJson(), sourceItem->toJson());

    const DragClass macro2 = DragClass::fromText(DragClass{.macro = macro}.toText());
    ASSERT_TRUE(macro2.macro);
    EXPECT_NE(macro2.macro, macro);
    EXPECT_EQ(macro2.macro->id(), macro->id());
    EXPECT_EQ(macro2.macro->dictionary_key(), macro->dictionary_key());
    EXPECT_EQ(macro2.macro->toJson(), macro->toJson());

    const DragClass key2 = DragClass::fromText(key.toText());
    ASSERT_TRUE(key2.toDetail && key2.fromDetail);
    EXPECT_FALSE(key2.customizeKey || key2.customizeKey_from || key2.macro);
    // The target gets a new id, in contrast to palette items and macros, and its output record is
    // a new object too. Changing the dropped copy therefore cannot reach the key that was dragged.
    EXPECT_NE(key2.toDetail->id(), key.toDetail->id());
    EXPECT_NE(key2.toDetail->outputAndDisplay_tap(), key.toDetail->outputAndDisplay_tap());
    // Compares the lossless form because the 150 ms threshold set above belongs to a switch that
    // is off; the file form might leave such a setting out and hide its loss.
    EXPECT_EQ(key2.toDetail->toJson(JsonForm::lossless), key.toDetail->toJson(JsonForm::lossless));
    EXPECT_NE(key2.fromDetail->id(), key.fromDetail->id());
    EXPECT_EQ(key2.fromDetail->toJson(), key.fromDetail->toJson());
}

TEST(DragPayload, ReadingOutsideText) {
    // Null and absent members both come out as null pointers, and unknown members are passed over
    // at the root and inside an item. An empty toDetail object still gives a target, whereas the
    // source definition is given an output and a display.
    struct Accepted {
        std::string text;
        std::vector<std::string> members; // which members come out present
    } accepted[] = {
        {"{}", {}},
        {R"({"customizeKey":null,"customizeKey_from":null,"macro":null,"toDetail":null,"fromDetail":null})", {}},
        {R"({"somethingElse":[1,2,3]})", {}},
        {"{\"customizeKey\":{" + kItem + "}}", {"customizeKey"}},
        {"{\"customizeKey\":{" + kItem + R"(,"layerKeyNumber":null,"helpText":null,"extra":1}})", {"customizeKey"}},
        {R"({"toDetail":{},"fromDetail":{"output":{"letter_keys":{"_0":"a"}},"display":"A"}})",
         {"toDetail", "fromDetail"}},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        const DragClass drag = DragClass::fromText(c.text);
        std::vector<std::string> present;
        if (drag.customizeKey) present.push_back("customizeKey");
        if (drag.customizeKey_from) present.push_back("customizeKey_from");
        if (drag.macro) present.push_back("macro");
        if (drag.toDetail) present.push_back("toDetail");
        if (drag.fromDetail) present.push_back("fromDetail");
        EXPECT_EQ(present, c.members);
    }

    // Separates two kinds of refusal. Valid JSON of the wrong type is a typeMismatch, while text
    // that does not parse, or a value of the right type with unusable content such as layer9, is
    // dataCorrupted. The garbage case passes its length, 5, explicitly, since a zero byte inside
    // would otherwise end the string after two bytes.
    struct Refused {
        std::string text;
        Kind kind;
    } refused[] = {
        {"null", Kind::typeMismatch},
        {"[]", Kind::typeMismatch},
        {"\"customizeKey\"", Kind::typeMismatch},
        {"", Kind::dataCorrupted},
        {"{\"customizeKey\":", Kind::dataCorrupted},             // cut off
        {std::string("\xff\xfe\x00{}", 5), Kind::dataCorrupted}, // garbage bytes
        {"{\"customizeKey\":{" + kItem + "}} trailing", Kind::dataCorrupted},
        {"{\"fromDetail\":{\"output\":{\"letter_keys\":{\"_0\":\"a\"}},\"display\":\"\xc3\x28\"}}",
         Kind::dataCorrupted}, // invalid UTF-8 in a string
        {R"({"customizeKey":5})", Kind::typeMismatch},
        {R"({"toDetail":{"isTapHoldEnabled":"yes"}})", Kind::typeMismatch},
        {R"({"macro":{"id":"not an id","name":"m","toDetailCollection":{"_collection":[],"idsInOrderCollection":[]}}})",
         Kind::dataCorrupted},
        // A palette item without its label.
        {R"({"customizeKey":{"id":"0F0E0D0C-0B0A-4908-8706-050403020100","isCustomized":true,"unitSize":1,)"
         R"("keyShape":"square","output":{"letter_keys":{"_0":"q"}},"isUsingSFSymbol":false}})",
         Kind::keyNotFound},
        // A good member does not save a bad one.
        {"{\"customizeKey\":{" + kItem + R"(},"fromDetail":{"display":"A"}})", Kind::keyNotFound},
        {"{\"customizeKey\":{" + kItem + R"(,"layerKeyNumber":"layer9"}})", Kind::dataCorrupted},
    };
    for (const auto& c : refused) EXPECT_EQ(failureKind(c.text), c.kind) << c.text;

    std::string badShape = "{\"customizeKey_from\":{" + kItem + "}}";
    // Both words have six letters and only the shape changes, so the item stays complete and
    // well-formed and the unknown shape alone causes the refusal.
    badShape.replace(badShape.find("square"), 6, "circle");
    EXPECT_EQ(failureKind(badShape), Kind::dataCorrupted);
    std::string hugeText(kMaxPayloadBytes + 1, ' ');
    EXPECT_EQ(failureKind(hugeText), Kind::dataCorrupted);
}

// A dropped legend or name is never longer than a configuration may hold: the payload's shown
// texts are shortened as it is read, whatever sent it.
TEST(DragPayload, ShownTextsAreShortenedToWhatAConfigurationHolds) {
    // Starts from a valid payload and overwrites single texts in the JSON, so the long values
    // reach the reader directly.
    Json payload = DragClass{.customizeKey = paletteKeyQ(), .toDetail = std::make_shared<ToDetail>()}.toJson();
    payload["customizeKey"]["display"] = std::string(5000, 'x');
    // Replaces the whole record by one with a display only; the reader has to cope with the
    // missing output as well as shorten the text.
    payload["toDetail"]["outputAndDisplay_tap"] = {{"display", std::string(1001, 't')}};
    payload["macro"] =
        std::make_shared<Macro>(std::string(1500, 'm'), std::nullopt, ToDetail_macroCollection::make())->toJson();
    const DragClass read = DragClass::fromText(payload.dump());
    // Too long a text is cut to exactly maxShownTextLength and the payload is still accepted, in
    // contrast to the malformed values above.
    EXPECT_EQ(read.customizeKey->display, std::string(maxShownTextLength, 'x'));
    EXPECT_EQ(read.toDetail->outputAndDisplay_tap()->display(), std::string(maxShownTextLength, 't'));
    EXPECT_EQ(read.macro->name(), std::string(maxShownTextLength, 'm'));
}
