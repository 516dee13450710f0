/*
 * Exercises tap and hold steps and the list that holds them: their JSON, the change notices their
 * setters send, and the list's bookkeeping. A step's two halves own separate output and modifier
 * objects, and the normal written form drops what has no effect, so tests use the lossless form
 * where hidden values matter. The list stores steps in _collection and their order in
 * idsInOrderCollection; collection() combines both, so a step without an order entry is stored but
 * not shown. A NoticeRecorder must exist before the calls it observes.
 */
#include <gtest/gtest.h>

#include "../CapturedDiagnostics.h"
#include "NoticeRecorder.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/MultiTapHoldCollection.h"

using namespace kq;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Kind = DecodingError::Kind;
using Fields = std::vector<std::string>;
using TapSteps = MultiTapHoldCollection::Steps;

namespace {

// Goes through the decoder because a default-constructed step picks its own id. JSON holding just
// an id leaves the other members at their defaults.
std::shared_ptr<ToDetail_multi> stepWithId(const Uuid& id) { return ToDetail_multi::fromJson(Json{{"id", id.text()}}); }

// Builds the expected order list in argument order, for comparison with idsInOrderCollection().
std::vector<CustomUUID> idsOf(std::initializer_list<std::shared_ptr<ToDetail_multi>> steps) {
    std::vector<CustomUUID> out;
    for (const auto& s : steps) out.push_back({s->id()});
    return out;
}

// Runs `f` and returns what it wrote to standard output.
template <class F>
std::string loggedBy(F&& f) {
    // Must be constructed before f runs, and its text is returned by value before the capture goes
    // out of scope.
    test::CapturedDiagnostics logged;
    f();
    return logged.text();
}

} // namespace

TEST(MultiTapStep, NewStepIsWrittenAsItsIdOnly) {
    auto a = std::make_shared<ToDetail_multi>(), b = std::make_shared<ToDetail_multi>();
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->macro_id_tap(), defaultMacroIdentifier());
    EXPECT_EQ(a->macro_id_hold(), defaultMacroIdentifier());
    // The halves must not share a sub-object, or editing the tap output would change the hold
    // output too.
    EXPECT_NE(a->outputAndDisplay_tap(), a->outputAndDisplay_hold());
    EXPECT_NE(a->withModifier_tap(), a->withModifier_hold());

    const Json written = a->toJson();
    EXPECT_EQ(written, (Json{{"id", a->id().text()}}));
    auto read = ToDetail_multi::fromJson(written);
    EXPECT_EQ(read->id(), a->id());
    // The normal form would hide a differing default, so the lossless form is what proves that
    // nothing else changed.
    EXPECT_EQ(read->toJson(JsonForm::lossless), a->toJson(JsonForm::lossless));
}

// Writing depends on two switches per half: isCustomized admits the half's records, and isMacro
// within a customized half admits the macro name. Values behind a switch that is off stay in
// memory but are lost on a round trip.
TEST(MultiTapStep, SparseForm) {
    auto step = std::make_shared<ToDetail_multi>();
    step->setIsCustomized_tap(true);
    step->outputAndDisplay_tap()->setOutput(ToKeycode::LetterKeys::b);
    step->setMacro_id_tap("か"); // not written: the half plays no macro
    step->setIsMacro_hold(true); // not written: the hold half is not customized
    step->outputAndDisplay_hold()->setDisplay("kept only in memory");

    Json written = step->toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    // The modifier record is written although no flag is set, while isMacro_tap and macro_id_tap
    // are missing because the macro switch is off.
    EXPECT_EQ(keys, (Fields{"id", "isCustomized_tap", "outputAndDisplay_tap", "withModifier_tap"}));
    auto read = ToDetail_multi::fromJson(written);
    EXPECT_EQ(read->macro_id_tap(), defaultMacroIdentifier());
    EXPECT_FALSE(read->isMacro_hold());
    EXPECT_EQ(read->outputAndDisplay_hold()->display(), "none");

    auto hold = std::make_shared<ToDetail_multi>();
    hold->setIsCustomized_hold(true);
    hold->setIsMacro_hold(true);
    hold->setMacro_id_hold("+=");
    written = hold->toJson();
    keys.clear();
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    // This order is not alphabetical, so the check also pins the order in which members are
    // written. The output and modifier records stay even when the half plays a macro.
    EXPECT_EQ(keys, (Fields{"id", "isCustomized_hold", "outputAndDisplay_hold", "withModifier_hold", "isMacro_hold",
                            "macro_id_hold"}));
    EXPECT_EQ(ToDetail_multi::fromJson(written)->macro_id_hold(), "+=");
}

