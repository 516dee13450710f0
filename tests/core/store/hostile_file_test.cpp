// Configuration files made to hurt: syntax errors, deep nesting, thousands of keys, huge names,
// memory running out. Each is refused with a message that says why, and nothing is built or stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "MemoryCap.h"
#include "StoreTestSupport.h"
#include "model/actions/DragClass.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

namespace {

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// A small configuration's file (90 keys) whose main device's first row holds `keys` bare keys
// (no target set) instead of its one: 89 + `keys` in all.
// With `customised`, every key sets all of its 90 targets (default ones cost next to nothing).
std::string fileWithKeys(std::size_t keys, bool customised = false) {
    Json json = kq::test::smallConfiguration("Many keys")->toJson();
    Json& block = json["keymap"]["main"]["mainRows"];
    Json key = block["row1"].at(0);
    if (customised) {
        Json matrix = Json::object();
        for (SpecificCondition condition : allConditions())
            for (Layer layer : allLayers())
                matrix[std::string(rawValue(condition))][std::string(rawValue(layer))] = {{"isCustomized_tap", true}};
        key["toDetailCollection"] = matrix;
    }
    block["row1"] = Json::array();
    block["idsInOrderRow1"] = Json::array();
    for (std::size_t i = 0; i < keys; ++i) {
        key["id"] = Uuid::random().text();
        block["idsInOrderRow1"].push_back(Json{{"id", key["id"]}});
        block["row1"].push_back(key);
    }
    return json.dump();
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

} // namespace

// A syntax error says in plain words what is wrong and where; a file that ends too early (cut
// in half by a failed copy) is called cut short.
TEST(HostileFile, SyntaxErrorsNameTheirReasonAndByteOffset) {
    struct Case {
        std::string bytes;
        std::string start;
        std::string reason;
        std::string where;
    };
    const std::string notJson = "The file is not a JSON document: ";
    const std::string cutShort = "The file is cut short: ";
    const std::string whole = R"({"name": "a", "keymap": {"other": {}, "main": {}}})";
    const std::vector<Case> cases{
        {"not json at all", notJson, "it holds a word that JSON does not know", "byte offset 1, line 1, column 2"},
        {"{\"name\": \"a\",\n \"b\": }", notJson, "a \"}\" stands where JSON does not allow it",
         "byte offset 20, line 2, column 7"},
        {"{} trailing", notJson, "more follows after its JSON document ends", "byte offset 5, line 1, column 6"},
        {"{\"name\": ", cutShort, "ends before it is complete", "byte offset 9"},
        {whole.substr(0, whole.size() / 2), cutShort, "ends before it is complete", "line 1"},
        {"{\"name\": \"" + std::string(100'000, 'x'), notJson, "a text in it has no closing quote",
         "byte offset 100010"},
        {"[1e999]", notJson, "a number in it is too large", "byte offset 5"},
    };
    for (const Case& c : cases) {
        const auto result = decodeConfigurationFile(c.bytes);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error.starts_with(c.start)) << result.error;
        EXPECT_TRUE(contains(result.error, c.reason)) << result.error;
        EXPECT_TRUE(contains(result.error, c.where)) << result.error;
        // Neither the parser's own words nor the text read are pasted into the message.
        EXPECT_FALSE(contains(result.error, "syntax error")) << result.error;
        EXPECT_FALSE(contains(result.error, "literal")) << result.error;
        EXPECT_LT(result.error.size(), 300u);
    }
}

// Nesting deeper than any configuration is refused while parsing, however deep it goes.
TEST(HostileFile, DeepNestingIsRefused) {
    constexpr std::size_t kDepth = 1'000'000;
    for (const std::string& bytes :
         {std::string(kDepth, '[') + std::string(kDepth, ']'),
          repeated("{\"a\":", kDepth) + "1" + std::string(kDepth, '}'), std::string(maxConfigurationDepth + 1, '[')}) {
        const auto result = decodeConfigurationFile(bytes);
        EXPECT_FALSE(result);
        EXPECT_TRUE(contains(result.error, "nested more than 100 levels deep")) << result.error;
    }
    // At the limit the parse goes through (and the decoder refuses what is no configuration).
    const auto atLimit =
        decodeConfigurationFile(std::string(maxConfigurationDepth, '[') + std::string(maxConfigurationDepth, ']'));
    EXPECT_FALSE(atLimit);
    EXPECT_FALSE(contains(atLimit.error, "nested")) << atLimit.error;
}

// More keys than any keyboard setup has: refused before any key is built (20,000 bare keys took
// 1.8 GB), with the count in the message; importing it leaves the store as it was.
TEST(HostileFile, KeyCapRefusesBeforeBuildingAndLeavesTheStoreAlone) {
    TempDir dir;
    const auto storePath = dir / "configurations.sqlite";
    {
        ConfigurationStore store(storePath);
        ConfigurationLibrary library(store);
        library.reload();
        library.insert(kq::test::smallConfiguration("Kept"));
    }
    const std::string before = readBytes(storePath);
    writeBytes(dir / "many.json", fileWithKeys(20'000));

    ConfigurationStore store(storePath);
    ConfigurationLibrary library(store);
    library.reload();
    const auto result = loadConfigurationFile(dir / "many.json");
    ASSERT_FALSE(result);
    EXPECT_TRUE(contains(result.error, "20089 keys, more than any keyboard setup (at most 3000)")) << result.error;
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library.entries().front().name, "Kept");

    // One key over the cap (the arrow clusters count too); far below it reads.
    const auto over = decodeConfigurationFile(fileWithKeys(maxConfigurationKeys - 89 + 1));
    EXPECT_TRUE(contains(over.error, "3001 keys")) << over.error;
    EXPECT_TRUE(decodeConfigurationFile(fileWithKeys(100)));
    EXPECT_EQ(readBytes(storePath), before);
}

// Names and other shown texts longer than the window can show are refused on import, counted in
// characters (not bytes), with the place of the text in the file; rename asks the same check.
TEST(HostileFile, ShownTextsAreCappedInCharacters) {
    Json json = kq::test::smallConfiguration("n")->toJson();
    auto withName = [&](std::string name) {
        Json copy = json;
        copy["name"] = std::move(name);
        return copy.dump();
    };
    const auto huge = decodeConfigurationFile(withName(std::string(1'000'001, 'n')));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error,
              "The configuration's name is too long: 1000001 characters, at most 1000 (at byte offset 8, line 1, "
              "column 9).");

    // 1,000 characters of three bytes each are within the cap; one more is not.
    const auto kana = decodeConfigurationFile(withName(repeated("あ", 1000)));
    ASSERT_TRUE(kana) << kana.error;
    EXPECT_EQ(kana.configuration->name(), repeated("あ", 1000));
    EXPECT_FALSE(decodeConfigurationFile(withName(repeated("あ", 1001))));

    Json legend = json;
    legend["keymap"]["main"]["mainRows"]["row1"][0]["fromDetail"]["display"] = std::string(5000, 'x');
    const std::string legendText = legend.dump();
    const std::string at = std::to_string(legendText.find('"' + std::string(5000, 'x')));
    const auto longLegend = decodeConfigurationFile(legendText);
    EXPECT_EQ(longLegend.error, "The text at keymap.main.mainRows.row1[0].fromDetail.display is too long: 5000 "
                                "characters, at most 1000 (at byte offset " +
                                    at + ", line 1, column " + std::to_string(std::stoul(at) + 1) + ").");

    EXPECT_EQ(nameProblem(std::string(1000, 'n')), std::nullopt);
    EXPECT_EQ(nameProblem(repeated("名", 1000)), std::nullopt);
    EXPECT_EQ(nameProblem(std::string(1'000'001, 'n')), "The name is too long: 1000001 characters, at most 1000.");
}

// Every text of a file that the window shows is held to the same length, whichever object holds it:
// a device's identifiers and a condition's value as much as names and legends. The longest
// reads; one character more is refused with its path and place.
TEST(HostileFile, EveryShownTextOfAFileIsCapped) {
    const Json rich = kq::test::richConfiguration("Texts")->toJson();
    const std::vector<std::vector<std::string>> paths{
        {"conditionDetailCollection", "condition6", "value"},
        {"conditionDetailCollection", "condition4", "name"},
        {"keymap", "main", "sectionDetail", "deviceDetail", "vendor_id"},
        {"keymap", "main", "sectionDetail", "deviceDetail", "product_id"},
        {"keymap", "mouse", "sectionDetail", "deviceDetail", "location_id"},
        {"keymap", "other", "sectionDetail", "deviceDetail", "device_name"},
    };
    for (const std::vector<std::string>& path : paths) {
        std::string dotted;
        for (const std::string& part : path) dotted += (dotted.empty() ? "" : ".") + part;
        SCOPED_TRACE(dotted);
        const auto withText = [&](const std::string& text) {
            Json json = rich;
            Json* at = &json;
            for (const std::string& part : path) at = &(*at)[part];
            EXPECT_TRUE(at->is_string()) << "the path should name a text of the file";
            *at = text;
            return json.dump();
        };
        const auto longest = decodeConfigurationFile(withText(repeated("あ", maxShownTextLength)));
        EXPECT_TRUE(longest) << longest.error;
        const std::string over = withText(repeated("あ", maxShownTextLength) + "x");
        const auto refused = decodeConfigurationFile(over);
        ASSERT_FALSE(refused);
        const std::string at = std::to_string(over.find('"' + repeated("あ", maxShownTextLength)));
        EXPECT_EQ(refused.error, "The text at " + dotted +
                                     " is too long: 1001 characters, at most 1000 (at byte offset " + at +
                                     ", line 1, column " + std::to_string(std::stoul(at) + 1) + ").");
    }
}

// Memory running out while a file is read is reported as a file too large, never as the library's
// "std::bad_alloc". Run in a child whose address space is capped just above what it uses.
TEST(HostileFile, RunningOutOfMemoryReadsAsTooLarge) {
#if defined(KQ_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than a cap leaves";
#else
    TempDir dir;
    // Within the key cap, but about 250 MB once every key's targets are built.
    writeBytes(dir / "big.json", fileWithKeys(maxConfigurationKeys - 89, true));
    const auto said = kq::test::saidUnderMemoryCap(64u << 20, [&] {
        const auto result = loadConfigurationFile(dir / "big.json");
        return result ? std::string("read") : result.error;
    });
    EXPECT_EQ(said, "The file is too large to read: there is not enough memory for it.");
#endif
}

namespace {

// `json`'s text with the string value "@" replaced by `value`, so that a value of many megabytes is
// never built as JSON here.
std::string spliced(const Json& json, std::string_view value) {
    std::string text = json.dump();
    text.replace(text.find("\"@\""), 3, value);
    return text;
}

// `count` copies of `element` as a JSON array's text. The items are doubled until there are
// enough: tens of millions of them, one at a time, took minutes in the sanitizer build.
std::string arrayOf(const std::string& element, std::size_t count) {
    if (count == 0) return "[]";
    const std::string item = element + ',';
    const std::size_t items = item.size() * count;
    std::string text;
    text.reserve(items + 1);
    text += '[';
    text += item;
    while (text.size() - 1 < items) text.append(text, 1, std::min(text.size() - 1, items - (text.size() - 1)));
    text.back() = ']'; // in place of the last comma
    return text;
}

} // namespace

// Every way in has the limits that protect memory: size (64 MiB for a file; a row, which may have
// been stored before the size budget was kept, up to a ceiling well above it), nesting and keys,
// and for a stored row ceilings on combos and macro steps. A file must also keep to the editor's
// caps on combos and steps and to the length of shown texts; a row, which may have been written
// before them, opens past them, its over-long texts shortened. A refused row opens as damaged and
// stays as it is; a bulky member that nothing reads is read past, in a file and in a row.
TEST(HostileFile, HostileTableIsRefusedOrReadWithinTheLimitsFromFilesAndRows) {
    const Json small = kq::test::smallConfiguration("Hostile")->toJson(JsonForm::lossless);
    const std::string combo = std::make_shared<Combo>(std::make_shared<ToDetail>())->toJson(JsonForm::lossless).dump();
    const std::string step =
        std::make_shared<ToDetail_macro>(ToKeycode(LetterKeys::a))->toJson(JsonForm::lossless).dump();

    struct Case {
        std::string what;
        std::string bytes;
        std::string fileRefusal;                               // a piece of the message; empty when the file reads
        std::string rowRefusal;                                // the same for the stored row
        std::function<void(const Configuration&)> opened = {}; // what the row opens as
    };
    std::vector<Case> cases;
    const std::string manyKeys = "it has 20089 keys, more than any keyboard setup (at most 3000)";
    cases.push_back({"20,000 keys in a row", fileWithKeys(20'000), manyKeys, manyKeys});
    {
        Json named = small;
        named["name"] = std::string(20'000'000, 'n');
        cases.push_back({"a 20 MB name", named.dump(), "The configuration's name is too long: 20000000 characters", "",
                         [](const Configuration& c) { EXPECT_EQ(c.name(), std::string(maxShownTextLength, 'n')); }});
    }
    auto withCombos = [&](std::size_t count) {
        Json combos = small;
        combos["comboCollection"]["condition3"]["layer2"]["_collection"] = "@";
        return spliced(combos, arrayOf(combo, count));
    };
    cases.push_back({"12,000 combos", withCombos(12'000),
                     "it has 12000 combos, more than any configuration uses (at most 10000)", "",
                     [](const Configuration& c) { EXPECT_EQ(c.comboCount(), 12'000u); }});
    cases.push_back({"200,000 combos", withCombos(200'000),
                     "it has 200000 combos, more than any configuration uses (at most 10000)",
                     "it has 200000 combos, more than any configuration uses (at most 100000)"});
    {
        Json macros = small;
        Json macro = kq::test::macroNamed("Long")->toJson(JsonForm::lossless);
        macro["toDetailCollection"]["_collection"] = "@";
        macros["macroCollection"]["_collection"] = Json::array({macro});
        cases.push_back({"20,000 macro steps", spliced(macros, arrayOf(step, 20'000)),
                         "it has 20000 macro steps, more than any configuration uses (at most 10000)", "",
                         [](const Configuration& c) { EXPECT_EQ(c.macroStepCount(), 20'000u); }});
    }
    // Empty objects, three bytes each, under a member no decoder reads.
    Json unused = small;
    unused["unused"] = "@";
    cases.push_back(
        {"60 MiB of {} in an unused member", spliced(unused, arrayOf("{}", 60u * 1024u * 1024u / 3u)), "", ""});
    cases.push_back({"64 MiB of {} in an unused member", spliced(unused, arrayOf("{}", 64u * 1024u * 1024u / 3u)),
                     "The file is too large to be a configuration (more than 64 MiB).", ""});

    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = decodeConfigurationFile(c.bytes);
        if (c.fileRefusal.empty()) {
            ASSERT_TRUE(file) << file.error;
            EXPECT_EQ(file.configuration->name(), "Hostile");
        } else {
            EXPECT_FALSE(file);
            EXPECT_TRUE(contains(file.error, c.fileRefusal)) << file.error;
        }

        const Uuid id = Uuid::random();
        ASSERT_TRUE(store.insert(id, "Stored", c.bytes));
        ConfigurationLibrary library(store);
        library.reload();
        const auto opened = library.load(id);
        if (c.rowRefusal.empty()) {
            ASSERT_TRUE(opened.configuration) << opened.error;
            if (c.opened) c.opened(*opened.configuration);
            else EXPECT_EQ(opened.configuration->name(), "Hostile");
        } else {
            EXPECT_FALSE(opened.configuration);
            EXPECT_TRUE(opened.error.starts_with("The stored configuration could not be read: ")) << opened.error;
            EXPECT_TRUE(contains(opened.error, c.rowRefusal)) << opened.error;
            EXPECT_EQ(library.decodeCount(), 0u);
            EXPECT_EQ(store.loadCoding(id), c.bytes) << "the row is left as it was";
        }
        store.remove(id);
    }
}

// A drag payload nests no deeper than a file may, however deep it goes.
TEST(HostileFile, DeepDragPayloadsAreRefused) {
    for (const std::string& payload :
         {std::string(1'000'000, '[') + std::string(1'000'000, ']'),
          "{\"customizeKey\":" + repeated("{\"a\":", 1'000'000) + "1" + std::string(1'000'001, '}'),
          std::string(200, '[')}) {
        try {
            (void)DragClass::fromText(payload);
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_TRUE(contains(error.what(), "The payload is nested too deeply.")) << error.what();
        }
    }
    EXPECT_NO_THROW(parsePayloadText(std::string(100, '[') + std::string(100, ']')));
}
