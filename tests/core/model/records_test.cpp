/*
 * Checks the two small records that a step is built from, one for an output key with its display
 * and one for modifier flags. The tests cover the text each is written as, which members may be
 * absent or null when read, the kind of error for bad input, and that copy transfers values
 * through notifying setters. failureKind serves the rejection checks of both records.
 */
#include <gtest/gtest.h>

#include "NoticeRecorder.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"

using namespace kq;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Kind = DecodingError::Kind;
using Fields = std::vector<std::string>;

namespace {
// Decodes the text as modifier flags or as an output record, depending on the second argument, and
// returns the kind of the error thrown.
Kind failureKind(const char* json, bool modifiers) {
    try {
        if (modifiers) WithModifier::fromJson(Json::parse(json));
        else OutputAndDisplay::fromJson(Json::parse(json));
    } catch (const DecodingError& e) {
        return e.kind();
    }
    // Marks the test as failed by itself. The value returned next is a real kind, so a case
    // expecting dataCorrupted would otherwise pass when decoding succeeds.
    ADD_FAILURE() << "read " << json;
    return Kind::dataCorrupted;
}
} // namespace

TEST(OutputAndDisplay, FileFormLeavesOutDefaults) {
    // Display is written even at its default, the other members only when they differ. The first
    // two cases differ just in output: an uncustomized key is left out, whereas vk_none is a
    // choice and is written.
    struct Case {
        ToKeycode output;
        const char* display;
        bool symbol;
        Layer layer;
        const char* json;
    } cases[] = {
        {ToKeycode::notCustomized(), "none", false, Layer::layer0, R"({"display":"none"})"},
        {ToKeycode(ToKeycode::DisableThisKey::vk_none), "none", false, Layer::layer0,
         R"({"output":{"disable_this_key":{"_0":"vk_none"}},"display":"none"})"},
        {ToKeycode(ToKeycode::LayerKeys::layer3), "L3", true, Layer::layer3,
         R"({"output":{"layer_keys":{"_0":"layer3"}},"display":"L3","isSFSymbol":true,"layerKey":"layer3"})"},
    };
    for (const auto& c : cases) {
        auto record = std::make_shared<OutputAndDisplay>(c.output, c.display, c.symbol, c.layer);
        // Comparing dumped text fixes the member order as well as the values.
        EXPECT_EQ(record->toJson().dump(), c.json);
        auto read = OutputAndDisplay::fromJson(Json::parse(c.json));
        EXPECT_EQ(read->output(), c.output);
        EXPECT_EQ(read->display(), c.display);
        EXPECT_EQ(read->isSFSymbol(), c.symbol);
        EXPECT_EQ(read->layerKey(), c.layer);
        // Reading the lossless form must lead back to the same short form, so both describe the
        // same record.
        EXPECT_EQ(OutputAndDisplay::fromJson(record->toJson(JsonForm::lossless))->toJson(), record->toJson());
    }
    // Null or false for an optional member gives its default, and the unknown member "other" is
    // ignored.
    auto defaults = OutputAndDisplay::fromJson(
        Json::parse(R"({"display":"x","isSFSymbol":false,"output":null,"layerKey":null,"other":1})"));
    EXPECT_TRUE(defaults->output().isNotCustomized());
    EXPECT_FALSE(defaults->isSFSymbol());
    EXPECT_EQ(defaults->layerKey(), Layer::layer0);
}

// Display is required, so leaving it out and setting it to null are separate errors. A wrong JSON
// type is a typeMismatch, while a string naming no known layer or letter is dataCorrupted. An
// output object without any case counts as a typeMismatch.
TEST(OutputAndDisplay, Rejections) {
    EXPECT_EQ(failureKind(R"({})", false), Kind::keyNotFound);
    EXPECT_EQ(failureKind(R"({"display":null})", false), Kind::valueNotFound);
    EXPECT_EQ(failureKind(R"({"display":1})", false), Kind::typeMismatch);
    EXPECT_EQ(failureKind(R"({"display":"a","isSFSymbol":1})", false), Kind::typeMismatch);
    EXPECT_EQ(failureKind(R"({"display":"a","layerKey":"layer9"})", false), Kind::dataCorrupted);
    EXPECT_EQ(failureKind(R"({"display":"a","output":{"letter_keys":{"_0":"ä"}}})", false), Kind::dataCorrupted);
    EXPECT_EQ(failureKind(R"({"display":"a","output":{}})", false), Kind::typeMismatch);
    EXPECT_EQ(failureKind(R"("a")", false), Kind::typeMismatch);
}