// Reading is more lenient than writing: a member is taken whenever it is present, whatever the
// switches say.
TEST(MultiTapStep, DecodingReadsMembersIndependently) {
    const std::string id = Uuid::random().text();
    auto loose = ToDetail_multi::fromJson(
        Json::parse(R"({"id":")" + id + R"(","outputAndDisplay_tap":{"display":"x"},"isCustomized_tap":null})"));
    // A null switch reads as false, yet the output record beside it is still decoded, though the
    // writer would have left it out.
    EXPECT_FALSE(loose->isCustomized_tap());
    EXPECT_EQ(loose->outputAndDisplay_tap()->display(), "x");

    auto macro =
        ToDetail_multi::fromJson(Json::parse(R"({"id":")" + id + R"(","isCustomized_tap":true,"isMacro_tap":true})"));
    // The macro switch without a name is accepted and falls back to the default macro identifier.
    EXPECT_TRUE(macro->isMacro_tap());
    EXPECT_EQ(macro->macro_id_tap(), defaultMacroIdentifier());

    // In order: a missing id, an id that is no UUID, a string for a boolean, a number for a
    // boolean inside a nested record, and a nested output record without its required display. The
    // last two show that errors from sub-records reach the caller with their kind intact.
    struct Bad {
        std::string json;
        Kind kind;
    } bad[] = {
        {R"({"isCustomized_tap":true})", Kind::keyNotFound},
        {R"({"id":"nope"})", Kind::dataCorrupted},
        {R"({"id":")" + id + R"(","isMacro_hold":"yes"})", Kind::typeMismatch},
        {R"({"id":")" + id + R"(","withModifier_tap":{"isWithShift":0}})", Kind::typeMismatch},
        {R"({"id":")" + id + R"(","outputAndDisplay_hold":{}})", Kind::keyNotFound},
    };
    for (const auto& c : bad) {
        try {
            ToDetail_multi::fromJson(Json::parse(c.json));
            // Reached only when decoding succeeds, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json << ": " << e.what();
        }
    }
}

TEST(MultiTapStep, ApplySwitchesTheMacroOffAndCopiesIntoOwnRecords) {
    auto step = std::make_shared<ToDetail_multi>();
    step->setIsCustomized_tap(true);
    step->setIsMacro_tap(true);
    step->setMacro_id_tap("か");
    // Keeps the pointers from before the call, so the test can tell values copied into these
    // objects from objects that were swapped.
    const auto ownOutput = step->outputAndDisplay_tap();
    const auto ownModifiers = step->withModifier_tap();

    auto recorded = std::make_shared<OutputAndDisplay>(ToKeycode(ToKeycode::LetterKeys::q), "Q", false, Layer::layer0);
    auto flags = WithModifier::fromJson(Json::parse(R"({"isWithModifier":true,"isWithShift":true})"));
    NoticeRecorder notices;
    step->applyTap(*recorded, *flags);
    // isCustomized_tap was already true and is still reported, so a notice means a setter ran, not
    // that the value changed. The macro name is absent because it is not touched.
    EXPECT_EQ(notices.fieldsOf(step.get()), (Fields{"isCustomized_tap", "isMacro_tap"}));
    // Two notices come from the step itself, four from copying the output record and six from
    // copying the modifier flags, 12 in total.
    EXPECT_EQ(notices.count(), 2u + 4u + 6u);

    // The recorded key takes effect: the half no longer plays its macro, whose name is kept.
    EXPECT_FALSE(step->isMacro_tap());
    EXPECT_EQ(step->macro_id_tap(), "か");
    EXPECT_EQ(step->outputAndDisplay_tap(), ownOutput);
    EXPECT_EQ(step->withModifier_tap(), ownModifiers);
    EXPECT_EQ(ownOutput->display(), "Q");
    EXPECT_TRUE(ownModifiers->isWithShift());
    // Changing the source afterwards must not reach the step. The hold half below is applied after
    // this change and therefore gets "later", while the tap half keeps "Q".
    recorded->setDisplay("later");
    EXPECT_EQ(ownOutput->display(), "Q");

    step->applyHold(*recorded, *flags);
    EXPECT_TRUE(step->isCustomized_hold());
    EXPECT_FALSE(step->isMacro_hold());
    EXPECT_EQ(step->outputAndDisplay_hold()->display(), "later");
}

