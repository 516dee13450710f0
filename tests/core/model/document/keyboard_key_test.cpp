/*
 * Checks a keyboard key: its source with a label, its size and shape, and a table of 90 targets
 * addressed by condition and layer. The tests cover what is written to and read from JSON, which
 * errors malformed input gives, and when a slot stops sharing the default target. Object identity
 * matters throughout, so many checks compare pointers instead of contents. The recorders are
 * created after the set-up, so that they hold only the notices and undo steps of the calls under
 * test.
 */
#include <gtest/gtest.h>

#include <set>

#include "../NoticeRecorder.h"
#include "LayoutFixtures.h"
#include "../JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Fields = std::vector<std::string>;

namespace {

constexpr const char* kFromA = R"({"output":{"letter_keys":{"_0":"a"}},"display":"a"})";
constexpr const char* kID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// `extra` goes in just before the closing brace, so it has to be empty or start with a comma. The
// three fixed keys are the ones that reading requires.
Json keyObject(const std::string& extra) {
    return Json::parse(std::string(R"({"id":")") + kID + R"(","fromDetail":)" + kFromA + R"(,"toDetailCollection":{})" +
                       extra + "}");
}

} // namespace

TEST(FromDetail, LabelsComeFromTheCatalogueUnlessGiven) {
    const FromKeycode semicolon(FromKeycode::ControlsAndSymbols::semicolon);
    const FromDetail plain(semicolon, KeycodeRegion::JIS);
    const DisplayInfo info = semicolon.displayInfo(KeycodeRegion::JIS);
    EXPECT_EQ(plain.display(), info.display);
    EXPECT_EQ(plain.isSFSymbol(), info.isSFSymbol);

    const FromKeycode command(ModifierKeys::left_command);
    // The check on `textOnly` needs a default label that is a symbol, so this is asserted first.
    // Giving only the text replaces the text alone: "cmd" is shown while the flag still comes from
    // the catalogue.
    ASSERT_TRUE(command.displayInfo(KeycodeRegion::ANSI).isSFSymbol);
    const FromDetail textOnly(command, std::string("cmd"), std::nullopt, KeycodeRegion::ANSI);
    EXPECT_EQ(textOnly.display(), "cmd");
    EXPECT_TRUE(textOnly.isSFSymbol()) << "a missing flag comes from the default label";

    // The symbol flag is left out for semicolon and written for the command key, so a missing flag
    // stands for false.
    EXPECT_EQ(plain.toJson().dump(), R"({"output":{"controls_and_symbols":{"_0":"semicolon"}},"display":")" +
                                         std::string(info.display) + R"("})");
    EXPECT_EQ(FromDetail(command, KeycodeRegion::ANSI).toJson()["isSFSymbol"], Json(true));
}

TEST(FromDetail, ReadingKeepsTheLabelAndMakesNewIDs) {
    // The label is kept as read, even where it does not fit the key, and a missing flag reads as
    // false. The stored `id` is ignored: the same input read twice gives two different ids.
    const Json input = Json::parse(R"({"output":{"letter_keys":{"_0":"q"}},"display":"anything","id":"x"})");
    const auto first = FromDetail::fromJson(input);
    const auto second = FromDetail::fromJson(input);
    EXPECT_EQ(first->display(), "anything");
    EXPECT_FALSE(first->isSFSymbol());
    EXPECT_EQ(first->output(), FromKeycode(LetterKeys::q));
    EXPECT_NE(first->id(), second->id());
    for (const char* bad : {R"({"display":"a"})", R"({"output":{"letter_keys":{"_0":"a"}}})",
                            R"({"output":{"letter_keys":{"_0":"a"}},"display":1})",
                            R"({"output":{"letter_keys":{"_0":"A"}},"display":"a"})",
                            R"({"output":{"letter_keys":{"_0":"a"}},"display":"a","isSFSymbol":"yes"})"})
        EXPECT_THROW(FromDetail::fromJson(Json::parse(bad)), DecodingError) << bad;
}