TEST(OutputAndDisplay, CopyTakesValuesNotTheObject) {
    auto source =
        std::make_shared<OutputAndDisplay>(ToKeycode(ToKeycode::LayerKeys::layer2), "L2", true, Layer::layer2);
    auto target = std::make_shared<OutputAndDisplay>();
    NoticeRecorder notices;
    target->copy(*source);
    // Copy reports its four members in this order, and reading the source sends no notices.
    EXPECT_EQ(notices.fieldsOf(target.get()), (Fields{"output", "display", "isSFSymbol", "layerKey"}));
    EXPECT_EQ(notices.countOf(source.get()), 0u);
    EXPECT_EQ(target->toJson(), source->toJson());
    source->setDisplay("changed");
    EXPECT_EQ(target->display(), "L2");
}

TEST(WithModifier, Coding) {
    // The fourth case lists command before modifier and is written the other way round, so output
    // order does not follow input. In the second, shift is on while isWithModifier stays false:
    // neither flag is derived from the other.
    struct Case {
        const char* in;
        const char* out;
        bool modifier, shift, command, option;
    } cases[] = {
        {R"({})", R"({})", false, false, false, false},
        {R"({"isWithShift":true})", R"({"isWithShift":true})", false, true, false, false},
        {R"({"isWithShift":false})", R"({})", false, false, false, false},
        {R"({"isWithCommand":true,"isWithModifier":true})", R"({"isWithModifier":true,"isWithCommand":true})", true,
         false, true, false},
        {R"({"isWithOption":null,"unknown":3})", R"({})", false, false, false, false},
    };
    for (const auto& c : cases) {
        auto flags = WithModifier::fromJson(Json::parse(c.in));
        EXPECT_EQ(flags->toJson().dump(), c.out) << c.in;
        EXPECT_EQ(flags->isWithModifier(), c.modifier) << c.in;
        EXPECT_EQ(flags->isWithShift(), c.shift) << c.in;
        EXPECT_EQ(flags->isWithCommand(), c.command) << c.in;
        EXPECT_EQ(flags->isWithOption(), c.option) << c.in;
    }
    // Off is a new object's value, so the lossless form leaves it out as well.
    EXPECT_EQ(std::make_shared<WithModifier>()->toJson(JsonForm::lossless), Json::object());
    // Numbers and strings are not converted to booleans, so 1 and "true" are both rejected.
    EXPECT_EQ(failureKind(R"({"isWithShift":1})", true), Kind::typeMismatch);
    EXPECT_EQ(failureKind(R"({"isWithFunction":"true"})", true), Kind::typeMismatch);
    EXPECT_EQ(failureKind(R"([])", true), Kind::typeMismatch);
}

// Reading one flag still runs six setters, the absent ones included, so six notices appear while
// no step is recorded.
TEST(WithModifier, DecoderSetsThroughSettersWithoutRecording) {
    StepRecorder steps;
    NoticeRecorder notices;
    auto flags = WithModifier::fromJson(Json::parse(R"({"isWithControl":true})"));
    // The object does not exist when the recorder starts, so its notices are picked out by address
    // once decoding has returned.
    EXPECT_EQ(notices.fieldsOf(flags.get()), (Fields{"isWithModifier", "isWithShift", "isWithControl", "isWithCommand",
                                                     "isWithOption", "isWithFunction"}));
    EXPECT_EQ(steps.count(), 0u);
}

TEST(WithModifier, CopyNotifiesAllSixAndStaysSeparate) {
    auto source = WithModifier::fromJson(Json::parse(R"({"isWithModifier":true,"isWithShift":true})"));
    auto target = std::make_shared<WithModifier>();
    target->copy(*source);
    EXPECT_EQ(target->toJson(), source->toJson());
    source->setIsWithShift(false);
    EXPECT_TRUE(target->isWithShift());

    // Created after the first copy, so the count covers just the self-copy. Six notices with
    // unchanged values show that the setters report regardless, and the flags survive because copy
    // does not clear the target before reading.
    NoticeRecorder notices;
    target->copy(*target);
    EXPECT_EQ(notices.countOf(target.get()), 6u);
    EXPECT_TRUE(target->isWithModifier());
    EXPECT_TRUE(target->isWithShift());
}
