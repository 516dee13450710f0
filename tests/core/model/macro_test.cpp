/*
 * Checks macros from the built-in tables through lookup to their JSON form. The tables are built
 * from key and keycode lists, merged into one, and searched by MacroCollection::macro before the
 * user's own macros. A collection keeps its members apart from a list of ids that gives their
 * order, and collection() joins the two, so many cases here change one and watch the other. The
 * same pairing holds the steps inside a macro. Reading must restore ids, order and back links,
 * while marks that belong to a running session are dropped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "../CapturedDiagnostics.h"
#include "NoticeRecorder.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"

using namespace kq;
using Kind = DecodingError::Kind;

namespace {

using Steps = ToDetail_macroCollection::Steps;

// Goes through collection(), so the codes come in the order of the id list, which is the order the
// comparisons rely on.
std::vector<ToKeycode> outputsOf(const Macro& macro) {
    std::vector<ToKeycode> out;
    for (const auto& step : macro.toDetailCollection()->collection()) out.push_back(step->outputAndDisplay()->output());
    return out;
}

// The empty dictionary_key is what makes this a user macro: it is then found by its id and not by
// a key.
std::shared_ptr<Macro> userMacroNamed(const std::string& name, Steps steps = {}) {
    return std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char may hold. It works byte by byte, which is enough for the id text it is given here.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns the kind of error that reading raises. If reading succeeds, the failure is recorded
// first, so the value returned after it cannot make a case that expects dataCorrupted pass.
Kind failureKind(const Json& json) {
    try {
        Macro::fromJson(json);
    } catch (const DecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "read " << json.dump();
    return Kind::dataCorrupted;
}

using L = ToKeycode::LetterKeys;

} // namespace

// --- the built-in library ---------------------------------------------------------------------

TEST(StoredMacros, TablesHoldEveryEntryOnce) {
    EXPECT_EQ(storedKanaMacros().size(), 139u);
    EXPECT_EQ(storedOperatorMacros().size(), 13u);
    EXPECT_EQ(storedBracketMacros().size(), 5u);
    // 139 + 13 + 5 = 157, so the total also shows that no key is lost to a clash between the three
    // tables.
    EXPECT_EQ(storedMacros().size(), 157u);
    // Built once: the merged lookup hands out the tables' own objects on every use.
    EXPECT_EQ(&storedMacros(), &storedMacros());
    // These compare shared pointers, so they ask for the same object and not merely an equal
    // macro.
    EXPECT_EQ(storedMacros().find("か"), storedKanaMacros().find("か"));
    EXPECT_EQ(storedMacros().find("()"), storedBracketMacros().find("()"));
    EXPECT_EQ(storedMacros().find("->"), storedOperatorMacros().find("->"));
    for (const auto& macro : storedMacros().macros()) {
        ASSERT_TRUE(macro->dictionary_key());
        EXPECT_EQ(macro->name(), *macro->dictionary_key());
        EXPECT_FALSE(macro->toDetailCollection()->collection().empty()) << macro->name();
        // A library macro belongs to no collection, so its back link stays null.
        EXPECT_EQ(macro->array(), nullptr);
    }
}

TEST(StoredMacros, EntriesTypeTheirKeys) {
    using CS = ToKeycode::ControlsAndSymbols;
    using SS = ToKeycode::ShiftSymbols;
    using AK = ToKeycode::ArrowKeys;
    // The codes are the keystrokes in order. Kana are spelled in romaji, so か is k then a, and ん
    // takes n twice. A bracket or quote pair ends with a left arrow, which puts the cursor between
    // the two characters.
    struct Case {
        const char* key;
        std::vector<ToKeycode> codes;
    } cases[] = {
        {"か", {L::k, L::a}},
        {"ん", {L::n, L::n}},
        {"っ", {L::x, L::t, L::u}},
        {"ゔ", {L::v, L::u}},
        {"ぴゃ", {L::p, L::y, L::a}},
        {"びゃ", {L::b, L::y, L::a}},
        {"でぇ", {L::d, L::h, L::e}},
        {"()", {SS::open_parenthesis, SS::close_parenthesis, AK::left_arrow}},
        {"\"\"", {SS::double_quotation, SS::double_quotation, AK::left_arrow}},
        {"&&", {SS::ampersand, SS::ampersand}},
        {"<-", {SS::less_than, CS::hyphen}},
    };
    for (const auto& c : cases) {
        auto macro = storedMacros().find(c.key);
        ASSERT_TRUE(macro) << c.key;
        EXPECT_EQ(outputsOf(*macro), c.codes) << c.key;
    }
    // Shifted characters come from the key code, never from modifier flags; steps carry the
    // catalogue's keytop.
    for (const auto& step : storedMacros().find("&&")->toDetailCollection()->collection()) {
        // An empty object is how a step without modifier flags is written.
        EXPECT_EQ(step->withModifier()->toJson(), Json::object());
        EXPECT_FALSE(step->error());
        EXPECT_FALSE(step->indicator());
        const DisplayInfo info = step->outputAndDisplay()->output().displayInfo(KeycodeRegion::ANSI);
        EXPECT_EQ(step->outputAndDisplay()->display(), info.display);
        EXPECT_EQ(step->outputAndDisplay()->isSFSymbol(), info.isSFSymbol);
        EXPECT_EQ(step->outputAndDisplay()->layerKey(), Layer::layer0);
    }
    EXPECT_FALSE(storedMacros().find("でょ"));
}

TEST(StoredMacros, DuplicatesAndConflictsKeepTheFirst) {
    // The second "ab" has another code, so the output checked below tells which entry was kept.
    // Two of the three entries remain.
    const StoredMacroSource source[] = {{"ab", {L::a}}, {"ab", {L::b}}, {"cd", {L::c}}};
    StoredMacroTable table;
    {
        // The block ends this capture before the merge starts its own, so each expected text holds
        // the messages of one operation.
        test::CapturedDiagnostics logged;
        table = makeStoredMacros(source);
        EXPECT_EQ(logged.text(), "Warning: Duplicate key detected - 'ab' was already added. Skipping this entry.\n");
    }
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(outputsOf(*table.find("ab")), std::vector<ToKeycode>{L::a});

    const StoredMacroSource later[] = {{"cd", {L::z}}, {"ef", {L::e}}};
    const StoredMacroTable second = makeStoredMacros(later);
    // The order of the tables decides a conflict: "cd" is in both, and the one from the first
    // table stays.
    const std::array<const StoredMacroTable*, 2> tables{&table, &second};
    test::CapturedDiagnostics logged;
    const StoredMacroTable merged = mergeStoredMacros(tables);
    EXPECT_EQ(logged.text(), "Conflict for key 'cd'. Keeping existing value.\n");
    // Two entries from each table, less the shared "cd", make three.
    EXPECT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged.find("cd"), table.find("cd"));
    EXPECT_EQ(merged.find("ef"), second.find("ef"));

    // The real tables share no key and build silently.
    testing::internal::CaptureStdout();
    EXPECT_EQ(storedMacros().size(), 157u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// U+3099 is the combining voiced mark and U+309A the semi-voiced one. A kana and its mark become
// one character only where such a character exists; otherwise the text comes back unchanged. A
// mark with nothing before it stays too, and text after a composed pair is kept, as in ひ + U+309A
// + ゃ giving ぴゃ.
TEST(StoredMacros, ComposesKanaSoundMarks) {
    struct Case {
        const char* text;
        const char* composed;
    } cases[] = {
        {"か\u3099", "が"},           {"は\u309A", "ぱ"},     {"は\u3099", "ば"},
        {"ほ\u309A", "ぽ"},           {"つ\u3099", "づ"},     {"う\u3099", "ゔ"},
        {"う\u3099ぁ", "ゔぁ"},       {"ひ\u309Aゃ", "ぴゃ"}, {"っ\u3099", "っ\u3099"}, // small tsu has no voiced form
        {"か\u309A", "か\u309A"},                                                       // no semi-voiced ka
        {"\u3099", "\u3099"},         {"ab", "ab"},           {"", ""},
        {"\xFF\u3099", "\xFF\u3099"}, // not UTF-8: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(composeKanaMarks(c.text), c.composed) << c.text;
}

// --- lookup by macro identifier -----------------------------------------------------------------

TEST(MacroLookup, ResolvesBuiltInKeysAndUserIds) {
    auto first = userMacroNamed("first");
    auto second = userMacroNamed("second");
    auto collection = MacroCollection::make({first, second});
    auto empty = MacroCollection::make();

    // An identifier is either a key of the built-in tables or the id of a listed user macro. Text
    // that is neither gives null: は + U+309A + ゃ composes to ぱゃ, which is no key, and an id with a
    // leading space does not parse as one.
    struct Case {
        std::string identifier;
        std::shared_ptr<Macro> expected;
    } cases[] = {
        {"か", storedKanaMacros().find("か")},
        {"か\u3099", storedKanaMacros().find("が")}, // decomposed form finds the composed key
        {"は\u309Aゃ", nullptr},                     // not a key of the table
        {"ひ\u309Aゃ", storedKanaMacros().find("ぴゃ")},
        {"+=", storedOperatorMacros().find("+=")},
        {second->id().text(), second},          // as the program writes it
        {lowerCase(first->id().text()), first}, // either letter case parses
        {Uuid::random().text(), nullptr},       // no such macro
        {defaultMacroIdentifier(), nullptr},    // the default macro is in no collection
        {"", nullptr},
        {"abc", nullptr},
        {"でょ", nullptr},
        {" " + first->id().text(), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(collection->macro(c.identifier), c.expected) << c.identifier;
    // Built-in keys resolve even through a collection without macros, while a user id is found
    // only in the collection that lists it.
    EXPECT_EQ(empty->macro("か"), storedKanaMacros().find("か"));
    EXPECT_EQ(empty->macro(first->id().text()), nullptr);
}

TEST(MacroLookup, FollowsTheOrderList) {
    auto listed = userMacroNamed("listed");
    auto hidden = userMacroNamed("hidden");
    auto twin = userMacroNamed("twin");
    // Gives two distinct macros the same id, which the order cases further down need.
    twin->setId(listed->id());
    auto collection = MacroCollection::make({listed, hidden});
    // Only the order list changes here. The other macro is still a member of the collection, but
    // no entry names it.
    collection->setIdsInOrderCollection({CustomUUID{listed->id()}});
    // A macro whose id the order list leaves out is neither listed nor found.
    EXPECT_EQ(collection->collection(), MacroCollection::Macros{listed});
    EXPECT_EQ(collection->macro(hidden->id().text()), nullptr);

    // Two macros with one id: the first of the order wins, whichever way the relationship runs.
    collection->setCollection({twin, listed});
    // Both entries of the order list hold the same id, so the id alone cannot tell the two apart.
    // The pair is set in both orders to show that position decides.
    EXPECT_EQ(collection->macro(listed->id().text()), twin);
    collection->setCollection({listed, twin});
    EXPECT_EQ(collection->macro(listed->id().text()), listed);

    // A built-in key names the library's macro even when a user macro carries that key.
    auto copy = std::make_shared<Macro>("か", std::string("か"), ToDetail_macroCollection::make());
    // This copy is listed and carries the key, yet has no steps. Returning it in place of the
    // library's macro would make the key type nothing.
    collection->setCollection({copy});
    EXPECT_EQ(collection->macro("か"), storedKanaMacros().find("か"));
}

TEST(DefaultMacro, IsOneSharedEmptyMacro) {
    const auto& macro = userMacro();
    EXPECT_EQ(macro, userMacro());
    EXPECT_EQ(macro->name(), "user Macro");
    EXPECT_FALSE(macro->dictionary_key());
    EXPECT_TRUE(macro->toDetailCollection()->collection().empty());
    EXPECT_EQ(macro->array(), nullptr);
    EXPECT_EQ(defaultMacroIdentifier(), macro->id().text());
    // A new target refers to the default macro by id in both its tap and hold fields. The shared
    // object must therefore keep one id for as long as the program runs.
    ToDetail target;
    EXPECT_EQ(target.macro_id_tap(), macro->id().text());
    EXPECT_EQ(target.macro_id_hold(), macro->id().text());
}

// --- coding -----------------------------------------------------------------------------------

TEST(Macro, RoundTripKeepsIdentityAndOrder) {
    auto h = std::make_shared<ToDetail_macro>(L::h);
    auto i = std::make_shared<ToDetail_macro>(L::i);
    auto macro = userMacroNamed("greet", {h, i});
    // Reverses the order in which the steps were added, so a reader that ignored the id list would
    // give h before i and fail below.
    macro->toDetailCollection()->setCollection({i, h});
    const Json json = macro->toJson();
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_TRUE(json.at("dictionary_key").is_null());
    // Each entry of the order list is an object with an id member, not a bare string.
    EXPECT_EQ(json.at("toDetailCollection").at("idsInOrderCollection"),
              Json::parse(R"([{"id":")" + i->id().text() + R"("},{"id":")" + h->id().text() + R"("}])"));

    auto read = Macro::fromJson(json);
    EXPECT_EQ(read->id(), macro->id());
    EXPECT_EQ(read->name(), "greet");
    EXPECT_FALSE(read->dictionary_key());
    const auto steps = read->toDetailCollection()->collection();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->id(), i->id());
    EXPECT_EQ(steps[1]->id(), h->id());
    // The back link is not part of the JSON, so reading has to set it again on each step.
    EXPECT_EQ(steps[0]->array(), read->toDetailCollection());
    EXPECT_EQ(read->toJson(), json);

    // A built-in key is written and read back as it is. Clearing it belongs to adding a dropped
    // macro, not to decoding.
    auto builtIn = Macro::fromJson(storedMacros().find("()")->toJson());
    EXPECT_EQ(builtIn->dictionary_key(), std::optional<std::string>("()"));
}

TEST(Macro, ReadingRules) {
    const std::string id = Uuid::random().text();
    const std::string steps = R"({"_collection":[],"idsInOrderCollection":[]})";
    auto noKey = Macro::fromJson(
        Json::parse(R"({"id":")" + id + R"(","name":"n","toDetailCollection":)" + steps + R"(,"extra":1})"));
    // A missing dictionary_key reads the same as null, and the unknown member "extra" is ignored.
    EXPECT_FALSE(noKey->dictionary_key());
    EXPECT_EQ(noKey->id().text(), id);

    struct Case {
        std::string json;
        Kind kind;
    } cases[] = {
        {R"({"name":"n","toDetailCollection":)" + steps + "}", Kind::keyNotFound},
        {R"({"id":")" + id + R"(","toDetailCollection":)" + steps + "}", Kind::keyNotFound},
        {R"({"id":")" + id + R"(","name":"n"})", Kind::keyNotFound},
        {R"({"id":")" + id + R"(","name":"n","toDetailCollection":{"_collection":[]}})", Kind::keyNotFound},
        {R"({"id":")" + id + R"(","name":"n","toDetailCollection":{"idsInOrderCollection":[]}})", Kind::keyNotFound},
        {R"({"id":"not a uuid","name":"n","toDetailCollection":)" + steps + "}", Kind::dataCorrupted},
        {R"({"id":")" + id + R"(","name":3,"toDetailCollection":)" + steps + "}", Kind::typeMismatch},
        {R"({"id":")" + id + R"(","name":"n","dictionary_key":1,"toDetailCollection":)" + steps + "}",
         Kind::typeMismatch},
    };
    // The kind tells what was wrong: a required member is missing, an id is text that is no UUID,
    // or a value has the wrong JSON type. The optional dictionary_key may be absent or null, but a
    // number there is still a type mismatch.
    for (const auto& c : cases) EXPECT_EQ(failureKind(Json::parse(c.json)), c.kind) << c.json;

    // Both members are required even when the one present is empty; neither is rebuilt from the
    // other.
    EXPECT_THROW(MacroCollection::fromJson(Json::parse(R"({"_collection":[]})")), DecodingError);
    EXPECT_THROW(MacroCollection::fromJson(Json::parse(R"({"idsInOrderCollection":[]})")), DecodingError);
}

TEST(MacroCollection, OrderSurvivesWritingAndReading) {
    auto a = userMacroNamed("a");
    auto b = userMacroNamed("b");
    auto c = userMacroNamed("c");
    auto collection = MacroCollection::make({a, b, c});
    EXPECT_EQ(collection->collection(), (MacroCollection::Macros{a, b, c}));
    EXPECT_EQ(a->array(), collection);
    collection->setCollection({c, b, a});
    // A stale order entry stays through writing and reading.
    auto ids = collection->idsInOrderCollection();
    const Uuid stale = Uuid::random();
    // The unknown id goes between the first and second entries, so the order is c, stale, b, a.
    // Listing skips it and gives c, b, a, while the id list itself comes back whole.
    ids.insert(ids.begin() + 1, CustomUUID{stale});
    collection->setIdsInOrderCollection(ids);

    auto read = MacroCollection::fromJson(collection->toJson());
    std::vector<std::string> names;
    for (const auto& macro : read->collection()) names.push_back(macro->name());
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(read->idsInOrderCollection(), ids);
}

// --- steps ------------------------------------------------------------------------------------

TEST(ToDetail_macro, NewStepsAndTheirCoding) {
    // Without a legend argument the step takes the catalogue's ANSI keytop. A legend that is given
    // is kept as it is, even an empty one, so empty text does not mean "use the default".
    auto labelled = std::make_shared<ToDetail_macro>(ToKeycode::ArrowKeys::left_arrow);
    const DisplayInfo info = ToKeycode(ToKeycode::ArrowKeys::left_arrow).displayInfo(KeycodeRegion::ANSI);
    EXPECT_EQ(labelled->outputAndDisplay()->display(), info.display);
    EXPECT_EQ(labelled->outputAndDisplay()->isSFSymbol(), info.isSFSymbol);
    EXPECT_EQ(std::make_shared<ToDetail_macro>(L::a, std::string("none"))->outputAndDisplay()->display(), "none");
    EXPECT_EQ(std::make_shared<ToDetail_macro>(L::a, std::string())->outputAndDisplay()->display(), "");

    const Json json = labelled->toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    // Json keeps its members in insertion order, so this fixes the order in which a step is
    // written.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "outputAndDisplay", "withModifier", "error", "indicator"}));
    EXPECT_EQ(json.at("withModifier"), Json::object());

    auto read = ToDetail_macro::fromJson(json);
    EXPECT_EQ(read->id(), labelled->id());
    EXPECT_TRUE(*read == *labelled);
    EXPECT_FALSE(*read == *ToDetail_macro::placeholder());
    EXPECT_EQ(read->toJson(), json);
}

TEST(ToDetail_macro, ReadingRulesAndRecordingMarker) {
    auto step = std::make_shared<ToDetail_macro>(L::b);
    step->setIndicator(true);
    step->setError(true);
    // Both marks are set on the step, yet the JSON holds false for them, since they describe a
    // running session and not the macro.
    Json json = step->toJson();
    EXPECT_FALSE(json.at("indicator").get<bool>()); // a stored step is never marked
    EXPECT_FALSE(json.at("error").get<bool>());
    // The writer no longer gives true here, so the JSON is edited by hand to show that the reader
    // drops the marks by itself.
    json["indicator"] = true;
    json["error"] = true; // as an earlier version wrote a mark
    auto read = ToDetail_macro::fromJson(json);
    EXPECT_FALSE(read->indicator()); // never recording after a load
    EXPECT_FALSE(read->error());     // nor marked by an export of another session

    // The two marks are still required members, although their values are not used after reading.
    for (const char* member : {"id", "outputAndDisplay", "withModifier", "error", "indicator"}) {
        Json missing = json;
        missing.erase(member);
        try {
            ToDetail_macro::fromJson(missing);
            ADD_FAILURE() << member;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::keyNotFound) << member;
        }
    }
    Json wrong = json;
    wrong["indicator"] = "yes";
    // The type of a mark is checked as well, so text in place of a boolean stops the reading.
    EXPECT_THROW(ToDetail_macro::fromJson(wrong), DecodingError);
}

TEST(ToDetail_macro, PlaceholderAndApply) {
    const auto& placeholder = ToDetail_macro::placeholder();
    // Comparing the pointers shows that one shared placeholder is handed out on both calls.
    EXPECT_EQ(placeholder, ToDetail_macro::placeholder());
    EXPECT_EQ(placeholder->outputAndDisplay()->output(), ToKeycode(L::a));
    EXPECT_EQ(placeholder->outputAndDisplay()->display(), "none");
    EXPECT_FALSE(placeholder->outputAndDisplay()->isSFSymbol());

    auto step = std::make_shared<ToDetail_macro>(L::a);
    // Taken before apply, to show that it writes into the step's existing records and does not
    // replace them. Code that holds on to either record then sees the new values.
    const auto record = step->outputAndDisplay();
    const auto flags = step->withModifier();
    auto source = std::make_shared<OutputAndDisplay>(ToKeycode(L::z), "Z", false, Layer::layer0);
    auto modifiers = std::make_shared<WithModifier>();
    modifiers->setIsWithShift(true);
    step->apply(*source, *modifiers);
    EXPECT_EQ(step->outputAndDisplay(), record);
    EXPECT_EQ(step->withModifier(), flags);
    EXPECT_EQ(record->output(), ToKeycode(L::z));
    EXPECT_TRUE(flags->isWithShift());
    // The values were copied, so a later change to the source must not reach the step.
    source->setDisplay("changed later");
    EXPECT_EQ(record->display(), "Z");
}

TEST(ToDetail_macroCollection, OrderedSetterUnlinksDroppedSteps) {
    auto a = std::make_shared<ToDetail_macro>(L::a);
    auto b = std::make_shared<ToDetail_macro>(L::b);
    auto c = std::make_shared<ToDetail_macro>(L::c);
    auto list = ToDetail_macroCollection::make({a, b, c});
    EXPECT_EQ(list->collection(), (Steps{a, b, c}));
    // Created after the list is filled, so it sees the notices of the reorder alone.
    test::NoticeRecorder notices;
    list->setCollection({c, a, b});
    // The id list is announced before the members. An observer that acts on the first notice may
    // therefore still find the old members.
    EXPECT_EQ(notices.fieldsOf(list.get()), (std::vector<std::string>{"idsInOrderCollection", "_collection"}));
    EXPECT_EQ(list->collection(), (Steps{c, a, b}));
    list->setCollection({a, c});
    EXPECT_EQ(list->collection(), (Steps{a, c}));
    // The dropped step loses its back link to the list, while a step that stays keeps it.
    EXPECT_EQ(b->array(), nullptr);
    EXPECT_EQ(a->array(), list);

    auto empty = ToDetail_macroCollection::make();
    // An empty list still writes both members, since reading fails if either is missing.
    EXPECT_EQ(empty->toJson(), Json::parse(R"({"_collection":[],"idsInOrderCollection":[]})"));
}