TEST(KeyboardKey, WritesOnlyWhatDiffersFromTheDefaults) {
    struct Case {
        double unitSize;
        KeyShape shape;
        bool spacer;
        Fields keys;
    } cases[] = {
        {1.0, KeyShape::square, false, {"id", "fromDetail", "toDetailCollection"}},
        {1.5, KeyShape::enter_JIS, false, {"id", "unitSize", "keyShape", "fromDetail", "toDetailCollection"}},
        {0.5, KeyShape::square, true, {"id", "unitSize", "isSpacer", "fromDetail", "toDetailCollection"}},
    };
    for (const auto& c : cases) {
        const auto k = test::key(FromKeycode(LetterKeys::a), c.unitSize, c.spacer, c.shape);
        // The indicator is switched on to show that it never reaches the JSON: the key lists above
        // do not hold it. A unit size of 1, the square shape and a false spacer flag are left out
        // too.
        k->setIndicator(true);
        const Json written = k->toJson();
        EXPECT_EQ(keysOf(written), c.keys);
        EXPECT_EQ(written["id"], Json(k->id().text()));
        EXPECT_EQ(written["toDetailCollection"], Json::object());
        if (c.unitSize != 1.0) {
            EXPECT_EQ(written["unitSize"], Json(c.unitSize));
        }
        if (c.shape != KeyShape::square) {
            EXPECT_EQ(written["keyShape"], Json(rawValue(c.shape)));
        }
    }
}

TEST(KeyboardKey, ReadingFillsDefaultsKeepsTheIDAndDropsTheRecordingMarker) {
    // Neither extra key is an error: the indicator stays off and the unknown one is skipped.
    const auto k = KeyboardKey::fromJson(keyObject(R"(,"indicator":true,"extra":1)"));
    EXPECT_EQ(k->id().text(), kID);
    EXPECT_EQ(k->unitSize(), 1.0);
    EXPECT_EQ(k->keyShape(), KeyShape::square);
    EXPECT_FALSE(k->isSpacer());
    EXPECT_FALSE(k->indicator());
    EXPECT_FALSE(k->toJson().contains("indicator"));

    const auto full = KeyboardKey::fromJson(keyObject(R"(,"unitSize":2.25,"keyShape":"arrow_LR","isSpacer":true)"));
    EXPECT_EQ(full->unitSize(), 2.25);
    EXPECT_EQ(full->keyShape(), KeyShape::arrow_LR);
    EXPECT_TRUE(full->isSpacer());

    // A size from a file is kept as read; only its use is clamped.
    const auto huge = KeyboardKey::fromJson(keyObject(R"(,"unitSize":1e300)"));
    EXPECT_EQ(huge->unitSize(), 1e300);
}

TEST(KeyboardKey, MalformedKeysFail) {
    struct Case {
        const char* name;
        Json input;
        const char* path;
    };
    Json noID = keyObject("");
    noID.erase("id");
    Json noMatrix = keyObject("");
    noMatrix.erase("toDetailCollection");
    Json noSource = keyObject("");
    noSource.erase("fromDetail");
    // A target has to be an object, so the number 1 fails deep in the tree and the error path
    // names each level down to it.
    Json badTarget = keyObject("");
    badTarget["toDetailCollection"] = Json::parse(R"({"condition1":{"layer2":1}})");
    // The "bad id" row edits the dumped text. `{"id":"` takes up indexes 0 to 6, so the id begins
    // at 7 and replace(8, 8, …) overwrites its second to ninth characters, keeping its length.
    // This holds only while `id` is written first.
    const Case cases[] = {
        {"no id", noID, "id"},
        {"bad id", Json::parse(keyObject("").dump().replace(8, 8, "nothexxx")), "id"},
        {"no matrix", noMatrix, "toDetailCollection"},
        {"no source", noSource, "fromDetail"},
        {"unknown shape", keyObject(R"(,"keyShape":"Square")"), "keyShape"},
        {"size as text", keyObject(R"(,"unitSize":"1.5")"), "unitSize"},
        {"spacer as number", keyObject(R"(,"isSpacer":1)"), "isSpacer"},
        {"bad target", badTarget, "toDetailCollection.condition1.layer2"},
    };
    for (const auto& c : cases) {
        try {
            KeyboardKey::fromJson(c.input);
            ADD_FAILURE() << c.name;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.pathText(), c.path) << c.name << ": " << e.what();
        }
    }
}

