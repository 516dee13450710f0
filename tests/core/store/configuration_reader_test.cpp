// The streaming reader against the tree decoder it stands in for: the same configuration, the same
// refusals word for word, members that nothing reads passed over, the last of a duplicated member.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "model/ChangeHub.h"
#include "store/ConfigurationFile.h"
#include "store/ConfigurationReader.h"

using namespace kq;

namespace {

// The tree decoder's verdict on `json`: the lossless coding of what it built, or its error.
std::string treeVerdict(const Json& json) {
    try {
        BuildScope building;
        return Configuration::fromJson(json)->toJson(JsonForm::lossless).dump();
    } catch (const DecodingError& error) {
        return error.what();
    }
}

std::string readerVerdict(const std::string& bytes) {
    const ConfigurationRead read = readConfiguration(bytes);
    if (read) return read.configuration->toJson(JsonForm::lossless).dump();
    EXPECT_EQ(read.problem, ConfigurationRead::Problem::notConfiguration) << read.reason;
    return read.reason;
}

Json& firstKey(Json& json) { return json["keymap"]["main"]["mainRows"]["row1"][0]; }

} // namespace

// Damage anywhere, in the keys the reader builds as it goes or in the rest: the reader refuses with
// exactly the tree decoder's message (kind, path and description).
TEST(ConfigurationReader, RefusesWithTheTreeDecodersMessages) {
    const Json rich = kq::test::richConfiguration("Rich")->toJson(JsonForm::lossless);
    struct Case {
        std::string what;
        std::function<void(Json&)> damage;
    };
    const std::vector<Case> cases{
        {"a key's width is text", [](Json& j) { firstKey(j)["unitSize"] = "wide"; }},
        {"a key is a number", [](Json& j) { j["keymap"]["main"]["mainRows"]["row2"][0] = 7; }},
        {"an arrow key has no id", [](Json& j) { j["keymap"]["main"]["mainRows"]["arrow_left"].erase("id"); }},
        {"an arrow key is null", [](Json& j) { j["keymap"]["other"]["subRows"]["arrow_up"] = nullptr; }},
        {"a row is an object", [](Json& j) { j["keymap"]["mouse"]["tenkeyRows"]["row3"] = Json::object(); }},
        {"a target flag is text",
         [](Json& j) { firstKey(j)["toDetailCollection"]["condition2"]["layer3"] = {{"isTapHoldEnabled", "yes"}}; }},
        {"a condition slot is an array", [](Json& j) { firstKey(j)["toDetailCollection"]["condition0"] = Json::array(); }},
        {"no keymap", [](Json& j) { j.erase("keymap"); }},
        {"a combo list is a string", [](Json& j) { j["comboCollection"]["condition1"]["layer4"] = "none"; }},
        {"a macro step is damaged",
         [](Json& j) { j["macroCollection"]["_collection"][0]["toDetailCollection"]["_collection"][0] = Json::array(); }},
        {"the document is an array", [](Json& j) { j = Json::array({j}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json damaged = rich;
        c.damage(damaged);
        const std::string expected = treeVerdict(damaged);
        ASSERT_EQ(expected.find("{\"name\""), std::string::npos) << "the damage should be refused";
        EXPECT_EQ(readerVerdict(damaged.dump()), expected);
    }
}

// Members that no decoder reads are passed over at every level, whatever they hold; the rest reads
// as the tree decoder reads it, down to the order of the members it keeps.
TEST(ConfigurationReader, PassesOverUnusedMembersAndTakesTheLastOfADuplicate) {
    const Json rich = kq::test::richConfiguration("Rich")->toJson(JsonForm::lossless);
    const std::string expected = treeVerdict(rich);
    ASSERT_EQ(readerVerdict(rich.dump()), expected);

    // Junk that would be refused if it were read: a name past the length limit, wrong types, deep
    // nesting within the limit, a thousand keys' worth of rows.
    const Json junk = {{"name", std::string(5000, 'x')},
                       {"row1", Json::array({1, 2, 3})},
                       {"deep", Json::parse(std::string(60, '[') + std::string(60, ']'))}};
    Json padded = rich;
    padded["zzz"] = junk;
    padded["keymap"]["zzz"] = junk;
    padded["keymap"]["main"]["zzz"] = junk;
    padded["keymap"]["main"]["mainRows"]["zzz"] = junk;
    padded["keymap"]["main"]["mainRows"]["arrow_right"]["zzz"] = junk;
    firstKey(padded)["zzz"] = junk;
    firstKey(padded)["toDetailCollection"]["zzz"] = junk;
    firstKey(padded)["toDetailCollection"]["condition5"] = {{"zzz", junk}, {"layer1", {{"zzz", junk}}}};
    padded["comboCollection"]["zzz"] = junk;
    padded["comboCollection"]["condition0"]["zzz"] = junk;
    padded["comboCollection"]["condition0"]["layer0"]["zzz"] = junk;
    padded["macroCollection"]["zzz"] = junk;
    EXPECT_EQ(readerVerdict(padded.dump()), expected);

    // A member given twice counts the last time, in the place of the first (as the tree has it).
    std::string twice = rich.dump();
    twice.insert(1, "\"name\":\"First\",\"keymap\":{},");
    EXPECT_EQ(readerVerdict(twice), treeVerdict(Json::parse(twice)));
    EXPECT_EQ(readConfiguration(twice).configuration->name(), "Rich");

    Json rows = rich;
    Json& block = rows["keymap"]["main"]["mainRows"];
    const std::string blockText = block.dump();
    // Keys read in a first "row2" that a second one replaces are built but not kept.
    std::string doubled = rows.dump();
    doubled.replace(doubled.find(blockText), blockText.size(),
                    "{\"row2\":[" + firstKey(rows).dump() + "]," + blockText.substr(1));
    ASSERT_NE(doubled, rows.dump());
    EXPECT_EQ(readerVerdict(doubled), treeVerdict(Json::parse(doubled)));
    EXPECT_EQ(readerVerdict(doubled), expected);
}

// A file is written key by key, never as one tree, and its text is the whole document's.
TEST(ConfigurationReader, FileWrittenPieceByPieceIsTheWholeDocumentsText) {
    const auto rich = kq::test::richConfiguration("Rich");
    const auto written = encodeConfigurationFile(*rich);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(written.bytes, rich->toJson(JsonForm::file).dump());
    EXPECT_EQ(readerVerdict(written.bytes), treeVerdict(rich->toJson(JsonForm::file)));
}

namespace {

// `json`'s text with `member` written twice in the object at `path`: first as `first` (raw JSON
// text), then as it is, in its place.
std::string writtenTwice(const Json& json, const std::vector<std::string>& path, std::string_view member,
                         std::string_view first) {
    Json copy = json;
    Json* object = &copy;
    for (const std::string& step : path) object = object->is_array() ? &(*object)[std::stoul(step)] : &(*object)[step];
    Json marked = Json::object();
    marked["\x01twice"] = 0;
    for (auto it = object->begin(); it != object->end(); ++it) marked[it.key()] = it.value();
    *object = std::move(marked);
    std::string text = copy.dump();
    const std::string marker = "\"\\u0001twice\":0";
    const auto at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, marker.size(), "\"" + std::string(member) + "\":" + std::string(first));
}

// `count` copies of `element` as a JSON array's text.
std::string repeatedArray(std::string_view element, std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += element;
    }
    return text + "]";
}

// Adds an unknown member holding `junk` to every object in `value`, at every depth.
void padEveryObject(Json& value, const Json& junk) {
    if (value.is_array()) {
        for (Json& element : value) padEveryObject(element, junk);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) padEveryObject(it.value(), junk);
        value["zzz"] = junk;
    }
}

} // namespace

