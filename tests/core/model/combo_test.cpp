/*
 * Checks combos at three levels: the JSON of a single combo, the ordered ComboArray, and the
 * matrix that holds one such list per condition and layer. Most tests write a value to JSON, read
 * it back and compare, so what is left out, defaulted or refused is pinned down along with what is
 * kept. The lists keep their elements apart from the ids that give the order, and only listed
 * elements show.
 */
#include <gtest/gtest.h>

#include <set>

#include "NoticeRecorder.h"
#include "model/EnumCoding.h"
#include "model/actions/ComboCollection.h"
#include "JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using Kind = DecodingError::Kind;
using Combos = ComboArray::Combos;

namespace {

// Each combo gets a target of its own, so filling one cannot change another.
std::shared_ptr<Combo> newCombo() { return std::make_shared<Combo>(std::make_shared<ToDetail>()); }

// Returns how reading failed. If the text is accepted, the failure is already added before the
// return, so the returned kind is a mere filler and cannot let a case pass.
Kind comboFailure(const std::string& json) {
    try {
        Combo::fromJson(Json::parse(json));
    } catch (const DecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "read " << json;
    return Kind::dataCorrupted;
}

} // namespace

TEST(Combo, NewComboWritesOnlyIdAndTarget) {
    auto combo = newCombo();
    EXPECT_TRUE(combo->simultaneouses().empty());
    EXPECT_EQ(combo->comboThreshold(), 50.0);
    EXPECT_EQ(combo->key_down_order(), OrderType::insensitive);
    EXPECT_EQ(combo->key_up_order(), OrderType::insensitive);
    EXPECT_FALSE(combo->isThresholdEnabled() || combo->indicator() || combo->detect_key_down_uninterruptedly() ||
                 combo->key_up_when_all_keys_up());
    EXPECT_EQ(combo->array(), nullptr);
    // Members still at their defaults are left out, among them the threshold of 50 and the empty
    // key list.
    EXPECT_EQ(keysOf(combo->toJson()), (std::vector<std::string>{"id", "toDetail"}));
    // The target is written even when empty, because a combo without "toDetail" is refused on
    // reading.
    EXPECT_EQ(combo->toJson().at("toDetail"), Json::object());
}

TEST(Combo, FullComboWritesEveryMemberAndReadsBack) {
    auto combo = newCombo();
    const Uuid k1 = Uuid::random(), k2 = Uuid::random();
    combo->setSimultaneouses({CustomUUID{k1}, CustomUUID{k2}});
    combo->setIsThresholdEnabled(true);
    combo->setComboThreshold(120);
    combo->setKey_down_order(OrderType::strict);
    combo->setKey_up_order(OrderType::strict_inverse);
    combo->setDetect_key_down_uninterruptedly(true);
    combo->setKey_up_when_all_keys_up(true);
    // Set on purpose although it is not stored: it is missing from the keys below, and the combo
    // read back has it off.
    combo->setIndicator(true);
    combo->toDetail()->applyTap(OutputAndDisplay(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0), WithModifier());

    const Json json = combo->toJson();
    // The order of the keys is checked too, not just their presence.
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"id", "simultaneouses", "isThresholdEnabled", "comboThreshold",
                                                      "toDetail", "detect_key_down_uninterruptedly", "key_down_order",
                                                      "key_up_order", "key_up_when_all_keys_up"}));
    EXPECT_EQ(json.at("key_down_order"), "strict");
    EXPECT_EQ(json.at("key_up_order"), "strict_inverse");

    auto read = Combo::fromJson(json);
    EXPECT_EQ(read->id(), combo->id());
    EXPECT_EQ(read->simultaneouses(), combo->simultaneouses());
    EXPECT_TRUE(read->isThresholdEnabled());
    EXPECT_EQ(read->comboThreshold(), 120.0);
    EXPECT_EQ(read->key_down_order(), OrderType::strict);
    EXPECT_EQ(read->key_up_order(), OrderType::strict_inverse);
    EXPECT_TRUE(read->detect_key_down_uninterruptedly());
    EXPECT_TRUE(read->key_up_when_all_keys_up());
    EXPECT_EQ(read->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::q));
    // Reading builds a new target instead of sharing the one of the combo that was written.
    EXPECT_NE(read->toDetail(), combo->toDetail());
    EXPECT_FALSE(read->indicator());
    EXPECT_EQ(read->toJson(), json);
}

