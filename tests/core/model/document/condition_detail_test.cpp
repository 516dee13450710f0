/*
 * Checks the ten condition slots of a configuration: their defaults, their JSON form and the
 * notices their setters send. Slots are shared objects, so a change made through a pointer taken
 * from the collection shows up when the collection is written. A read gives new slot objects with
 * equal content.
 */
#include <gtest/gtest.h>

#include <set>

#include "../NoticeRecorder.h"
#include "model/document/ConditionDetail.h"

using namespace kq;
using kq::test::NoticeRecorder;

TEST(ConditionDetail, DefaultSlots) {
    const ConditionDetailCollection collection;
    const auto& first = collection.conditionDetail(SpecificCondition::condition0);
    EXPECT_EQ(first->name(), "Default");
    EXPECT_EQ(first->type(), ConditionType::input_source);
    EXPECT_EQ(first->value(), "ja");
    EXPECT_TRUE(first->isEnabled());
    const auto& fourth = collection.conditionDetail(SpecificCondition::condition4);
    EXPECT_EQ(fourth->name(), "Condition4");
    EXPECT_EQ(fourth->type(), ConditionType::appllication);
    EXPECT_EQ(fourth->value(), std::string(kPlaceholderBundlePrefix) + "condition4");
    EXPECT_FALSE(fourth->isEnabled());

    // Ten different addresses show that no two conditions share a slot.
    std::set<const ConditionDetail*> slots;
    for (SpecificCondition c : allConditions()) slots.insert(collection.conditionDetail(c).get());
    EXPECT_EQ(slots.size(), 10u);
    EXPECT_EQ(collection.conditionDetail(SpecificCondition::condition9), collection.condition9());
    // Compared as text, so the order of the members counts too.
    EXPECT_EQ(collection.toJson()["condition0"].dump(),
              R"({"name":"Default","type":"InputSource","value":"ja","isEnabled":true})");
}

TEST(ConditionDetail, TypeCoding) {
    for (ConditionType t : kAllConditionTypes) EXPECT_EQ(conditionTypeFromJson(toJson(t)), t);
    EXPECT_EQ(conditionTypeFromJson(Json("Application")), ConditionType::appllication);
    EXPECT_EQ(conditionTypeFromJson(Json("FingerCount")), ConditionType::finger_count);
    // Stored names must match exactly: case matters, short forms and numbers are refused, and the
    // enumerator's own spelling is not the stored one.
    for (const Json& bad : {Json("application"), Json("App"), Json(1), Json("appllication")})
        EXPECT_THROW(conditionTypeFromJson(bad), DecodingError) << bad.dump();
}

TEST(ConditionDetail, CollectionRoundTripKeepsEverySlot) {
    const auto collection = std::make_shared<ConditionDetailCollection>();
    const auto slot2 = collection->conditionDetail(SpecificCondition::condition2);
    // Empty texts must survive the round trip and not be replaced by the slot's defaults.
    slot2->setName("");
    slot2->setValue("");
    slot2->setType(ConditionType::finger_count);
    const auto back = ConditionDetailCollection::fromJson(Json::parse(collection->toJson().dump()));
    EXPECT_EQ(back->toJson(), collection->toJson());
    EXPECT_EQ(back->condition2()->name(), "");
    EXPECT_EQ(back->condition2()->type(), ConditionType::finger_count);
    EXPECT_NE(back->condition2(), slot2);

    const Json stored = collection->toJson();
    // Walks the stored document but erases from a copy, so the iterator stays valid and each case
    // lacks a single slot.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        Json missing = stored;
        missing.erase(it.key());
        EXPECT_THROW(ConditionDetailCollection::fromJson(missing), DecodingError) << it.key();
    }
    // Within a slot, too, a missing field is an error and is not filled with a default.
    for (const char* field : {"name", "type", "value", "isEnabled"}) {
        Json missing = stored;
        missing["condition7"].erase(field);
        EXPECT_THROW(ConditionDetailCollection::fromJson(missing), DecodingError) << field;
    }
    Json wrongType = stored;
    // The text "true" is not taken for a boolean.
    wrongType["condition1"]["isEnabled"] = "true";
    EXPECT_THROW(ConditionDetailCollection::fromJson(wrongType), DecodingError);
}

TEST(ConditionDetail, SettersNotify) {
    const auto collection = std::make_shared<ConditionDetailCollection>();
    const auto slot = collection->conditionDetail(SpecificCondition::condition1);
    NoticeRecorder notices;
    slot->setName("Terminal");
    slot->setIsEnabled(true);
    slot->setType(ConditionType::appllication);
    slot->setValue("com.apple.Terminal");
    collection->setConditionDetail(SpecificCondition::condition5,
                                   std::make_shared<ConditionDetail>(SpecificCondition::condition5));
    // Notices are sorted by sender: edits of a slot are reported by the slot alone, while
    // replacing one is reported by the collection under the name of that slot.
    EXPECT_EQ(notices.fieldsOf(slot.get()), (std::vector<std::string>{"name", "isEnabled", "type", "value"}));
    EXPECT_EQ(notices.fieldsOf(collection.get()), (std::vector<std::string>{"condition5"}));
}