// Of a member written twice only the kept (last) occurrence is decoded, checked and counted: a
// damaged, over-long or over-counted first occurrence changes nothing, at any level, and the
// reader's verdict is the tree's (which keeps the last).
TEST(ConfigurationReader, ReadsOnlyTheKeptOccurrenceOfAMemberWrittenTwice) {
    const Json file = kq::test::richConfiguration("Rich")->toJson(JsonForm::file);
    const std::string expected = treeVerdict(file);
    const std::string key = file["keymap"]["main"]["mainRows"]["row1"][0].dump();
    const std::string combo = std::make_shared<Combo>(std::make_shared<ToDetail>())->toJson(JsonForm::file).dump();
    struct Case {
        std::string what;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"a damaged keymap", writtenTwice(file, {}, "keymap", R"({"main":5})")},
        {"a name past the length limit", writtenTwice(file, {}, "name", '"' + std::string(5000, 'n') + '"')},
        {"a damaged device", writtenTwice(file, {"keymap"}, "other", "[]")},
        {"a row of 2,950 keys", writtenTwice(file, {"keymap", "main", "mainRows"}, "row1", repeatedArray(key, 2950))},
        {"a key without id",
         writtenTwice(file, {"keymap", "main", "mainRows"}, "arrow_left", R"({"fromDetail":{},"toDetailCollection":{}})")},
        {"a legend past the length limit",
         writtenTwice(file, {"keymap", "main", "mainRows", "row1", "0", "fromDetail"}, "display",
                      '"' + std::string(1001, 'x') + '"')},
        {"more combos than the cap",
         writtenTwice(file, {"comboCollection", "condition0", "layer0"}, "_collection",
                      repeatedArray(combo, maxConfigurationCombos + 1))},
        {"a damaged combo target", writtenTwice(file, {"comboCollection", "condition2", "layer3", "_collection", "0"},
                                                "toDetail", "[]")},
        {"a damaged selection", writtenTwice(file, {"selections"}, "tab", "7")},
        {"a damaged macro step",
         writtenTwice(file, {"macroCollection", "_collection", "1", "toDetailCollection", "_collection", "0"},
                      "withModifier", "5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, file.dump());
        EXPECT_EQ(readerVerdict(c.bytes), expected);
        EXPECT_EQ(treeVerdict(Json::parse(c.bytes)), expected);
        // A stored row likewise, and nothing of a replaced occurrence was shortened either.
        const ConfigurationRead row = readConfiguration(c.bytes, ConfigurationSource::storedRow);
        ASSERT_TRUE(row) << row.reason;
        EXPECT_EQ(row.shortenedTexts, 0u);
    }
    // Two rows of 2,000 keys each are 2,000 keys, not 4,000: the first row's keys are not counted.
    Json twoThousand = file;
    Json& row1 = twoThousand["keymap"]["main"]["mainRows"]["row1"];
    for (int i = 0; i < 2000; ++i) row1.push_back(file["keymap"]["main"]["mainRows"]["row1"][0]);
    const std::string doubled = writtenTwice(twoThousand, {"keymap", "main", "mainRows"}, "row1", row1.dump());
    const ConfigurationRead read = readConfiguration(doubled);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_EQ(read.configuration->keymap()->main()->mainRows()->rowKeys(RowIndex::row1).size(), 2001u);
}

// Every refusal says where: the byte offset of the value it is about (of the deepest value on its
// path that the input holds, for a member that is missing), whether the reader found it while
// reading or the decoder after it, and also when a syntax error follows.
TEST(ConfigurationReader, RefusalsSayWhereTheyAre) {
    const Json file = kq::test::smallConfiguration("Placed")->toJson(JsonForm::file);
    struct Case {
        std::string what;
        std::string bytes;
        std::size_t offset;
    };
    std::vector<Case> cases;
    {
        Json noId = file;
        noId["keymap"]["main"]["mainRows"]["row2"][0].erase("id");
        const std::string text = noId.dump();
        const std::size_t at = text.find(noId["keymap"]["main"]["mainRows"]["row2"][0].dump());
        cases.push_back({"a key without id", text, at});
        cases.push_back({"a key without id before a syntax error", text.substr(0, text.size() - 5), at});
        const std::string spaced = noId.dump(2);
        const std::size_t rowAt = spaced.find("\"row2\": [", spaced.find("\"main\": {"));
        cases.push_back({"a key without id in an indented file", spaced, spaced.find('{', rowAt)});
    }
    {
        Json combo = file;
        combo["comboCollection"]["condition4"]["layer7"]["_collection"] =
            Json::array({Json{{"toDetail", Json::array({1, 2})}}});
        const std::string text = combo.dump();
        cases.push_back({"a combo's target is an array", text, text.find("[1,2]")});
    }
    {
        Json noKeymap = file;
        noKeymap.erase("keymap");
        cases.push_back({"no keymap", "  " + noKeymap.dump(), 2});
    }
    {
        Json named = file;
        named["conditionDetailCollection"]["condition3"]["name"] = std::string(1001, 'c');
        const std::string text = named.dump();
        cases.push_back({"a condition name past the length limit", text, text.find('"' + std::string(1001, 'c'))});
    }
    {
        Json keys = file;
        // The keys before the main device's first row: the other device's three blocks.
        Json& row = keys["keymap"]["main"]["mainRows"]["row1"];
        const Json model = row[0];
        const std::size_t before = 3 * (6 + 4);
        for (std::size_t i = 1; i <= maxConfigurationKeys - before; ++i) {
            Json added = model;
            added["id"] = Uuid::random().text();
            row.push_back(std::move(added));
        }
        const std::string text = keys.dump();
        const std::string over = row[maxConfigurationKeys - before].dump();
        cases.push_back({"the first key past the cap", text, text.find(over)});
    }
    cases.push_back({"nested too deep", std::string(maxConfigurationDepth + 5, '[') + std::string(maxConfigurationDepth + 5, ']'),
                     maxConfigurationDepth});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.offset, std::string::npos);
        const ConfigurationRead read = readConfiguration(c.bytes);
        ASSERT_FALSE(read);
        EXPECT_NE(read.problem, ConfigurationRead::Problem::notJson);
        EXPECT_EQ(read.offset, c.offset) << read.reason;
        // A file's message gives the place with its line and column.
        const auto refused = decodeConfigurationFile(c.bytes);
        EXPECT_NE(refused.error.find("at byte offset " + std::to_string(c.offset) + ", line "), std::string::npos)
            << refused.error;
    }
}

