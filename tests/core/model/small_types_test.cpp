/*
 * Checks how small enumerations are written to JSON and read back. Layers, conditions and tap-hold
 * types travel as plain raw-value strings, while a tab travels as an object whose one recognised
 * key names the case. Failures are told apart by kind: a string that names no case gives
 * dataCorrupted, and a wrong JSON type or a wrong object shape gives typeMismatch. The tests share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "model/EnumCoding.h"
#include "model/actions/TapHoldType.h"
#include "keycodes/Layer.h"
#include "model/document/SelectedTab.h"
#include "model/document/ConditionSlot.h"

using namespace kq;
using Kind = DecodingError::Kind;

namespace {
// Reads a value that must be refused, under the path "member", and hands back the kind of the
// error so callers can compare it. If the read succeeds, the failure is recorded here, and the
// returned keyNotFound is a kind no caller expects, so the caller's comparison fails as well.
template <class E>
Kind rawFailure(const Json& value) {
    try {
        rawValueFromJson<E>(value, CodingPath() / "member");
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.pathText(), "member");
        return e.kind();
    }
    ADD_FAILURE() << "read " << value.dump();
    return Kind::keyNotFound;
}
} // namespace

TEST(LayerAndCondition, CasesRawValuesAndLists) {
    const auto layers = allLayers();
    // An assertion that stops the test, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(layers.size(), 9u);
    EXPECT_EQ(layers.front(), Layer::layer0);
    EXPECT_EQ(layers.back(), Layer::layer8);
    for (Layer layer : layers) EXPECT_EQ(rawValueFromJson<Layer>(rawValueJson(layer)), layer);
    EXPECT_EQ(rawValueJson(Layer::layer0), Json("layer0"));
    EXPECT_EQ(rawValueFromJson<Layer>(Json("layer8")), Layer::layer8);
    EXPECT_EQ(memberFromRawValue<Layer>("layer3"), Layer::layer3);
    // Matching is case-sensitive, and this lookup reports a miss as nullopt instead of throwing.
    EXPECT_EQ(memberFromRawValue<Layer>("Layer3"), std::nullopt);

    const auto conditions = allConditions();
    ASSERT_EQ(conditions.size(), 10u);
    EXPECT_EQ(conditions.front(), SpecificCondition::condition0);
    EXPECT_EQ(conditions.back(), SpecificCondition::condition9);
    for (auto c : conditions) EXPECT_EQ(rawValueFromJson<SpecificCondition>(rawValueJson(c)), c);
    EXPECT_EQ(displayName(SpecificCondition::condition0), "Default");
    EXPECT_EQ(displayName(SpecificCondition::condition7), "Condition7");
}

TEST(LayerAndCondition, Colours) {
    EXPECT_EQ(layerColor(Layer::layer0), std::nullopt);
    EXPECT_EQ(layerColor(Layer::layer1), NamedColor::orange);
    EXPECT_EQ(layerColor(Layer::layer5), NamedColor::yellow);
    EXPECT_EQ(layerColor(Layer::layer8), NamedColor::indigo);
}

TEST(LayerAndCondition, OnlyExactRawValuesDecode) {
    for (const char* text : {"layer9", "Layer1", " layer1", "layer1 ", "", "Base"})
        EXPECT_EQ(rawFailure<Layer>(Json(text)), Kind::dataCorrupted) << text;
    // Display names are not raw values: "Default" is what condition0 shows, yet it does not
    // decode.
    for (const char* text : {"Condition1", "Default", "condition10", "condition"})
        EXPECT_EQ(rawFailure<SpecificCondition>(Json(text)), Kind::dataCorrupted) << text;
    for (const char* json : {"3", "true", "null", R"({"layer3":{}})", R"(["layer3"])"})
        EXPECT_EQ(rawFailure<Layer>(Json::parse(json)), Kind::typeMismatch) << json;
}

TEST(TapHoldTypeCoding, RawValues) {
    EXPECT_EQ(rawValueJson(TapHoldType::chord), Json("chord"));
    EXPECT_EQ(rawValueFromJson<TapHoldType>(Json("duration")), TapHoldType::duration);
    EXPECT_EQ(rawFailure<TapHoldType>(Json("Duration")), Kind::dataCorrupted);
    EXPECT_EQ(rawFailure<TapHoldType>(Json(1)), Kind::typeMismatch);
    EXPECT_EQ(allMembers<TapHoldType>().front(), TapHoldType::chord);
    EXPECT_EQ(allMembers<TapOrHold>().back(), TapOrHold::hold);
}

TEST(SelectedTabCoding, KeyedCaseForm) {
    const auto tabs = allSelectedTabs();
    EXPECT_EQ(tabs[0], SelectedTab::macro);
    EXPECT_EQ(tabs[3], SelectedTab::combo);
    EXPECT_EQ(keyedCaseJson(SelectedTab::remap).dump(), R"({"remap":{}})");
    for (auto tab : tabs) EXPECT_EQ(keyedCaseFromJson<SelectedTab>(keyedCaseJson(tab)), tab);

    // Only the presence of one known key counts: unknown keys beside it and members inside its
    // object are ignored.
    struct Good {
        const char* json;
        SelectedTab tab;
    } good[] = {
        {R"({"deviceEdit":{}})", SelectedTab::deviceEdit},
        {R"({"remap":{},"other":1})", SelectedTab::remap},
        {R"({"remap":{"x":[1]}})", SelectedTab::remap},
    };
    for (const auto& c : good) EXPECT_EQ(keyedCaseFromJson<SelectedTab>(Json::parse(c.json)), c.tab) << c.json;

    // The key count covers recognised names only, so {"Remap":{}} counts as zero keys and gets the
    // same message as two valid ones.
    struct Bad {
        const char* json;
        const char* description; // empty: any type mismatch
    } bad[] = {
        {R"({})", "Invalid number of keys found, expected one."},
        {R"({"remap":{},"combo":{}})", "Invalid number of keys found, expected one."},
        {R"({"Remap":{}})", "Invalid number of keys found, expected one."},
        {R"({"remap":true})", ""},
        {R"("remap")", ""},
    };
    for (const auto& c : bad) {
        try {
            keyedCaseFromJson<SelectedTab>(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::typeMismatch) << c.json;
            if (*c.description) {
                EXPECT_EQ(e.description(), c.description);
                EXPECT_EQ(e.typeName(), "SelectedTab");
            }
        }
    }
}
