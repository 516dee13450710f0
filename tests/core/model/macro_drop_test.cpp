/*
 * Follows a macro dropped on a configuration as JSON text. The payload is the macro's own toJson
 * output; macroFromDropPayload turns it into a separate object or returns null, and
 * addDroppedMacro appends that object to the configuration's macro collection. Reading keeps the
 * ids found in the text, so it is the adding that replaces ids already in use and clears a
 * built-in key. StepRecorder counts the undo steps that the adds leave behind.
 */
#include <gtest/gtest.h>

#include <set>

#include "../store/LibraryFixtures.h"
#include "NoticeRecorder.h"
#include "model/actions/MacroDrop.h"
#include "model/actions/StoredMacros.h"

using namespace kq;
using kq::test::macroNamed;
using kq::test::StepRecorder;

namespace {

using L = ToKeycode::LetterKeys;

std::string payloadOf(const Macro& macro) { return macro.toJson().dump(); }

} // namespace

TEST(MacroDrop, ReadsOnlyMacroPayloads) {
    auto macro = macroNamed("hi", {std::make_shared<ToDetail_macro>(L::h), std::make_shared<ToDetail_macro>(L::i)});
    const auto read = macroFromDropPayload(payloadOf(*macro));
    ASSERT_TRUE(read);
    EXPECT_NE(read, macro);
    EXPECT_EQ(read->id(), macro->id());
    EXPECT_EQ(read->toDetailCollection()->collection().size(), 2u);

    // Still well-formed JSON, so it is refused for the member it lacks and not by the parser.
    Json noSteps = macro->toJson();
    noSteps.erase("toDetailCollection");
    for (const std::string& bad :
         {std::string(), std::string("{"), std::string("[]"), std::string("\"macro\""), noSteps.dump(),
          std::string(R"({"id": "nope", "name": "x", "dictionary_key": null, "toDetailCollection": {}})"),
          std::string(maxMacroPayloadSize + 1, ' ')}) {
        // The cut to 80 characters keeps the oversized payload from flooding a failure message.
        EXPECT_EQ(macroFromDropPayload(bad), nullptr) << bad.substr(0, 80);
    }
}

TEST(MacroDrop, AppendsAsOneUndoStepWithFreshIdsWhereTheyCollide) {
    auto configuration = kq::test::smallConfiguration("target");
    auto existing = macroNamed("existing", {std::make_shared<ToDetail_macro>(L::a)});
    configuration->macroCollection()->setCollection({existing});

    // Created after the collection is seeded, so the count below covers the two drops alone.
    StepRecorder steps;
    // The same macro dropped twice: a copy of one already listed, then another copy.
    const std::string payload = payloadOf(*existing);
    // Each drop needs an object of its own. Both start with the id of the listed macro and the id
    // of its step.
    auto first = macroFromDropPayload(payload);
    auto second = macroFromDropPayload(payload);
    addDroppedMacro(*configuration, first);
    addDroppedMacro(*configuration, second);
    EXPECT_EQ(steps.count(), 2u);

    const auto macros = configuration->macroCollection()->collection();
    ASSERT_EQ(macros.size(), 3u);
    EXPECT_EQ(macros[0], existing);
    // The dropped object itself is listed, so a colliding id is replaced on that object and not on
    // another copy.
    EXPECT_EQ(macros[1], first);
    EXPECT_EQ(macros[2], second);
    std::set<Uuid> macroIds, stepIds;
    for (const auto& macro : macros) {
        macroIds.insert(macro->id());
        const auto list = macro->toDetailCollection()->collection();
        ASSERT_EQ(list.size(), 1u) << macro->name(); // the order list follows new step ids
        stepIds.insert(list.front()->id());
    }
    EXPECT_EQ(macroIds.size(), 3u);
    EXPECT_EQ(stepIds.size(), 3u);
    EXPECT_EQ(existing->id(), Macro::fromJson(Json::parse(payload))->id()); // the listed one keeps its id

    // A macro new to the configuration keeps its id.
    auto fresh = macroNamed("fresh");
    const Uuid freshId = fresh->id();
    addDroppedMacro(*configuration, macroFromDropPayload(payloadOf(*fresh)));
    EXPECT_EQ(configuration->macroCollection()->collection().back()->id(), freshId);

    // Three drops are recorded by now. Undoing the newest and then the step at index 1 takes four
    // macros down to two.
    steps.last().undo();
    steps.steps()[1].undo();
    EXPECT_EQ(configuration->macroCollection()->collection().size(), 2u);
}

TEST(MacroDrop, BuiltInMacroBecomesAUserMacro) {
    auto configuration = kq::test::smallConfiguration("target");
    const auto& builtIn = storedMacros().find("()");
    ASSERT_TRUE(builtIn);
    auto dropped = macroFromDropPayload(payloadOf(*builtIn));
    ASSERT_TRUE(dropped);
    addDroppedMacro(*configuration, dropped);

    const auto macros = configuration->macroCollection()->collection();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_FALSE(macros[0]->dictionary_key());
    EXPECT_EQ(macros[0]->name(), builtIn->name());
    // Without a dictionary_key the identifier is the id text, and the lookup below finds the macro
    // by it.
    EXPECT_EQ(macros[0]->macroIdentifier(), macros[0]->id().text());
    EXPECT_EQ(configuration->macroCollection()->macro(macros[0]->id().text()), macros[0]);
    EXPECT_TRUE(builtIn->dictionary_key()); // the library's macro is untouched
}
