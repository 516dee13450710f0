// The streaming reader against the tree decoder it stands in for: the same configuration, the same
// refusals word for word, members that nothing reads passed over, the last of a duplicated member.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "coding/JsonReader.h"
#include "model/ChangeHub.h"
#include "store/ConfigurationFileCoding.h"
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
         [](Json& j) {
             firstKey(j)["toDetailCollection"]["condition2"]["layer3"] = {{"isTapHoldEnabled", "yes"}};
         }},
        {"a condition slot is an array",
         [](Json& j) { firstKey(j)["toDetailCollection"]["condition0"] = Json::array(); }},
        {"no keymap", [](Json& j) { j.erase("keymap"); }},
        {"a combo list is a string", [](Json& j) { j["comboCollection"]["condition1"]["layer4"] = "none"; }},
        {"a macro step is damaged",
         [](Json& j) {
             j["macroCollection"]["_collection"][0]["toDetailCollection"]["_collection"][0] = Json::array();
         }},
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
        {"a key without id", writtenTwice(file, {"keymap", "main", "mainRows"}, "arrow_left",
                                          R"({"fromDetail":{},"toDetailCollection":{}})")},
        {"a legend past the length limit", writtenTwice(file, {"keymap", "main", "mainRows", "row1", "0", "fromDetail"},
                                                        "display", '"' + std::string(1001, 'x') + '"')},
        {"more combos than the cap", writtenTwice(file, {"comboCollection", "condition0", "layer0"}, "_collection",
                                                  repeatedArray(combo, maxConfigurationCombos + 1))},
        {"a damaged combo target",
         writtenTwice(file, {"comboCollection", "condition2", "layer3", "_collection", "0"}, "toDetail", "[]")},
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
    cases.push_back({"nested too deep",
                     std::string(maxConfigurationDepth + 5, '[') + std::string(maxConfigurationDepth + 5, ']'),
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

// Text that nothing reads is skipped without being kept, but read as nlohmann reads it: what it
// refuses there is refused with its reason at its offset, what it takes (odd escapes and UTF-8,
// numbers it must convert) is passed over, in a member nothing reads, in the content of a container
// where a plain value belongs, and before a fault further on. Nesting counts in skipped text too.
TEST(ConfigurationReader, SkippedTextIsReadAsNlohmannReadsIt) {
    const Json rich = kq::test::richConfiguration("Rich")->toJson(JsonForm::lossless);
    const std::string expected = treeVerdict(rich);
    const std::string text = rich.dump();
    const std::string keyText = firstKey(const_cast<Json&>(rich)).dump();
    const std::string spacer = "\"isSpacer\":";
    // Places for the text: a member of the document and of a key that nothing reads, and the
    // content of an array where a key's flag belongs (which the decoder then refuses as a type).
    const std::vector<std::function<std::string(const std::string&)>> places{
        [&](const std::string& junk) { return "{\"zzz\" : " + junk + " ," + text.substr(1); },
        [&](const std::string& junk) {
            std::string placed = text;
            placed.insert(text.find(keyText) + 1, "\"zzz\":" + junk + ",");
            return placed;
        },
        [&](const std::string& junk) {
            std::string placed = text;
            placed.insert(text.find(keyText) + 1, spacer + "[1," + junk + "],");
            return placed;
        },
    };
    const std::vector<std::string> refused{
        "\"open",
        "\"a\\x\"",
        "\"\\ud800\"",
        "\"\\ud800\\u0041\"",
        "\"\\udc00\"",
        "\"\\u12G4\"",
        "\"\xC0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        "\"a\tb\"",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{1:2}",
        "01",
        "1.",
        "-",
        "1e999",
        "-1E+400",
        "tru",
        "nul",
        "[1 2]",
        "{\"a\":[}]",
        "]",
        std::string(400, '9'),
        // JSON's white space is space, tab, line feed and carriage return alone.
        "[1,\f2]",
        "{\"a\"\f:1}",
        "[\v]",
        "[1,\xC2\xA0"
        "2]",
    };
    const std::vector<std::string> taken{
        "\"\\ud83d\\ude00 \xF0\x9F\x98\x80 \xE2\x82\xAC \xF4\x8F\xBF\xBF \xED\x9F\xBF \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"",
        "-0.5",
        "1E5",
        "-12.5e-3",
        std::string(300, '9'),
        "123456789012345678901234567890",
        "true",
        "false",
        "null",
        "[]",
        "{}",
        "[{\"a\":[1,{\"b\":null}]},\"\",0]",
        "{\"\":{\"\":\"\"}}",
    };
    for (std::size_t place = 0; place < places.size(); ++place) {
        SCOPED_TRACE("place " + std::to_string(place));
        for (const std::string& junk : refused) {
            SCOPED_TRACE(junk);
            const std::string bytes = places[place](junk);
            std::size_t byte = 0;
            std::string reason;
            try {
                const nlohmann::json parsed = nlohmann::json::parse(bytes);
                ADD_FAILURE() << "nlohmann should refuse it, not read " << parsed.type_name();
            } catch (const nlohmann::json::parse_error& error) {
                byte = error.byte;
                reason = JsonReader::parseReason(error.what());
            } catch (const nlohmann::json::out_of_range& error) {
                reason = JsonReader::parseReason(error.what());
            }
            const ConfigurationRead read = readConfiguration(bytes);
            ASSERT_FALSE(read);
            EXPECT_EQ(read.problem, ConfigurationRead::Problem::notJson);
            EXPECT_EQ(read.reason, reason);
            if (byte > 0) {
                EXPECT_EQ(read.offset, byte - 1);
            }
        }
        for (const std::string& junk : taken) {
            SCOPED_TRACE(junk);
            const std::string bytes = places[place](junk);
            if (place == 2) {
                EXPECT_EQ(readerVerdict(bytes), treeVerdict(Json::parse(bytes)));
            } else {
                EXPECT_EQ(readerVerdict(bytes), expected);
                // A syntax error after the skipped text is told where it is.
                std::string broken = bytes;
                broken.insert(bytes.rfind('}'), ",,");
                const ConfigurationRead read = readConfiguration(broken);
                EXPECT_EQ(read.problem, ConfigurationRead::Problem::notJson);
                EXPECT_EQ(read.offset, bytes.rfind('}') + 1) << read.reason;
            }
        }
        // The nesting limit holds inside skipped text, with the place of the first container past it.
        const std::string deep =
            std::string(maxConfigurationDepth + 5, '[') + std::string(maxConfigurationDepth + 5, ']');
        const std::string bytes = places[place](deep);
        const ConfigurationRead read = readConfiguration(bytes);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.problem, ConfigurationRead::Problem::tooDeep);
        const std::size_t levelsAbove = place == 0 ? 1 : place == 1 ? 6 : 7;
        EXPECT_EQ(read.offset, bytes.find(deep) + maxConfigurationDepth - levelsAbove) << read.reason;
    }
}

// Text the reader reads itself, rather than passing over it, comes out as nlohmann's parse gives it:
// the same values of the same types, and what nlohmann refuses refused with its reason and place.
TEST(ConfigurationReader, ReadTextIsWhatNlohmannParses) {
    const std::vector<std::string> texts{
        // Taken.
        "{\"a\":[1,-2,3.5,-0.0,0,-0,true,false,null,\"\",{},[]],\"b\":{\"c\":{\"d\":[[[]]]}}}",
        "  \t\r\n[ 1 , 2 ]\n ",
        "\"\\ud83d\\ude00 \\u0000 \\u00e9 \\u20AC \xF0\x9F\x98\x80 \xE2\x82\xAC \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[0.1, 1E5, 1e+5, -12.5e-3, 123.456e-7, 1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308, 1e-400]",
        "{\"k\":1,\"k\":2,\"k\":{\"x\":3}}",
        "\xEF\xBB\xBF{\"bom\":1}",
        // Refused.
        "",
        "   ",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{1:2}",
        "01",
        "-01",
        "1.",
        ".5",
        "1e",
        "1e+",
        "-",
        "+1",
        "1e999",
        "-1E+400",
        "tru",
        "nul",
        "falsy",
        "[1 2]",
        "{\"a\":[}]",
        "]",
        "[1]]",
        "[1] x",
        "\"open",
        "\"a\\x\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\u12G4\"",
        "\"\xC0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xE2\x82\"",
        "\"a\tb\"",
        "\xEF\xBB[]",
        "[\"\xFF\"]",
        std::string(400, '9'),
        // JSON's white space is space, tab, line feed and carriage return alone.
        "\f[]",
        "[]\f",
        "[1,\f2]",
        "{\"a\"\f:1}",
        "{\"a\":\f1}",
        "[\v]",
        "\xC2\xA0[]",
        // Refused where nlohmann stops, before the nesting limit.
        "[[\f" + std::string(maxConfigurationDepth + 5, '[') + std::string(maxConfigurationDepth + 7, ']'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string expected, reason;
        std::size_t byte = 0;
        try {
            const Json parsed = Json::parse(text);
            // The dump tells the number types apart (1 and 1.0).
            expected = parsed.dump();
        } catch (const Json::parse_error& error) {
            byte = error.byte;
            reason = JsonReader::parseReason(error.what());
        } catch (const Json::out_of_range& error) {
            reason = JsonReader::parseReason(error.what());
        }
        JsonReader reader(maxConfigurationDepth);
        Json value;
        const bool read = reader.read(text, value);
        if (!expected.empty()) {
            ASSERT_TRUE(read) << reader.reason();
            EXPECT_EQ(value.dump(), expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(reader.failure(), JsonReader::Failure::syntax);
            EXPECT_EQ(reader.reason(), reason);
            if (byte > 0) {
                EXPECT_EQ(reader.offset(), byte - 1);
            }
        }
    }
}

// Keys are built from the reader's events as the tree decoder builds them from a tree, whatever
// form a file gives their members in: left out or null where the decoder falls back to a default,
// whole numbers where it reads a number, members in another order or given twice (the last one
// counts), key codes with members no decoder reads, multi-tap lists.
TEST(ConfigurationReader, KeysReadFromEventsAsTheTreeReadsThem) {
    const Json rich = kq::test::richConfiguration("Rich")->toJson(JsonForm::lossless);
    const Json target = {{"isTapHoldEnabled", true},
                         {"tapHoldType", "duration"},
                         {"to_if_held_down_threshold_milliseconds", 150},
                         {"is_lazy", nullptr},
                         {"isCustomized_tap", true},
                         {"outputAndDisplay_tap",
                          {{"output", {{"letter_keys", {{"_0", "q"}, {"extra", 1}}}, {"unknown_keys", 2}}},
                           {"display", "Q \xE2\x82\xAC"},
                           {"layerKey", "layer2"}}},
                         {"withModifier_tap", {{"isWithShift", true}, {"isWithOption", nullptr}}},
                         {"outputAndDisplay_hold", nullptr},
                         {"macro_id_hold", "macro"},
                         {"userJSONContent", "{}"},
                         {"multiTapThreshold", 250.5}};
    struct Case {
        std::string what;
        std::function<void(Json&)> change;
    };
    const std::vector<Case> cases{
        {"a target of every kind of member",
         [&](Json& key) { key["toDetailCollection"]["condition1"]["layer2"] = target; }},
        {"null where a default stands",
         [](Json& key) {
             key["unitSize"] = nullptr;
             key["keyShape"] = nullptr;
             key["isSpacer"] = nullptr;
             key["fromDetail"]["isSFSymbol"] = nullptr;
             key["toDetailCollection"]["condition3"] = nullptr;
             key["toDetailCollection"]["condition4"] = {{"layer5", nullptr}};
         }},
        {"whole numbers and members in another order",
         [](Json& key) {
             Json reordered = Json::object();
             reordered["toDetailCollection"] = key["toDetailCollection"];
             reordered["unitSize"] = 2;
             reordered["fromDetail"] = {{"display", "X"}, {"output", {{"letter_keys", {{"_0", "x"}}}}}};
             reordered["keyShape"] = "enter_JIS";
             reordered["id"] = key["id"];
             key = reordered;
         }},
        {"a target at its defaults",
         [](Json& key) { key["toDetailCollection"]["condition0"]["layer0"] = Json::object(); }},
        {"a multi-tap list",
         [](Json& key) {
             Json& layer = key["toDetailCollection"]["condition2"]["layer7"];
             layer["isMultiTapHoldEnabled"] = true;
             layer["multiTapHoldCollection"] = {
                 {"_collection", Json::array({{{"id", "0E4C4E1A-3A57-4E1B-9E7B-36E6C4F7F0A1"},
                                               {"isCustomized_tap", true},
                                               {"outputAndDisplay_tap", {{"display", "T"}}}}})},
                 {"idsInOrderCollection", Json::array({{{"id", "0E4C4E1A-3A57-4E1B-9E7B-36E6C4F7F0A1"}}})}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json changed = rich;
        c.change(firstKey(changed));
        const std::string expected = treeVerdict(changed);
        ASSERT_NE(expected.find("{\"name\""), std::string::npos) << expected;
        EXPECT_EQ(readerVerdict(changed.dump()), expected);
        // A member of the key given twice counts the last time.
        std::string twice = changed.dump();
        const std::string key = firstKey(changed).dump();
        twice.replace(twice.find(key), key.size(), "{\"id\":\"first\",\"toDetailCollection\":[]," + key.substr(1));
        EXPECT_EQ(readerVerdict(twice), expected);
    }
}