TEST(Combo, ThresholdIsWrittenOnlyWhenItDiffers) {
    // The comparison with 50 is exact: 49.999 counts as different and is written.
    struct Case {
        double threshold;
        bool written;
    } cases[] = {{50.0, false}, {50.5, true}, {49.999, true}, {10.0, true}, {500.0, true}};
    for (const auto& c : cases) {
        auto combo = newCombo();
        combo->setComboThreshold(c.threshold);
        const Json json = combo->toJson();
        EXPECT_EQ(json.contains("comboThreshold"), c.written) << c.threshold;
        // Holds for 50 as well, where the member is absent and reading fills in the same default.
        EXPECT_EQ(Combo::fromJson(json)->comboThreshold(), c.threshold);
    }
}

TEST(Combo, ReadingDefaultsAndRejections) {
    // Neither the unknown member nor "indicator" is an error. The latter is ignored, so it reads
    // as off in spite of the true.
    auto bare = Combo::fromJson(Json::parse(R"({"toDetail":{},"indicator":true,"unknown":[1]})"));
    EXPECT_NE(bare->id(), Uuid());
    // A combo without an id gets one from its place: the same at every reading, another elsewhere.
    EXPECT_EQ(bare->id(), Combo::fromJson(Json::parse(R"({"toDetail":{}})"))->id());
    const CodingPath layer = CodingPath() / "layer1";
    const CodingPath list = layer / "_collection";
    // The text is the same in both, so only the index in the path can make the ids differ.
    EXPECT_NE(Combo::fromJson(Json::parse(R"({"toDetail":{}})"), list / 0)->id(),
              Combo::fromJson(Json::parse(R"({"toDetail":{}})"), list / 1)->id());
    EXPECT_EQ(Combo::fromJson(Json::parse(R"({"toDetail":{}})"), list / 1)->id(),
              Combo::fromJson(Json::parse(R"({"toDetail":{}})"), list / 1)->id());
    EXPECT_FALSE(bare->indicator());
    EXPECT_EQ(bare->comboThreshold(), 50.0);
    EXPECT_TRUE(bare->simultaneouses().empty());

    // For these optional members null means the same as missing. The target is stricter: null
    // there is refused with valueNotFound.
    auto nulls = Combo::fromJson(Json::parse(
        R"({"toDetail":{},"id":null,"simultaneouses":null,"comboThreshold":null,"key_up_order":null,"key_down_order":null,"isThresholdEnabled":null})"));
    EXPECT_EQ(nulls->key_up_order(), OrderType::insensitive);
    EXPECT_EQ(nulls->comboThreshold(), 50.0);

    // Raw values must match exactly, so "Strict" and "strict " with its trailing space are
    // corrupted data. A value of the wrong JSON type, such as "50" for a number, is a type
    // mismatch instead.
    struct Case {
        const char* json;
        Kind kind;
    } cases[] = {
        {R"({})", Kind::keyNotFound},
        {R"({"toDetail":null})", Kind::valueNotFound},
        {R"({"toDetail":{},"key_down_order":"Strict"})", Kind::dataCorrupted},
        {R"({"toDetail":{},"key_up_order":"strict "})", Kind::dataCorrupted},
        {R"({"toDetail":{},"id":"1234"})", Kind::dataCorrupted},
        {R"({"toDetail":{},"comboThreshold":"50"})", Kind::typeMismatch},
        {R"({"toDetail":{},"simultaneouses":[{"id":"x"}]})", Kind::dataCorrupted},
        {R"({"toDetail":{},"simultaneouses":{}})", Kind::typeMismatch},
        {R"([])", Kind::typeMismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(comboFailure(c.json), c.kind) << c.json;
}

TEST(Combo, PlaceholderIsOneObject) {
    const auto& placeholder = Combo::placeholder();
    EXPECT_EQ(placeholder, Combo::placeholder());
    EXPECT_EQ(placeholder->array(), nullptr);
    // A copy read from JSON has the placeholder's id but is another object, so comparing ids and
    // comparing pointers give different answers.
    auto sameId = Combo::fromJson(placeholder->toJson());
    EXPECT_EQ(sameId->id(), placeholder->id());
    EXPECT_NE(sameId, placeholder);
}

TEST(OrderType, RawValues) {
    EXPECT_EQ(memberFromRawValue<OrderType>("strict_inverse"), OrderType::strict_inverse);
    EXPECT_FALSE(memberFromRawValue<OrderType>("strict "));
    EXPECT_FALSE(memberFromRawValue<OrderType>(""));
    // Fixes the order of the list as well as its members.
    EXPECT_EQ(allOrderTypes(), (std::array{OrderType::strict, OrderType::strict_inverse, OrderType::insensitive}));
}

// --- combo lists ------------------------------------------------------------------------------

TEST(ComboArray, OrderedSetterAndReading) {
    auto list = ComboArray::make();
    EXPECT_TRUE(list->array().empty());
    // An empty list still writes both arrays, while reading accepts them missing or null.
    EXPECT_EQ(list->toJson(), Json::parse(R"({"_collection":[],"idsInOrderCollection":[]})"));
    EXPECT_TRUE(ComboArray::fromJson(Json::object())->array().empty());
    EXPECT_TRUE(
        ComboArray::fromJson(Json::parse(R"({"_collection":null,"idsInOrderCollection":null})"))->array().empty());

    auto a = newCombo(), b = newCombo(), c = newCombo();
    // The lists's notices are picked out by object below, so any about the combos themselves do
    // not matter.
    test::NoticeRecorder notices;
    list->setArray({a, b, c});
    // The combo list writes its relationship first.
    EXPECT_EQ(notices.fieldsOf(list.get()), (std::vector<std::string>{"_array", "idsInOrderCollection"}));
    EXPECT_EQ(list->idsInOrderCollection(), idsOf(Combos{a, b, c}));
    list->setArray({c, a});
    EXPECT_EQ(list->array(), (Combos{c, a}));
    // Leaving b out of the new order also cuts its link to the list, while c stays linked.
    EXPECT_EQ(b->array(), nullptr);
    EXPECT_EQ(c->array(), list);

    auto read = ComboArray::fromJson(list->toJson());
    ASSERT_EQ(read->array().size(), 2u);
    EXPECT_EQ(read->array()[0]->id(), c->id());
    EXPECT_EQ(read->array()[1]->id(), a->id());
}

TEST(ComboArray, OrderListDecidesWhatShows) {
    auto a = newCombo(), b = newCombo();
    auto list = ComboArray::make({a, b});
    // Changes only the order, not the elements, so the two can disagree.
    list->setIdsInOrderCollection({CustomUUID{b->id()}, CustomUUID{Uuid::random()}, CustomUUID{b->id()}});
    EXPECT_EQ(list->array(), Combos{b}); // a unlisted, stale entry skipped, b once
    auto read = ComboArray::fromJson(list->toJson());
    ASSERT_EQ(read->array().size(), 1u);
    // The unlisted combo is hidden but not lost: both are still stored and survive the JSON.
    // Listing its id again brings it back, as the next check shows.
    EXPECT_EQ(read->_array().size(), 2u);
    EXPECT_EQ(orderedCombos(list->_array(), {CustomUUID{b->id()}, CustomUUID{a->id()}}), (Combos{b, a}));
}

// --- the matrix -------------------------------------------------------------------------------

TEST(ComboMatrix, NinetyDistinctLists) {
    ComboForEachCondition matrix;
    // A set of addresses: 10 conditions times 9 layers reach 90 only if no two cells share a list.
    std::set<const ComboArray*> lists;
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            EXPECT_TRUE(matrix.comboArray(condition, layer)->array().empty());
            lists.insert(matrix.comboArray(condition, layer).get());
        }
    EXPECT_EQ(lists.size(), 90u);

    auto combo = newCombo();
    matrix.comboArrayBinding(SpecificCondition::condition0, Layer::layer0).set({combo});
    int holding = 0;
    // Adds up all the lists, so a total of 1 means that the write reached one cell and no other.
    for (const ComboArray* list : lists) holding += static_cast<int>(list->array().size());
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(matrix.comboArray(SpecificCondition::condition0, Layer::layer0)->array(), Combos{combo});
}

TEST(ComboMatrix, BindingsReadAndWriteTheSameList) {
    ComboForEachCondition matrix;
    auto a = newCombo(), b = newCombo();
    // The binding is kept across two writes and has to show the latest. A second binding, the one
    // reached through the condition and the list itself must all agree with it.
    auto binding = matrix.comboArrayBinding(SpecificCondition::condition4, Layer::layer6);
    binding.set({a, b});
    binding.set({b, a});
    EXPECT_EQ(binding.get(), (Combos{b, a}));
    EXPECT_EQ(matrix.comboArrayBinding(SpecificCondition::condition4, Layer::layer6).get(), (Combos{b, a}));
    EXPECT_EQ(matrix.condition(SpecificCondition::condition4)->comboArrayBinding(Layer::layer6).get(), (Combos{b, a}));
    EXPECT_EQ(matrix.comboArray(SpecificCondition::condition4, Layer::layer6)->array(), (Combos{b, a}));
}

TEST(ComboMatrix, CodingPutsEveryListBack) {
    ComboForEachCondition matrix;
    // A combo with a distinct threshold in a spread of cells.
    for (int c = 0; c < kConditionCount; c += 3)
        for (int l = 0; l < kLayerCount; l += 4) {
            auto combo = newCombo();
            // The value names the cell: condition 3 and layer 4 give 34. Layers stay below 10, so
            // no two cells get the same number, and a list put back in the wrong place shows up.
            combo->setComboThreshold(c * 10 + l);
            matrix.comboArray(static_cast<SpecificCondition>(c), static_cast<Layer>(l))->setArray({combo});
        }
    const Json json = matrix.toJson();
    ASSERT_EQ(json.size(), 10u);
    EXPECT_EQ(keysOf(json).front(), "condition0");
    EXPECT_EQ(keysOf(json).back(), "condition9");
    // Layers without combos are written too, which reading depends on because a missing one is
    // refused.
    for (const auto& [name, layers] : json.items()) EXPECT_EQ(layers.size(), 9u) << name;

    auto read = ComboForEachCondition::fromJson(json);
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            const auto combos = read->comboArray(condition, layer)->array();
            const int c = static_cast<int>(condition), l = static_cast<int>(layer);
            // Picks the same cells as the filling loop: conditions 0, 3, 6, 9 with layers 0, 4, 8,
            // which makes twelve. The others have to come back empty.
            if (c % 3 == 0 && l % 4 == 0) {
                ASSERT_EQ(combos.size(), 1u);
                EXPECT_EQ(combos[0]->comboThreshold(), c * 10 + l);
            } else {
                EXPECT_TRUE(combos.empty());
            }
        }
    EXPECT_EQ(read->toJson(), json);
}

TEST(ComboMatrix, MissingMembersRejectTheMatrix) {
    // A matrix without combos still writes all its members, so each copy below lacks exactly the
    // one erased from it.
    const Json json = ComboForEachCondition().toJson();
    Json noCondition = json;
    noCondition.erase("condition5");
    Json noLayer = json;
    noLayer["condition2"].erase("layer7");
    for (const Json& broken : {noCondition, noLayer}) {
        try {
            ComboForEachCondition::fromJson(broken);
            // Reached only when the incomplete matrix was accepted.
            ADD_FAILURE();
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::keyNotFound);
        }
    }
    Json extra = json;
    extra["condition10"] = Json::object();
    // A number is no valid list, so this also shows that surplus members are passed over without
    // being read.
    extra["condition1"]["layer9"] = 1;
    EXPECT_NO_THROW(ComboForEachCondition::fromJson(extra));
}