// Members that no decoder reads are passed over at every level, in every object the document has
// (keys, targets, combos, macro steps, selections, the keyed forms of key codes and enumerations),
// so a bulky one costs no memory wherever it is; everything a decoder reads is kept.
TEST(ConfigurationReader, PassesOverUnusedMembersAtEveryLevel) {
    const Json junk = {{"name", std::string(5000, 'x')},
                       {"display", std::string(5000, 'x')},
                       {"id", "not an id"},
                       {"row1", Json::array({1, 2, 3})},
                       {"deep", Json::parse(std::string(60, '[') + std::string(60, ']'))}};
    const auto rich = kq::test::richConfiguration("Rich");
    for (JsonForm form : {JsonForm::file, JsonForm::lossless}) {
        const Json json = rich->toJson(form);
        const std::string expected = treeVerdict(json);
        Json padded = json;
        padEveryObject(padded, junk);
        EXPECT_EQ(readerVerdict(padded.dump()), expected);
        EXPECT_EQ(treeVerdict(padded), expected);
    }
}

// A container where the decoder reads a plain value is kept empty, its content unread: the
// refusal is the tree decoder's, word for word.
TEST(ConfigurationReader, ContainersWhereValuesBelongAreRefusedAsTheTreeRefusesThem) {
    const Json rich = kq::test::richConfiguration("Rich")->toJson(JsonForm::lossless);
    const Json bulky = Json::array({Json::object({{"a", std::string(1000, 'a')}}), 2, 3});
    const std::vector<std::function<void(Json&)>> damages{
        [&](Json& j) { j["displayKeySize"] = bulky; },
        [&](Json& j) { firstKey(j)["isSpacer"] = bulky; },
        [&](Json& j) { firstKey(j)["fromDetail"]["output"]["letter_keys"]["_0"] = bulky; },
        [&](Json& j) { j["selections"]["layer"] = bulky; },
        [&](Json& j) { j["keymap"]["other"]["sectionDetail"]["deviceDetail"]["vendor_id"] = bulky; },
        [&](Json& j) { j["macroCollection"]["_collection"][0]["id"] = bulky; },
    };
    for (const auto& damage : damages) {
        Json damaged = rich;
        damage(damaged);
        const std::string expected = treeVerdict(damaged);
        ASSERT_EQ(expected.find("{\"name\""), std::string::npos) << "the damage should be refused";
        EXPECT_EQ(readerVerdict(damaged.dump()), expected);
    }
}