TEST(MultiTapStep, ResetGivesNewSubObjectsAndKeepsTheList) {
    auto collection = std::make_shared<MultiTapHoldCollection>();
    auto step = std::make_shared<ToDetail_multi>();
    collection->add(step);
    step->setIsCustomized_tap(true);
    step->setIsCustomized_hold(true);
    step->setIsMacro_hold(true);
    step->setMacro_id_hold("x");
    step->withModifier_tap()->setIsWithCommand(true);
    // Holding this reference keeps the old modifier object alive, so it can be inspected after the
    // reset replaces it.
    const auto old = step->withModifier_tap();
    const Uuid id = step->id();

    NoticeRecorder notices;
    step->reset();
    // Ten notices, tap half first and then hold half. The id is not among them, since a reset step
    // keeps its identity.
    EXPECT_EQ(
        notices.fieldsOf(step.get()),
        (Fields{"isCustomized_tap", "outputAndDisplay_tap", "withModifier_tap", "isMacro_tap", "macro_id_tap",
                "isCustomized_hold", "outputAndDisplay_hold", "withModifier_hold", "isMacro_hold", "macro_id_hold"}));
    // Using the same id leaves the defaults as the only thing compared; the lossless form also
    // covers values the normal form would omit.
    auto fresh = stepWithId(id);
    EXPECT_EQ(step->toJson(JsonForm::lossless), fresh->toJson(JsonForm::lossless));
    EXPECT_NE(step->withModifier_tap(), old);
    // The old object keeps its flag, so reset installs new objects instead of clearing the
    // existing ones that others may still hold.
    EXPECT_TRUE(old->isWithCommand());
    EXPECT_EQ(step->array(), collection);
}

TEST(MultiTapList, AddRemoveAndReorder) {
    auto list = std::make_shared<MultiTapHoldCollection>();
    EXPECT_TRUE(list->collection().empty());
    EXPECT_EQ(list->toJson().dump(), R"({"_collection":[],"idsInOrderCollection":[]})");

    auto a = std::make_shared<ToDetail_multi>(), b = std::make_shared<ToDetail_multi>(),
         c = std::make_shared<ToDetail_multi>();
    NoticeRecorder notices;
    EXPECT_EQ(loggedBy([&] {
                  list->add(a);
                  list->add(b);
                  list->add(c);
              }),
              "");
    // Three adds send two notices apiece: the step store first, then the order list.
    EXPECT_EQ(notices.count(), 6u);
    EXPECT_EQ(notices.fields()[0], "_collection");
    EXPECT_EQ(notices.fields()[1], "idsInOrderCollection");
    EXPECT_EQ(list->collection(), (TapSteps{a, b, c}));
    // Adding also sets the step's link back to its list.
    EXPECT_EQ(b->array(), list);

    // A second object with B's id is refused.
    notices.clear();
    // The check compares ids, not pointers. A refused add prints a message, sends no notice and
    // leaves both records as they were.
    EXPECT_EQ(loggedBy([&] { list->add(stepWithId(b->id())); }), "Macro already exists in the collection!\n");
    EXPECT_EQ(notices.count(), 0u);
    EXPECT_EQ(list->_collection().size(), 3u);
    EXPECT_EQ(list->idsInOrderCollection(), idsOf({a, b, c}));

    EXPECT_EQ(loggedBy([&] { list->remove(Uuid::random()); }), "Macro with specified ID not found!\n");
    EXPECT_EQ(notices.count(), 0u);

    EXPECT_EQ(loggedBy([&] { list->remove(b->id()); }), "");
    EXPECT_EQ(notices.fields(), (Fields{"_collection", "idsInOrderCollection"}));
    EXPECT_EQ(list->collection(), (TapSteps{a, c}));
    EXPECT_EQ(list->idsInOrderCollection(), idsOf({a, c}));
    // The local b still owns the step, so removal clears its back link without destroying it.
    EXPECT_EQ(b->array(), nullptr) << "unlinked, still alive";

    notices.clear();
    // Allowed again because remove took the id out of both records; the order is now a, c, b.
    list->add(b);
    list->setCollection({c, a, b});
    // The first pair comes from add, the second from setCollection, which updates the order list
    // before the store, the reverse of add.
    EXPECT_EQ(notices.fields(), (Fields{"_collection", "idsInOrderCollection", "idsInOrderCollection", "_collection"}));
    EXPECT_EQ(list->collection(), (TapSteps{c, a, b}));
    EXPECT_EQ(list->idsInOrderCollection(), idsOf({c, a, b}));
    EXPECT_EQ(list->_collection().size(), 3u);
}