TEST(KeyboardKey, EverySlotHoldsItsOwnTarget) {
    const auto k = test::key();
    // Raw pointers are enough here because the key keeps its targets alive. Were a target freed
    // during the loop, its address could be used again and the count would fall below 90.
    std::set<const ToDetail*> targets;
    for (SpecificCondition c : allConditions())
        for (Layer l : allLayers()) targets.insert(k->toDetail(c, l).get());
    EXPECT_EQ(targets.size(), 90u);
    EXPECT_EQ(k->toDetail(SpecificCondition::condition9, Layer::layer8),
              k->toDetailCollection()->condition9()->layer8());
    EXPECT_EQ(k->toDetail(SpecificCondition::condition3, Layer::layer5),
              k->toDetailCollection()->condition3()->layer5());
}

// Default targets share one immutable default until a slot's target is asked for to be written:
// then that slot alone has its own, silently (no notice, nothing to undo, the same coding), and
// keeps it; reading through a const key never gives a slot one.
TEST(KeyboardKey, DefaultTargetsShareOneDefaultUntilHandedOutToWrite) {
    const auto k = test::key();
    // The const reference picks the reading overload of toDetail. Calling it on `k` would give the
    // slot a target of its own and spoil the checks for sharing.
    const KeyboardKey& reading = *k;
    const auto& shared = ToDetailForEachLayer::sharedDefault();
    ASSERT_TRUE(shared->isAtDefaults());
    for (SpecificCondition c : allConditions())
        for (Layer l : allLayers()) EXPECT_EQ(reading.toDetail(c, l), shared);
    const std::string coding = k->toJson(JsonForm::lossless).dump();
    const std::uint64_t lastWrite = k->lastWriteInTree();

    NoticeRecorder notices;
    StepRecorder steps;
    // Asking through the non-const key is what gives the slot its own target. The coding and the
    // last write were taken before this call, so both can be shown to be unchanged by it.
    const std::shared_ptr<ToDetail> own = k->toDetail(SpecificCondition::condition2, Layer::layer7);
    EXPECT_EQ(notices.count(), 0u);
    EXPECT_EQ(steps.count(), 0u);
    EXPECT_NE(own, shared);
    EXPECT_EQ(reading.toDetail(SpecificCondition::condition2, Layer::layer7), own);
    EXPECT_EQ(k->toDetail(SpecificCondition::condition2, Layer::layer7), own);
    EXPECT_EQ(k->toDetailCollection()->condition2()->layer7(), own);
    EXPECT_EQ(reading.toDetail(SpecificCondition::condition2, Layer::layer6), shared);
    EXPECT_EQ(k->toJson(JsonForm::lossless).dump(), coding);
    EXPECT_EQ(k->lastWriteInTree(), lastWrite);

    // Written, it is coded and counted; the shared default stays as it was.
    own->setIs_repeat(true);
    EXPECT_TRUE(shared->isAtDefaults());
    EXPECT_NE(k->toJson(JsonForm::lossless).dump(), coding);
    EXPECT_GT(k->lastWriteInTree(), lastWrite);

    // Reset touches the targets of their own only; a read-back key shares again where its targets
    // read as defaults ({} or absent), and has its own where they do not.
    own->setIs_repeat(false);
    k->toDetail(SpecificCondition::condition0, Layer::layer0)->setIsCustomized_tap(true);
    const auto back = KeyboardKey::fromJson(k->toJson(JsonForm::lossless));
    const KeyboardKey& backReading = *back;
    // Counts the slots that no longer share the default. Condition 2, layer 7 has its own target
    // in `k`, but was set back to the defaults and so shares again once read; only condition 0,
    // layer 0 differs, which leaves 1.
    std::size_t owned = 0;
    for (SpecificCondition c : allConditions())
        for (Layer l : allLayers()) owned += backReading.toDetail(c, l) != shared;
    EXPECT_EQ(owned, 1u);
    EXPECT_TRUE(backReading.toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized_tap());
}

