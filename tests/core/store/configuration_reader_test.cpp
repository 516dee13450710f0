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