TEST(MultiTapList, RemoveDropsEveryOrderEntryButOnlyTheFirstStep) {
    auto list = std::make_shared<MultiTapHoldCollection>();
    auto a = std::make_shared<ToDetail_multi>(), twin = stepWithId(a->id());
    // set_collection replaces the store directly and skips the duplicate check in add, which is
    // how two steps with one id get in.
    list->set_collection({a, twin});
    list->setIdsInOrderCollection(idsOf({a, a}));
    // The two equal order entries yield both steps, not the first match twice, which would give a,
    // a.
    EXPECT_EQ(list->collection(), (TapSteps{a, twin}));
    list->remove(a->id());
    // The twin stays in the store, but with both order entries gone collection() no longer shows
    // it.
    EXPECT_EQ(list->_collection(), (TapSteps{twin}));
    EXPECT_TRUE(list->idsInOrderCollection().empty());
    EXPECT_TRUE(list->collection().empty());
}

TEST(MultiTapList, Coding) {
    auto a = std::make_shared<ToDetail_multi>(), b = std::make_shared<ToDetail_multi>(),
         d = std::make_shared<ToDetail_multi>();
    // Stored as B, A with the order A, B: shown A, B.
    Json file = {{"_collection", Json::array({b->toJson(), a->toJson()})},
                 {"idsInOrderCollection", Json::array({CustomUUID{a->id()}.toJson(), CustomUUID{b->id()}.toJson()})}};
    auto read = MultiTapHoldCollection::fromJson(file);
    ASSERT_EQ(read->collection().size(), 2u);
    EXPECT_EQ(read->collection()[0]->id(), a->id());
    EXPECT_EQ(read->collection()[1]->id(), b->id());
    // The store is written in its own order, B then A, and is not rearranged to match the shown
    // order.
    EXPECT_EQ(read->toJson(), file) << "written again as read";

    // A step the order list lacks is not shown but is kept.
    file["_collection"].push_back(d->toJson());
    read = MultiTapHoldCollection::fromJson(file);
    EXPECT_EQ(read->collection().size(), 2u);
    // Three steps against two order entries: the unlisted one survives a rewrite, so loading and
    // saving does not drop it.
    EXPECT_EQ(read->toJson()["_collection"].size(), 3u);
    EXPECT_EQ(read->toJson()["idsInOrderCollection"].size(), 2u);

    for (const char* missing : {"_collection", "idsInOrderCollection"}) {
        // A fresh copy per round, so exactly one of the two required keys is missing at a time.
        Json partial = file;
        partial.erase(missing);
        EXPECT_THROW(MultiTapHoldCollection::fromJson(partial), DecodingError) << missing;
    }
    Json badStep = file;
    // The file already holds three steps at indexes 0 to 2, so this empty object becomes index 3
    // and fails on its missing id. The path starts with the prefix passed by the caller.
    badStep["_collection"].push_back(Json::object());
    try {
        MultiTapHoldCollection::fromJson(badStep, CodingPath() / "multiTapHoldCollection");
        ADD_FAILURE();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), Kind::keyNotFound);
        EXPECT_EQ(e.pathText(), "multiTapHoldCollection._collection.Index 3.id");
    }

    // A list written and read back shows the same steps in the same order.
    auto list = std::make_shared<MultiTapHoldCollection>();
    list->add(a);
    list->add(b);
    list->setCollection({b, a});
    // Passing through text, not just a Json value, also covers printing and parsing.
    auto again = MultiTapHoldCollection::fromJson(Json::parse(list->toJson().dump()));
    ASSERT_EQ(again->collection().size(), 2u);
    EXPECT_EQ(again->collection()[0]->id(), b->id());
    // The decoder links its steps to the new list, as add does.
    EXPECT_EQ(again->collection()[0]->array(), again);
}
