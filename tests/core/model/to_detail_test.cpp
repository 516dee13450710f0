/*
 * Pins down the behaviour of one key target: its defaults, the reset of the whole or of one half,
 * applying a recorded key, copying, undo, and its two JSON forms. The lossless form doubles as the
 * tests' measure of equality, since comparing it compares a target's fields without its id.
 * Recorders listen while a target is changed and show which fields were written, in what order,
 * and how the writes group into undo steps. A recorder is created after the fixture is built, so
 * that setup writes are not counted. The closing test sends random targets through both JSON
 * forms.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "NoticeRecorder.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/ToDetail.h"
#include "JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Kind = DecodingError::Kind;
using Fields = std::vector<std::string>;

namespace {

// Every field of a target except its id.
Json allFields(const ToDetail& target) { return target.toJson(JsonForm::lossless); }

// Key q with the label "Q" on layer 0, built at the first call and kept for the whole run. Callers
// get a const reference because the tests share the one record.
const OutputAndDisplay& qOutput() {
    static auto record =
        std::make_shared<OutputAndDisplay>(ToKeycode(ToKeycode::LetterKeys::q), "Q", false, Layer::layer0);
    return *record;
}

// Modifier flags with shift on, likewise built once and shared. The first call does the building,
// so a test that counts notices has to make it before it starts recording.
const WithModifier& shift() {
    static auto flags = WithModifier::fromJson(Json::parse(R"({"isWithModifier":true,"isWithShift":true})"));
    return *flags;
}

// A target with every switch on, both halves customized, user JSON and two multi-tap steps.
std::shared_ptr<ToDetail> everythingSet() {
    auto t = std::make_shared<ToDetail>();
    t->setIsTapHoldEnabled(true);
    t->setTapHoldType(TapHoldType::duration);
    t->setIs_held_down_threshold_enabled(true);
    t->setTo_if_held_down_threshold_milliseconds(150.5);
    t->setIs_alone_timeout_enabled(true);
    t->setTo_if_alone_timeout_milliseconds(800);
    t->setIs_lazy(true);
    t->setIs_repeat(true);
    t->applyTap(qOutput(), shift());
    t->applyHold(qOutput(), shift());
    // Has to follow applyHold, which clears the macro flag of its half.
    t->setIsMacro_hold(true);
    t->setMacro_id_hold("か");
    t->setIsMultiTapHoldEnabled(true);
    t->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    t->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    t->setIsMultiTapThresholdEnabled(true);
    t->setMultiTapThreshold(300);
    t->setIsUserCustomJSONEnabled(true);
    t->setUserJSONEContent(R"({"from":{}})");
    // Comes after both apply calls, because applying a key clears this mark.
    t->setError(true);
    return t;
}

// What a reset writes, in order: every property the description stores, then the export's mark.
Fields resetOrder() {
    Fields fields;
    for (std::string_view name : storedPropertyNames<ToDetail>()) fields.emplace_back(name);
    // The mark is not among the stored property names, so it is appended by hand as the last
    // write.
    fields.emplace_back(ToDetail::errorField.name());
    return fields;
}

} // namespace

TEST(ToDetail, NewTargetDefaults) {
    auto t = std::make_shared<ToDetail>(), u = std::make_shared<ToDetail>();
    EXPECT_FALSE(t->isCustomized());
    EXPECT_EQ(t->tapHoldType(), TapHoldType::chord);
    EXPECT_EQ(t->to_if_held_down_threshold_milliseconds(), 200.0);
    EXPECT_EQ(t->to_if_alone_timeout_milliseconds(), 1000.0);
    EXPECT_EQ(t->multiTapThreshold(), 500.0);
    EXPECT_EQ(t->userJSONEContent(), "none");
    EXPECT_EQ(t->macro_id_tap(), defaultMacroIdentifier());
    EXPECT_EQ(t->macro_id_hold(), defaultMacroIdentifier());
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(defaultMacroIdentifier().size(), 36u);
    EXPECT_TRUE(t->outputAndDisplay_tap()->output().isNotCustomized());
    EXPECT_EQ(t->outputAndDisplay_tap()->display(), "none");
    EXPECT_TRUE(t->multiTapHoldCollection()->collection().empty());

    EXPECT_NE(t->id(), u->id());
    // The five records of each of two targets, held as untyped pointers so that different types
    // fit in one list. A record shared between halves or between targets would let an edit of one
    // show up in the other.
    const std::vector<const void*> parts = {t->outputAndDisplay_tap().get(),   t->outputAndDisplay_hold().get(),
                                            t->withModifier_tap().get(),       t->withModifier_hold().get(),
                                            t->multiTapHoldCollection().get(), u->outputAndDisplay_tap().get(),
                                            u->outputAndDisplay_hold().get(),  u->withModifier_tap().get(),
                                            u->withModifier_hold().get(),      u->multiTapHoldCollection().get()};
    // Starting j at i + 1 compares each pair once and never a pointer with itself: ten pointers
    // make 45 pairs.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) EXPECT_NE(parts[i], parts[j]) << i << "," << j;
}

TEST(ToDetail, FullResetRestoresANewTargetWithItsId) {
    auto t = everythingSet();
    const Uuid id = t->id();
    // Holding these pointers keeps the former records alive past the reset, so the test can look
    // at them afterwards.
    const auto oldOutput = t->outputAndDisplay_tap();
    const auto oldSteps = t->multiTapHoldCollection();

    NoticeRecorder notices;
    t->reset();
    EXPECT_EQ(notices.fieldsOf(t.get()), resetOrder());
    // The total equals the target's own count, so no nested record sent a notice: the reset swaps
    // in new records instead of clearing the old ones field by field.
    EXPECT_EQ(notices.count(), resetOrder().size());

    EXPECT_EQ(t->id(), id);
    // Equality with a new target in the lossless form also covers values the file form would leave
    // out.
    EXPECT_EQ(allFields(*t), allFields(*std::make_shared<ToDetail>()));
    EXPECT_EQ(t->toJson(), Json::object());
    EXPECT_NE(t->outputAndDisplay_tap(), oldOutput);
    EXPECT_EQ(oldOutput->display(), "Q") << "the former records are left as they were";
    EXPECT_EQ(oldSteps->collection().size(), 2u);
}

TEST(ToDetail, ResetOfOneHalf) {
    auto t = everythingSet();
    // Taken as a JSON value, not a pointer, so a change inside the tap record would show as well.
    const Json tapBefore = allFields(*t)["outputAndDisplay_tap"];
    NoticeRecorder notices;
    t->resetTapAndHold(TapOrHold::hold);
    // Just the five members of the hold half are written, in this order. The tap-hold switch and
    // the error mark belong to the whole target and are not touched.
    EXPECT_EQ(notices.fieldsOf(t.get()), (Fields{"isCustomized_hold", "outputAndDisplay_hold", "withModifier_hold",
                                                 "isMacro_hold", "macro_id_hold"}));
    // The target counts as customized while either half is, and the tap half still is.
    EXPECT_TRUE(t->isCustomized());
    EXPECT_TRUE(t->isTapHoldEnabled());
    EXPECT_FALSE(t->isMacro_hold());
    EXPECT_EQ(t->macro_id_hold(), defaultMacroIdentifier());
    EXPECT_EQ(allFields(*t)["outputAndDisplay_tap"], tapBefore);

    t->resetTapAndHold(TapOrHold::tap);
    EXPECT_FALSE(t->isCustomized());
    // The hold flag alone is enough to make the target customized again.
    t->setIsCustomized_hold(true);
    EXPECT_TRUE(t->isCustomized());
}

// A half is at a new target's values only when every one of its members is: any of them is
// something a reset would take back.
TEST(ToDetail, HalfAtDefaults) {
    // Each entry changes one member of the hold half and nothing else, so a member left out of the
    // check would be caught under its own name.
    const std::vector<std::pair<const char*, std::function<void(ToDetail&)>>> cases{
        {"customized", [](ToDetail& t) { t.setIsCustomized_hold(true); }},
        {"a label", [](ToDetail& t) { t.outputAndDisplay_hold()->setDisplay("x"); }},
        {"a modifier", [](ToDetail& t) { t.withModifier_hold()->setIsWithShift(true); }},
        {"a macro", [](ToDetail& t) { t.setIsMacro_hold(true); }},
        {"a macro identifier", [](ToDetail& t) { t.setMacro_id_hold("m"); }},
    };
    EXPECT_TRUE(std::make_shared<ToDetail>()->isHalfAtDefaults(TapOrHold::hold));
    for (const auto& [name, change] : cases) {
        auto t = std::make_shared<ToDetail>();
        change(*t);
        EXPECT_FALSE(t->isHalfAtDefaults(TapOrHold::hold)) << name;
        // The tap half has to stay at its defaults, which shows that the two halves are judged
        // separately.
        EXPECT_TRUE(t->isHalfAtDefaults(TapOrHold::tap)) << name;
        t->resetTapAndHold(TapOrHold::hold);
        EXPECT_TRUE(t->isHalfAtDefaults(TapOrHold::hold)) << name;
    }
}

TEST(ToDetail, ApplyPutsTheRecordedKeyIntoTheHalf) {
    auto t = std::make_shared<ToDetail>();
    // These four values are set beforehand so that the apply has something to clear or to leave
    // alone.
    t->setIsCustomized_tap(true);
    t->setIsMacro_tap(true);
    t->setMacro_id_tap("か");
    t->setError(true);
    // A separate copy of the shared key, because this test edits it further down and must not
    // change what other tests see.
    auto recorded = std::make_shared<OutputAndDisplay>();
    recorded->copy(qOutput());
    const WithModifier& flags = shift(); // built before the recorder listens

    NoticeRecorder notices;
    t->applyTap(*recorded, flags);
    // isCustomized_tap was already true and still appears, so a notice is sent for each write, not
    // only for a change of value.
    EXPECT_EQ(notices.fieldsOf(t.get()), (Fields{"error", "isMacro_tap", "isCustomized_tap"}));
    // Three writes on the target, four fields of the output record and six modifier flags make 13
    // notices. The record fields are written in place, so the half keeps its own records.
    EXPECT_EQ(notices.count(), 3u + 4u + 6u);
    EXPECT_FALSE(t->isMacro_tap());
    // Applying a key switches the macro off but keeps its identifier.
    EXPECT_EQ(t->macro_id_tap(), "か");
    EXPECT_FALSE(t->error()) << "a new key clears the export-error mark";
    EXPECT_EQ(t->outputAndDisplay_tap()->display(), "Q");
    EXPECT_TRUE(t->withModifier_tap()->isWithShift());
    // Editing the source afterwards must not reach the target, which proves the values were copied
    // and the record was not shared.
    recorded->setDisplay("changed later");
    EXPECT_EQ(t->outputAndDisplay_tap()->display(), "Q");

    t->setError(true);
    t->applyHold(qOutput(), shift());
    EXPECT_TRUE(t->isCustomized_hold());
    EXPECT_FALSE(t->isMacro_hold());
    // Giving the hold half a key does not turn tap-hold on; that switch is set on its own.
    EXPECT_FALSE(t->isTapHoldEnabled());
    EXPECT_FALSE(t->error());
}

TEST(ToDetail, CopyTakesValuesIntoItsOwnRecords) {
    auto source = everythingSet();
    auto target = std::make_shared<ToDetail>();
    // The target gets multi-tap data of its own first, so the test can tell whether the copy
    // leaves it in place.
    target->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    target->setMultiTapThreshold(42);
    const Uuid id = target->id();
    const auto ownSteps = target->multiTapHoldCollection();
    const auto ownTapOutput = target->outputAndDisplay_tap();
    const auto ownHoldModifiers = target->withModifier_hold();

    NoticeRecorder notices;
    target->copy(*source);
    // One write for the error mark, eight for the tap-hold settings, three for each half
    // (customized, macro flag, macro identifier) and two for the user JSON: 1 + 8 + 6 + 2 = 17.
    EXPECT_EQ(notices.countOf(target.get()), 1u + 8u + 2u * 3u + 2u);
    // Each half adds four output fields and six modifier flags, so the total is 17 + 20 = 37. A
    // new field that is copied too has to be added to these sums.
    EXPECT_EQ(notices.count(), 17u + 2u * (4u + 6u));
    EXPECT_EQ(notices.fieldsOf(target.get()).front(), "error");

    EXPECT_EQ(target->id(), id);
    // The source has its mark set; the copy clears the mark on the target instead of taking it
    // over.
    EXPECT_FALSE(target->error());
    // Multi-tap settings are not part of a copy: the collection, its switch and the threshold of
    // 42 stay as the target had them.
    EXPECT_EQ(target->multiTapHoldCollection(), ownSteps);
    EXPECT_EQ(target->multiTapThreshold(), 42);
    EXPECT_FALSE(target->isMultiTapHoldEnabled());
    // The same record objects as before, now with new values, so anyone holding a pointer to them
    // sees the copied key.
    EXPECT_EQ(target->outputAndDisplay_tap(), ownTapOutput);
    EXPECT_EQ(target->withModifier_hold(), ownHoldModifiers);
    EXPECT_NE(target->outputAndDisplay_tap(), source->outputAndDisplay_tap());

    Json expected = allFields(*source);
    Json actual = allFields(*target);
    // These members are left alone or cleared by a copy, so they are removed from both sides and
    // everything else has to match.
    for (const char* key : {"isMultiTapHoldEnabled", "multiTapHoldCollection", "isMultiTapThresholdEnabled",
                            "multiTapThreshold", "error"}) {
        expected.erase(key);
        actual.erase(key);
    }
    EXPECT_EQ(actual, expected);

    // The two keys stay independent afterwards.
    source->outputAndDisplay_tap()->setDisplay("edited");
    source->withModifier_hold()->setIsWithShift(false);
    EXPECT_EQ(target->outputAndDisplay_tap()->display(), "Q");
    EXPECT_TRUE(target->withModifier_hold()->isWithShift());

    // Copying a target onto itself must not lose its values.
    target->copy(*target);
    EXPECT_EQ(target->outputAndDisplay_tap()->display(), "Q");
}

TEST(ToDetailCoding, SparseFileForm) {
    // Each case changes a new target and gives the exact JSON expected in the file form. A value
    // is written only while the switches it depends on are on, so a setting that has no effect
    // leaves no trace in the file.
    struct Case {
        const char* name;
        std::function<void(ToDetail&)> setup;
        const char* json;
    } cases[] = {
        {"new", [](ToDetail&) {}, R"({})"},
        {"style of a disabled pair", [](ToDetail& t) { t.setTapHoldType(TapHoldType::duration); }, R"({})"},
        {"lazy under duration",
         [](ToDetail& t) {
             // Repeat is written only under chord, so is_repeat is dropped here while is_lazy
             // stays.
             t.setIsTapHoldEnabled(true);
             t.setTapHoldType(TapHoldType::duration);
             t.setIs_lazy(true);
             t.setIs_repeat(true);
         },
         R"({"isTapHoldEnabled":true,"tapHoldType":"duration","is_lazy":true})"},
        {"lazy and repeat under chord",
         [](ToDetail& t) {
             t.setIsTapHoldEnabled(true);
             t.setIs_lazy(true);
             t.setIs_repeat(true);
         },
         R"({"isTapHoldEnabled":true,"tapHoldType":"chord","is_lazy":true,"is_repeat":true})"},
        {"lazy with tap/hold off", [](ToDetail& t) { t.setIs_lazy(true); }, R"({})"},
        {"threshold without tap/hold",
         [](ToDetail& t) {
             // Each duration follows its own switch: the held-down threshold is written with its
             // default of 200, while the changed alone timeout is dropped because its switch is
             // off. Neither needs tap-hold to be on.
             t.setIs_held_down_threshold_enabled(true);
             t.setTo_if_alone_timeout_milliseconds(5);
         },
         R"({"is_held_down_threshold_enabled":true,"to_if_held_down_threshold_milliseconds":200.0})"},
        {"macro flag of an uncustomized half",
         [](ToDetail& t) {
             t.setIsMacro_tap(true);
             t.setMacro_id_tap("x");
         },
         R"({})"},
        {"customized half without macro",
         [](ToDetail& t) {
             // A customized half writes its output and modifiers even at their defaults, but the
             // identifier is dropped because the macro flag is off.
             t.setIsCustomized_tap(true);
             t.setMacro_id_tap("x");
         },
         R"({"isCustomized_tap":true,"outputAndDisplay_tap":{"display":"none"},"withModifier_tap":{}})"},
        {"hold macro",
         [](ToDetail& t) {
             t.setIsCustomized_hold(true);
             t.setIsMacro_hold(true);
             t.setMacro_id_hold("か");
         },
         R"({"isCustomized_hold":true,"outputAndDisplay_hold":{"display":"none"},"withModifier_hold":{},"isMacro_hold":true,"macro_id_hold":"か"})"},
        {"multi-tap threshold off",
         [](ToDetail& t) {
             // An empty collection is still written once multi-tap is on; the 99 is dropped
             // because the threshold has a switch of its own.
             t.setIsMultiTapHoldEnabled(true);
             t.setMultiTapThreshold(99);
         },
         R"({"isMultiTapHoldEnabled":true,"multiTapHoldCollection":{"_collection":[],"idsInOrderCollection":[]}})"},
        {"multi-tap threshold without multi-tap", [](ToDetail& t) { t.setIsMultiTapThresholdEnabled(true); }, R"({})"},
        {"multi-tap threshold without multi-tap, timing a duration key",
         [](ToDetail& t) {
             // Without multi-tap the threshold is still kept when tap-hold uses the duration
             // style, as the next cases show it is for a repeat under chord.
             t.setIsTapHoldEnabled(true);
             t.setTapHoldType(TapHoldType::duration);
             t.setIsMultiTapThresholdEnabled(true);
             t.setMultiTapThreshold(300);
         },
         R"({"isTapHoldEnabled":true,"tapHoldType":"duration","isMultiTapThresholdEnabled":true,"multiTapThreshold":300.0})"},
        {"multi-tap threshold without multi-tap, timing a repeat",
         [](ToDetail& t) {
             // The threshold was never set, so its default of 500 is written: an enabled switch
             // brings its value along even when that is the default.
             t.setIsTapHoldEnabled(true);
             t.setIs_repeat(true);
             t.setIsMultiTapThresholdEnabled(true);
         },
         R"({"isTapHoldEnabled":true,"tapHoldType":"chord","is_repeat":true,"isMultiTapThresholdEnabled":true,"multiTapThreshold":500.0})"},
        {"multi-tap threshold without multi-tap, under chord without repeat",
         [](ToDetail& t) {
             // Chord without repeat has no use for the threshold, so both the switch and the value
             // disappear.
             t.setIsTapHoldEnabled(true);
             t.setIsMultiTapThresholdEnabled(true);
         },
         R"({"isTapHoldEnabled":true,"tapHoldType":"chord"})"},
        {"user JSON",
         [](ToDetail& t) {
             // The JSON key is userJSONContent, spelled differently from the accessor.
             t.setIsUserCustomJSONEnabled(true);
             t.setUserJSONEContent("{}");
         },
         R"({"isUserCustomJSONEnabled":true,"userJSONContent":"{}"})"},
        {"disabled user JSON", [](ToDetail& t) { t.setUserJSONEContent("{}"); }, R"({})"},
        {"an export's mark, never written", [](ToDetail& t) { t.setError(true); }, R"({})"},
    };
    for (const auto& c : cases) {
        auto t = std::make_shared<ToDetail>();
        c.setup(*t);
        EXPECT_EQ(t->toJson(), Json::parse(c.json)) << c.name;
        // keysOf gives a list, so this also compares the order in which the members are written.
        EXPECT_EQ(keysOf(t->toJson()), keysOf(Json::parse(c.json))) << c.name;
        // Values left out of the file come back as defaults, so the second write is compared with
        // the first write and not with the original target.
        EXPECT_EQ(ToDetail::fromJson(t->toJson())->toJson(), t->toJson()) << c.name;
    }
    // Even with everything set, three things are missing: is_repeat because the style is duration,
    // the tap macro because only hold uses one, and the error mark.
    EXPECT_EQ(keysOf(everythingSet()->toJson()), (Fields{"isTapHoldEnabled",
                                                         "tapHoldType",
                                                         "is_lazy",
                                                         "is_held_down_threshold_enabled",
                                                         "to_if_held_down_threshold_milliseconds",
                                                         "is_alone_timeout_enabled",
                                                         "to_if_alone_timeout_milliseconds",
                                                         "isCustomized_tap",
                                                         "outputAndDisplay_tap",
                                                         "withModifier_tap",
                                                         "isCustomized_hold",
                                                         "outputAndDisplay_hold",
                                                         "withModifier_hold",
                                                         "isMacro_hold",
                                                         "macro_id_hold",
                                                         "isMultiTapHoldEnabled",
                                                         "multiTapHoldCollection",
                                                         "isMultiTapThresholdEnabled",
                                                         "multiTapThreshold",
                                                         "isUserCustomJSONEnabled",
                                                         "userJSONContent"}));
}

TEST(ToDetailCoding, DecodingFillsAbsentMembersWithDefaults) {
    auto empty = ToDetail::fromJson(Json::object());
    EXPECT_EQ(allFields(*empty), allFields(*std::make_shared<ToDetail>()));
    // Filling in defaults must create one record per half, not a single default shared by both.
    EXPECT_NE(empty->outputAndDisplay_tap(), empty->outputAndDisplay_hold());

    // An id in the JSON is ignored: reading the same text twice gives two targets with new ids of
    // their own.
    const Json withId = Json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
    auto first = ToDetail::fromJson(withId), second = ToDetail::fromJson(withId);
    EXPECT_NE(first->id(), second->id());
    EXPECT_NE(first->id().text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    // One object mixing null, an unknown key, the accessor's spelling of the user JSON key and
    // extreme numbers. Null counts as absent, unknown keys are skipped, and the rest is stored
    // without range checks.
    auto t = ToDetail::fromJson(Json::parse(R"({
        "isCustomized_tap": null, "userJSONEContent": "ignored", "tapHoldType": "duration", "is_lazy": true,
        "is_repeat": false, "isMacro_hold": true, "to_if_alone_timeout_milliseconds": 1e300,
        "to_if_held_down_threshold_milliseconds": 12.75, "multiTapThreshold": -3, "unknown": [1]})"));
    EXPECT_FALSE(t->isCustomized_tap());
    EXPECT_EQ(t->userJSONEContent(), "none");
    EXPECT_EQ(t->tapHoldType(), TapHoldType::duration);
    // The reader does not apply the writer's conditions: is_lazy is kept although tap-hold is off,
    // so writing this target to a file would drop it.
    EXPECT_TRUE(t->is_lazy()) << "stored as read";
    EXPECT_FALSE(t->isTapHoldEnabled());
    EXPECT_EQ(t->macro_id_hold(), defaultMacroIdentifier());
    EXPECT_EQ(t->to_if_alone_timeout_milliseconds(), 1e300) << "numbers are kept as read";
    EXPECT_EQ(t->to_if_held_down_threshold_milliseconds(), 12.75);
    EXPECT_EQ(t->multiTapThreshold(), -3.0);
    EXPECT_EQ(ToDetail::fromJson(Json::parse(R"({"userJSONContent":"[]"})"))->userJSONEContent(), "[]");
    EXPECT_FALSE(ToDetail::fromJson(Json::parse(R"({"error":true})"))->error())
        << "an export's mark that an earlier version wrote is not read back";
}

TEST(ToDetailCoding, Rejections) {
    // The path names the member at fault, with nested members joined by a dot, and is empty when
    // the root itself has the wrong type. The error mark is checked for its type even though its
    // value is not taken over.
    struct Case {
        const char* json;
        Kind kind;
        const char* path;
    } cases[] = {
        {R"([])", Kind::typeMismatch, ""},
        {R"({"tapHoldType":"Chord"})", Kind::dataCorrupted, "tapHoldType"},
        {R"({"tapHoldType":0})", Kind::typeMismatch, "tapHoldType"},
        {R"({"isTapHoldEnabled":1})", Kind::typeMismatch, "isTapHoldEnabled"},
        {R"({"error":"yes"})", Kind::typeMismatch, "error"},
        {R"({"multiTapThreshold":true})", Kind::typeMismatch, "multiTapThreshold"},
        {R"({"to_if_alone_timeout_milliseconds":"500"})", Kind::typeMismatch, "to_if_alone_timeout_milliseconds"},
        {R"({"macro_id_tap":5})", Kind::typeMismatch, "macro_id_tap"},
        {R"({"outputAndDisplay_hold":{}})", Kind::keyNotFound, "outputAndDisplay_hold.display"},
        {R"({"withModifier_tap":{"isWithOption":"no"}})", Kind::typeMismatch, "withModifier_tap.isWithOption"},
        {R"({"multiTapHoldCollection":{"_collection":[]}})", Kind::keyNotFound,
         "multiTapHoldCollection.idsInOrderCollection"},
    };
    for (const auto& c : cases) {
        try {
            ToDetail::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json << ": " << e.what();
            EXPECT_EQ(e.pathText(), c.path) << c.json;
        }
    }
}

TEST(ToDetailUndo, AGroupedActionUndoesAndRedoesExactly) {
    auto t = everythingSet();
    const Json before = allFields(*t);
    // Pointers to the records from before the action, to check that undo brings back these very
    // objects and not equal copies.
    const auto tapOutput = t->outputAndDisplay_tap();
    const auto steps = t->multiTapHoldCollection();

    StepRecorder recorder;
    {
        // Every change made while this scope is open goes into one undo step, which the recorder
        // has once the block closes.
        ActionScope action("Reset Key");
        t->reset();
        t->applyTap(qOutput(), shift());
        // Goes into the collection the reset has just created, so undoing must both drop this step
        // and bring back the former collection.
        t->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    }
    // Stops the test here if nothing was recorded, since last() below needs a step.
    ASSERT_EQ(recorder.count(), 1u);
    const Json after = allFields(*t);
    UndoStep& step = recorder.last();
    EXPECT_EQ(step.name, "Reset Key");

    step.undo();
    EXPECT_EQ(allFields(*t), before);
    EXPECT_EQ(t->outputAndDisplay_tap(), tapOutput);
    EXPECT_EQ(t->multiTapHoldCollection(), steps);
    step.redo();
    EXPECT_EQ(allFields(*t), after);
    // A second undo after the redo shows that the step can be replayed in both directions without
    // wearing out.
    step.undo();
    EXPECT_EQ(allFields(*t), before);
    // Undoing and redoing do not themselves record new steps.
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(ToDetailUndo, ChangesOfOneEditRecordOnlyTheChangedFields) {
    auto t = std::make_shared<ToDetail>();
    StepRecorder recorder;
    {
        ActionScope action("Apply");
        t->applyTap(qOutput(), shift());
    }
    // error and isMacro_tap were already false; six of the ten record fields change.
    ASSERT_EQ(recorder.count(), 1u);
    // One change for isCustomized_tap, two in the output record and two modifier flags: five in
    // all. A write that leaves the value as it was still sends a notice but is not recorded as a
    // change.
    EXPECT_EQ(recorder.last().changes.size(), 1u + 2u + 2u);
}

// --- randomised round trip ------------------------------------------------------------------------

namespace {

std::shared_ptr<OutputAndDisplay> randomOutput(std::mt19937& rng) {
    static const auto keys = ToKeycode::allKeys();
    // About one output in five has no key, so the uncustomized form is exercised along with the
    // real keys.
    const ToKeycode key = rng() % 5 == 0 ? ToKeycode::notCustomized() : keys[rng() % keys.size()];
    const std::string display = rng() % 2 ? "none" : "label " + std::to_string(rng() % 100);
    // The modulus matches the nine layers, 0 to 8; a new layer would not be drawn until it is
    // raised.
    return std::make_shared<OutputAndDisplay>(key, display, rng() % 2, static_cast<Layer>(rng() % 9));
}

void randomFlags(WithModifier& m, std::mt19937& rng) {
    m.setIsWithModifier(rng() % 2);
    m.setIsWithShift(rng() % 2);
    m.setIsWithControl(rng() % 2);
    m.setIsWithCommand(rng() % 2);
    m.setIsWithOption(rng() % 2);
    m.setIsWithFunction(rng() % 2);
}

// Mixes four sorts of number that have to survive being printed and parsed: whole values,
// fractions of seven that have no short decimal form, values from 0 down to -49 where zero comes
// out as -0.0, and multiples of 1e18 up to 9e18.
double randomDuration(std::mt19937& rng) {
    switch (rng() % 4) {
    case 0: return static_cast<double>(rng() % 2000);
    case 1: return (rng() % 100000) / 7.0;
    case 2: return -1.0 * (rng() % 50);
    default: return 1e18 * (rng() % 10);
    }
}

std::shared_ptr<ToDetail> randomTarget(std::mt19937& rng) {
    auto t = std::make_shared<ToDetail>();
    auto coin = [&] { return rng() % 2 == 0; };
    t->setIsTapHoldEnabled(coin());
    t->setTapHoldType(coin() ? TapHoldType::chord : TapHoldType::duration);
    t->setIs_held_down_threshold_enabled(coin());
    t->setTo_if_held_down_threshold_milliseconds(randomDuration(rng));
    t->setIs_alone_timeout_enabled(coin());
    t->setTo_if_alone_timeout_milliseconds(randomDuration(rng));
    t->setIs_lazy(coin());
    t->setIs_repeat(coin());
    for (TapOrHold half : {TapOrHold::tap, TapOrHold::hold}) {
        auto flags = std::make_shared<WithModifier>();
        randomFlags(*flags, rng);
        // Half of the time this half is left uncustomized, so both cases occur.
        if (coin()) {
            half == TapOrHold::tap ? t->applyTap(*randomOutput(rng), *flags) : t->applyHold(*randomOutput(rng), *flags);
        }
        // Runs after the apply, which would clear the flag. It can also mark an uncustomized half
        // as a macro, which the file form must leave out.
        if (coin()) {
            const std::string id = coin() ? "か" : Uuid::random().text();
            if (half == TapOrHold::tap) {
                t->setIsMacro_tap(true);
                t->setMacro_id_tap(id);
            } else {
                t->setIsMacro_hold(true);
                t->setMacro_id_hold(id);
            }
        }
    }
    t->setIsMultiTapHoldEnabled(coin());
    // Adds between zero and three steps, whether or not multi-tap is switched on.
    for (unsigned i = rng() % 4; i > 0; --i) {
        auto step = std::make_shared<ToDetail_multi>();
        auto flags = std::make_shared<WithModifier>();
        randomFlags(*flags, rng);
        if (coin()) step->applyTap(*randomOutput(rng), *flags);
        if (coin()) step->applyHold(*randomOutput(rng), *flags);
        if (coin()) {
            step->setIsMacro_hold(true);
            step->setMacro_id_hold("+=");
        }
        t->multiTapHoldCollection()->add(step);
    }
    // Puts the steps into an order other than the one they were added in, so the round trip also
    // has to preserve the order.
    if (coin()) {
        auto view = t->multiTapHoldCollection()->collection();
        std::shuffle(view.begin(), view.end(), rng);
        t->multiTapHoldCollection()->setCollection(view);
    }
    t->setIsMultiTapThresholdEnabled(coin());
    t->setMultiTapThreshold(randomDuration(rng));
    t->setIsUserCustomJSONEnabled(coin());
    t->setUserJSONEContent(coin() ? "none" : R"({"to":[{"key_code":"a"}]})");
    // Set on about one target in ten. Reading does not restore the mark, so the round trips hold
    // only if neither form writes it.
    t->setError(rng() % 10 == 0);
    return t;
}

} // namespace

TEST(ToDetailCoding, RandomTargetsRoundTrip) {
    // A fixed seed makes a failing target come up again on the next run, and the index in the
    // message says which one it was.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 500; ++i) {
        auto target = randomTarget(rng);
        for (JsonForm form : {JsonForm::file, JsonForm::lossless}) {
            // Comparing the dumped text, not the parsed values, also catches a change in member
            // order or in how a number is printed.
            const std::string text = target->toJson(form).dump();
            auto read = ToDetail::fromJson(Json::parse(text));
            ASSERT_EQ(read->toJson(form).dump(), text) << "target " << i;
        }
        // The lossless form gives back every field.
        ASSERT_EQ(allFields(*ToDetail::fromJson(allFields(*target))), allFields(*target)) << "target " << i;
    }
}
