/*
 * Checks a grid of key targets, ten condition slots by nine layers: what it writes to JSON, what
 * it reads back, when it counts as customized or at its defaults, and which object announces a
 * change. The small functions at the top put one kind of change on a target, and the parameterized
 * cases and several plain tests draw on them. Writing goes from a changed target to JSON and back
 * into a new matrix, while the reading tests start from handwritten JSON.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "../NoticeRecorder.h"
#include "model/document/ToDetailForEachCondition.h"

using namespace kq;
using kq::test::NoticeRecorder;

namespace {

void customizeTap(ToDetail& t) {
    t.applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::q), "Q", false, Layer::layer0), WithModifier());
}
void customizeHold(ToDetail& t) {
    t.applyHold(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::w), "W", false, Layer::layer0), WithModifier());
}
// Touches neither half, so a target changed this way is written to the file although its row does
// not count as customized.
void userJSONOnly(ToDetail& t) {
    t.setIsUserCustomJSONEnabled(true);
    t.setUserJSONEContent(R"({"from":{"key_code":"a"}})");
}
void multiTapOnly(ToDetail& t) {
    t.setIsMultiTapHoldEnabled(true);
    t.multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
}
void hiddenUserJSON(ToDetail& t) { t.setUserJSONEContent("kept while off"); } // switch stays off

struct WriteCase {
    const char* name;
    SpecificCondition condition;
    Layer layer;
    std::function<void(ToDetail&)> change;
    bool written; // in the file form
};

// GoogleTest finds this overload through the argument's namespace and prints the name; without it
// a failing case would be shown as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class MatrixWriting : public testing::TestWithParam<WriteCase> {};

} // namespace

TEST(TargetMatrix, AllDefaultIsAnEmptyObject) {
    const auto matrix = ToDetailForEachCondition::makeDefault();
    EXPECT_EQ(matrix->toJson(), Json::object());
    EXPECT_EQ(matrix->toJson(JsonForm::lossless), Json::object());
    EXPECT_EQ(ToDetailForEachLayer::makeDefault()->toJson(), Json::object());
}

TEST_P(MatrixWriting, OneTargetGivesOneMemberAtEachLevel) {
    const auto& c = GetParam();
    const auto matrix = ToDetailForEachCondition::makeDefault();
    // A reference into the matrix, not a copy, so the change lands in the object that toJson
    // visits below.
    ToDetail& target = *matrix->condition(c.condition)->layer(c.layer);
    c.change(target);

    const Json written = matrix->toJson();
    if (!c.written) {
        EXPECT_EQ(written, Json::object());
    } else {
        const std::string slot(rawValue(c.condition)), layer(rawValue(c.layer));
        // For holdOnly this means one member condition3 holding one member layer2; the other 89
        // targets and nine rows leave no trace.
        ASSERT_EQ(written.size(), 1u) << written.dump();
        ASSERT_TRUE(written.contains(slot)) << written.dump();
        ASSERT_EQ(written[slot].size(), 1u);
        EXPECT_EQ(written[slot][layer], target.toJson());
    }

    // Whatever was written reads back; the lossless form also keeps what the file leaves out.
    for (JsonForm form : {JsonForm::file, JsonForm::lossless}) {
        const auto back = ToDetailForEachCondition::fromJson(Json::parse(matrix->toJson(form).dump()));
        const ToDetail& read = *back->condition(c.condition)->layer(c.layer);
        // Skips hiddenSettingOnly in the file form: that target was left out, so what comes back
        // is a default one without the hidden text.
        if (form == JsonForm::lossless || c.written) {
            EXPECT_EQ(read.toJson(form), target.toJson(form));
        }
        // Neither form carries the id, so equal JSON does not mean the same identity.
        EXPECT_NE(read.id(), target.id());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixWriting,
    testing::Values(WriteCase{"tap", SpecificCondition::condition0, Layer::layer0, customizeTap, true},
                    WriteCase{"holdOnly", SpecificCondition::condition3, Layer::layer2, customizeHold, true},
                    WriteCase{"layer8Only", SpecificCondition::condition9, Layer::layer8, customizeTap, true},
                    WriteCase{"userJSONOnly", SpecificCondition::condition1, Layer::layer4, userJSONOnly, true},
                    WriteCase{"multiTapOnly", SpecificCondition::condition5, Layer::layer1, multiTapOnly, true},
                    WriteCase{"hiddenSettingOnly", SpecificCondition::condition2, Layer::layer6, hiddenUserJSON,
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetMatrix, ReadingFillsEveryAbsentPlaceWithItsOwnTarget) {
    // Mixes the ways a place can be absent: null for a slot, null for a layer, or no member at
    // all. Names outside the grid (condition10, layer9, the capitalized Layer1 and Condition0) are
    // ignored, even when their value has a type that a real slot or layer would refuse.
    const Json input = Json::parse(R"({
        "condition4": null,
        "condition2": {"layer7": null, "layer9": {"isCustomized_tap": "ignored"}, "Layer1": 5},
        "condition10": 3, "Condition0": [],
        "condition6": {"layer3": {"isCustomized_hold": true}}
    })");
    const auto matrix = ToDetailForEachCondition::fromJson(input);
    // Addresses stand for identity here. The matrix keeps its objects alive, so no address is
    // reused, and one shared default target would leave the set below 10 + 10 × 9 = 100.
    std::set<const void*> objects;
    for (SpecificCondition c : allConditions()) {
        objects.insert(matrix->condition(c).get());
        for (Layer l : allLayers()) {
            const auto& target = matrix->condition(c)->layer(l);
            objects.insert(target.get());
            const bool customized = c == SpecificCondition::condition6 && l == Layer::layer3;
            EXPECT_EQ(target->isCustomized_hold(), customized);
            if (!customized) {
                EXPECT_TRUE(target->isAtDefaults());
            }
        }
    }
    EXPECT_EQ(objects.size(), 100u) << "ten rows and ninety targets, none shared";

    // A change in one place reaches no other.
    matrix->condition(SpecificCondition::condition0)->layer(Layer::layer0)->setIsTapHoldEnabled(true);
    EXPECT_FALSE(matrix->condition(SpecificCondition::condition0)->layer(Layer::layer1)->isTapHoldEnabled());
}

TEST(TargetMatrix, MalformedMembersFailTheWholeReading) {
    // Unlike null or absence, a value of the wrong type at slot or layer level, an unknown enum
    // text or a root array is not replaced by defaults.
    for (const char* text : {R"({"condition2": 1})", R"({"condition0": {"layer0": "x"}})",
                             R"({"condition0": {"layer5": {"tapHoldType": "Chord"}}})", R"([])"}) {
        EXPECT_THROW(ToDetailForEachCondition::fromJson(Json::parse(text)), DecodingError) << text;
    }
    try {
        ToDetailForEachCondition::fromJson(Json::parse(R"({"condition3": {"layer1": []}})"));
        FAIL();
    } catch (const DecodingError& e) {
        // The path runs from the root to the failing member, joined by dots, so it names the layer
        // and not just the slot.
        EXPECT_EQ(e.pathText(), "condition3.layer1");
    }
}

TEST(TargetMatrix, IsCustomizedLooksAtTheHalvesOnly) {
    const auto row = ToDetailForEachLayer::makeDefault();
    userJSONOnly(*row->layer(Layer::layer0));
    EXPECT_FALSE(row->isCustomized());
    customizeHold(*row->layer(Layer::layer8));
    EXPECT_TRUE(row->isCustomized());
}

TEST(TargetMatrix, IsAtDefaultsNoticesHiddenSettings) {
    ToDetail fresh;
    EXPECT_TRUE(fresh.isAtDefaults());
    std::vector<std::function<void(ToDetail&)>> changes = {
        hiddenUserJSON,
        multiTapOnly,
        customizeTap,
        [](ToDetail& t) { t.setTapHoldType(TapHoldType::duration); },
        [](ToDetail& t) { t.setMultiTapThreshold(400); },
        [](ToDetail& t) { t.withModifier_hold()->setIsWithShift(true); },
        [](ToDetail& t) { t.setMacro_id_tap("other"); },
        [](ToDetail& t) { t.setError(true); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ToDetail target;
        changes[i](target);
        EXPECT_FALSE(target.isAtDefaults()) << i;
        // Pairs reset with isAtDefaults: a setting that one of them knows and the other forgets
        // fails here, with its index in the list.
        target.reset();
        EXPECT_TRUE(target.isAtDefaults()) << i;
    }
}

TEST(TargetMatrix, SettersNotifyTheirSlot) {
    const auto matrix = ToDetailForEachCondition::makeDefault();
    const auto row = matrix->condition(SpecificCondition::condition3);
    NoticeRecorder notices;
    row->setLayer(Layer::layer5, std::make_shared<ToDetail>());
    matrix->setCondition(SpecificCondition::condition9, ToDetailForEachLayer::makeDefault());
    EXPECT_EQ(notices.fieldsOf(row.get()), (std::vector<std::string>{"layer5"}));
    EXPECT_EQ(notices.fieldsOf(matrix.get()), (std::vector<std::string>{"condition9"}));
    // Two writes and two notices in total: the matrix does not repeat a change made inside one of
    // its rows.
    EXPECT_EQ(notices.count(), 2u);
}
