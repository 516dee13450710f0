/*
 * Checks how source and target keys are written to JSON and read back. A key is stored as an
 * object with one category name, whose value holds the member's text under "_0". The tests go from
 * valid keys, through the exact written text and the tolerated extras, to a table of malformed
 * inputs that must raise a DecodingError of a given kind. Reading takes a parsed Json value and,
 * optionally, a coding path that the error reports back.
 */
#include <gtest/gtest.h>

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"

using namespace kq;
using Kind = DecodingError::Kind;

TEST(KeycodeCoding, EveryKeyRoundTrips) {
    for (const FromKeycode& key : FromKeycode::allKeys()) {
        const Json stored = key.toJson();
        // Stops here unless there is exactly one entry, because the next checks read the first
        // entry through begin().
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored.begin().key(), key.categoryKey());
        EXPECT_EQ(stored.begin().value(), (Json{{"_0", std::string(key.rawValue())}}));
        // Going through dump and parse tests the text that would be stored, not just the in-memory
        // Json value.
        EXPECT_EQ(FromKeycode::fromJson(Json::parse(stored.dump())), key) << stored.dump();
    }
    auto toKeys = ToKeycode::allKeys();
    // allKeys() leaves out the "not customized" value, so it is added by hand to have its round
    // trip covered too.
    toKeys.push_back(ToKeycode::notCustomized());
    for (const ToKeycode& key : toKeys) {
        const Json stored = key.toJson();
        EXPECT_EQ(ToKeycode::fromJson(Json::parse(stored.dump())), key) << stored.dump();
    }
}

// A round trip would still pass if writer and reader changed together, so these literals pin the
// text itself. A failure here means that keys stored earlier may no longer be readable.
TEST(KeycodeCoding, WrittenFormIsExact) {
    EXPECT_EQ(FromKeycode(LetterKeys::a).toJson().dump(), R"({"letter_keys":{"_0":"a"}})");
    EXPECT_EQ(FromKeycode(NumberKeys::one).toJson().dump(), R"({"number_keys":{"_0":"one"}})");
    EXPECT_EQ(FromKeycode(FromKeycode::GenericGUIApplicationControlKeys::ac_home).toJson().dump(),
              R"({"generic_GUI_application_control_keys":{"_0":"ac_home"}})");
    EXPECT_EQ(ToKeycode::notCustomized().toJson().dump(), R"({"not_customized_key":{"_0":"not_customized"}})");
    EXPECT_EQ(ToKeycode(ToKeycode::LayerKeys::layer2_on).toJson().dump(), R"({"layer_keys":{"_0":"layer2_on"}})");
}

TEST(KeycodeCoding, LenientWhereTheFormAllowsIt) {
    // Keys that are no category name, and extra entries beside "_0", are ignored.
    EXPECT_EQ(FromKeycode::fromJson(Json::parse(R"({"letter_keys":{"_0":"a"},"note":1})")), FromKeycode(LetterKeys::a));
    EXPECT_EQ(FromKeycode::fromJson(Json::parse(R"({"letter_keys":{"_0":"a","_1":"b"}})")), FromKeycode(LetterKeys::a));
    EXPECT_EQ(FromKeycode::fromJson(Json::parse(R"({"others":{"_0":"volume_increment"}})")),
              FromKeycode(FromKeycode::Others::volume_increment));
    EXPECT_EQ(FromKeycode::fromJson(Json::parse(R"({"D_pad":{"_0":"dpad_up"}})")),
              FromKeycode(FromKeycode::DPad::dpad_up));
    // "section" is also a member of the target's plain symbols, so the category name decides which
    // key is read.
    EXPECT_EQ(ToKeycode::fromJson(Json::parse(R"({"option_symbols":{"_0":"section"}})")),
              ToKeycode(ToKeycode::OptionSymbols::section));
}

// One malformed input and the error it must cause. The name becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct MalformedCase {
    const char* name;
    bool source; // FromKeycode, else ToKeycode
    const char* json;
    Kind kind;
    const char* description; // checked when not empty
};

// GoogleTest finds this overload by argument lookup and prints the JSON text as the parameter.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.json; }

class MalformedKeycode : public testing::TestWithParam<MalformedCase> {};