TEST(KeyboardKey, BindingAddressesTheSlotAndNotifiesItsRow) {
    const auto k = test::key();
    // The binding holds the slot's address, not its target: after set, both get and the key itself
    // return the replacement. The notice comes from the row object of condition 3 under the field
    // `layer5`.
    auto binding = k->toDetailBinding(SpecificCondition::condition3, Layer::layer5);
    // Fetched through the non-const key, the neighbour has its own target, so the last check would
    // notice if it were replaced.
    const auto before = k->toDetail(SpecificCondition::condition3, Layer::layer4);
    const auto replacement = std::make_shared<ToDetail>();
    NoticeRecorder notices;
    binding.set(replacement);
    EXPECT_EQ(notices.fieldsOf(k->toDetailCollection()->condition3().get()), (Fields{"layer5"}));
    EXPECT_EQ(notices.count(), 1u);
    EXPECT_EQ(binding.get(), replacement);
    EXPECT_EQ(k->toDetail(SpecificCondition::condition3, Layer::layer5), replacement);
    EXPECT_EQ(k->toDetail(SpecificCondition::condition3, Layer::layer4), before);
}

TEST(KeyboardKey, ResetAllKeepsEveryTargetObject) {
    const auto k = test::key(FromKeycode(LetterKeys::b), 1.75);
    std::vector<std::shared_ptr<ToDetail>> targets;
    for (SpecificCondition c : allConditions())
        for (Layer l : allLayers()) {
            // The non-const call gives the slot its own target, and `targets` keeps them in loop
            // order. The loop after the reset has to run in the same order, since it compares by
            // index.
            targets.push_back(k->toDetail(c, l));
            targets.back()->setError(true);
        }
    NoticeRecorder notices;
    k->resetAllToDetails();
    std::size_t i = 0;
    for (SpecificCondition c : allConditions())
        for (Layer l : allLayers()) {
            EXPECT_EQ(k->toDetail(c, l), targets[i++]);
            EXPECT_TRUE(k->toDetail(c, l)->isAtDefaults());
        }
    // One full reset per target, condition-major: the notices come target after target.
    std::vector<const void*> order;
    for (const Notice& n : notices.notices())
        if (order.empty() || order.back() != n.object) order.push_back(n.object);
    ASSERT_EQ(order.size(), 90u);
    for (std::size_t t = 0; t < 90; ++t) EXPECT_EQ(order[t], targets[t].get()) << t;
    // The targets' notices add up to 90 times those of the first, so nothing else, such as the key
    // itself, has notified beyond that.
    EXPECT_EQ(notices.count(), 90u * notices.countOf(targets.front().get()));
    EXPECT_EQ(k->unitSize(), 1.75);
    EXPECT_EQ(k->fromDetail()->output(), FromKeycode(LetterKeys::b));
}

TEST(KeyboardKey, PlaceholderIsOneSharedKey) {
    // Both calls have to return the same object, not an equal one.
    const auto& first = KeyboardKey::placeholder();
    EXPECT_EQ(first, KeyboardKey::placeholder());
    EXPECT_NE(first, test::key());
    EXPECT_EQ(first->fromDetail()->output(), FromKeycode(LetterKeys::a));
    EXPECT_EQ(first->keyShape(), KeyShape::square);
}

TEST(KeyboardKey, SettersNotifyAndUndo) {
    const auto k = test::key();
    StepRecorder steps;
    NoticeRecorder notices;
    k->setUnitSize(2.0);
    k->setKeyShape(KeyShape::enter_UK);
    k->setIsSpacer(true);
    k->setIndicator(true);
    EXPECT_EQ(notices.fieldsOf(k.get()), (Fields{"unitSize", "keyShape", "isSpacer", "indicator"}));
    // Asserted, not just expected, because the next line reads an element by index.
    ASSERT_EQ(steps.count(), 4u);
    // Step 1 belongs to setKeyShape. It is undone on its own, out of order, and brings back the
    // shape the key had before that call.
    steps.steps()[1].undo();
    EXPECT_EQ(k->keyShape(), KeyShape::square);
}

TEST(KeyboardKey, RoundTripKeepsIdentityAndContents) {
    const auto k = test::key(FromKeycode(FromKeycode::ArrowKeys::up_arrow), 1.25, false, KeyShape::arrow_Up);
    // One target is changed first, so that the round trip also carries a slot that is not at its
    // defaults. The id survives, but the source is a new object.
    k->toDetail(SpecificCondition::condition2, Layer::layer7)->setIsUserCustomJSONEnabled(true);
    const auto back = KeyboardKey::fromJson(Json::parse(k->toJson().dump()));
    EXPECT_EQ(back->id(), k->id());
    EXPECT_EQ(back->toJson(), k->toJson());
    EXPECT_NE(back->fromDetail(), k->fromDetail());
}