// Reads the row's JSON as a source or target key and inspects the exception. JSON syntax is parsed
// outside the try block, so each row must be well-formed JSON that is merely the wrong shape.
TEST_P(MalformedKeycode, FailsWithTheRightError) {
    const auto& c = GetParam();
    const Json value = Json::parse(c.json);
    try {
        if (c.source) FromKeycode::fromJson(value);
        else ToKeycode::fromJson(value);
        // Reached when nothing was thrown; FAIL records the failure and returns from the test
        // body.
        FAIL() << "read " << c.json;
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        if (*c.description) {
            EXPECT_EQ(e.description(), c.description);
        }
        // Both sides become std::string so that text is compared, not pointer addresses. For this
        // message the error must also name the type being read.
        if (std::string(c.description) == std::string(kInvalidNumberOfKeys)) {
            EXPECT_EQ(e.typeName(), c.source ? "FromKeycode" : "ToKeycode");
        }
    }
}

constexpr const char* kInvalid = "Invalid number of keys found, expected one.";

// The key count covers known category names only: {"Letter_keys":...} counts zero and two real
// categories count two, and both give typeMismatch. A known category with an unknown member, such
// as "f21" among the target's function keys, gives dataCorrupted. A missing "_0" and a null "_0"
// are told apart as keyNotFound and valueNotFound.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedKeycode,
    testing::Values(
        MalformedCase{"digitIsNoRawValue", true, R"({"number_keys":{"_0":"1"}})", Kind::dataCorrupted, ""},
        MalformedCase{"rawValueIsCaseSensitive", true, R"({"modifier_keys":{"_0":"Caps_lock"}})", Kind::dataCorrupted,
                      ""},
        MalformedCase{"emptyObject", true, R"({})", Kind::typeMismatch, kInvalid},
        MalformedCase{"twoCategories", true, R"({"letter_keys":{"_0":"a"},"modifier_keys":{"_0":"caps_lock"}})",
                      Kind::typeMismatch, kInvalid},
        MalformedCase{"categoryIsCaseSensitive", true, R"({"Letter_keys":{"_0":"a"}})", Kind::typeMismatch, kInvalid},
        MalformedCase{"lowerCaseDPad", true, R"({"d_pad":{"_0":"dpad_up"}})", Kind::typeMismatch, kInvalid},
        MalformedCase{"missingMember", true, R"({"letter_keys":{}})", Kind::keyNotFound, ""},
        MalformedCase{"nullMember", true, R"({"letter_keys":{"_0":null}})", Kind::valueNotFound, ""},
        MalformedCase{"memberOfOtherCategory", true, R"({"arrow_keys":{"_0":"caps_lock"}})", Kind::dataCorrupted, ""},
        MalformedCase{"misspeltMediaKey", true, R"({"media_controls":{"_0":"volume_increment"}})", Kind::dataCorrupted,
                      ""},
        MalformedCase{"notAnObject", true, R"("letter_keys")", Kind::typeMismatch, ""},
        MalformedCase{"arrayValue", true, R"([{"letter_keys":{"_0":"a"}}])", Kind::typeMismatch, ""},
        MalformedCase{"nullValue", true, R"(null)", Kind::typeMismatch, ""},
        MalformedCase{"innerNotAnObject", true, R"({"letter_keys":"a"})", Kind::typeMismatch, ""},
        MalformedCase{"memberNotAString", true, R"({"letter_keys":{"_0":1}})", Kind::typeMismatch, ""},
        MalformedCase{"memberIsBool", true, R"({"letter_keys":{"_0":true}})", Kind::typeMismatch, ""},
        MalformedCase{"targetTwoCategories", false, R"({"letter_keys":{"_0":"a"},"layer_keys":{"_0":"layer1"}})",
                      Kind::typeMismatch, kInvalid},
        MalformedCase{"targetMisspelling", false, R"({"media_controls":{"_0":"volume_increment"}})",
                      Kind::dataCorrupted, ""},
        MalformedCase{"targetSourceOnlyMember", false, R"({"function_keys":{"_0":"f21"}})", Kind::dataCorrupted, ""},
        MalformedCase{"targetSourceCategory", false, R"({"D_pad":{"_0":"dpad_up"}})", Kind::typeMismatch, kInvalid},
        MalformedCase{"targetEmpty", false, R"({})", Kind::typeMismatch, kInvalid}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(KeycodeCoding, ErrorsCarryTheCodingPath) {
    const Json doc = Json::parse(R"({"output":{"letter_keys":{"_0":"A"}}})");
    try {
        // The caller passes the path already walked, and reading appends the category and "_0".
        // Upper-case "A" is no letter member, so the error arises at the innermost step and
        // carries all three parts.
        FromKeycode::fromJson(doc["output"], CodingPath() / "output");
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.path(), (std::vector<std::string>{"output", "letter_keys", "_0"}));
    }
}
