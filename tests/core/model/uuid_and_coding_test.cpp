/*
 * Covers identifiers and the strict JSON readers that the model's decoding is built on. The
 * identifier tests go from random generation through strict parsing to a wrapper that stores its
 * id in a JSON object. The reader tests then check type by type what is accepted, how absent and
 * null members differ, and how a case is picked from a list of names. Throughout, a refusal is a
 * DecodingError whose kind and path are compared, while parsing an identifier on its own reports
 * failure by an empty result.
 */
#include <gtest/gtest.h>

#include <regex>
#include <unordered_set>

#include "coding/Coding.h"
#include "model/Uuid.h"
#include "model/document/CustomUUID.h"

using namespace kq;
using Kind = DecodingError::Kind;

TEST(Uuid, RandomIdentifiersAreVersion4InUpperCase) {
    // The fixed 4 is the version digit, and the 8, 9, A or B that opens the fourth group is the
    // variant; the other digits are free.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    // Collects the ids by hash and equality, so a repeated one would leave the set smaller than
    // 1000.
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        const std::string text = id.text();
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        EXPECT_EQ(Uuid::parse(text), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParsingIsStrict) {
    const char* upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    ASSERT_TRUE(Uuid::parse(upper));
    EXPECT_EQ(Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), Uuid::parse(upper));
    // Mixed case is accepted on input, but the text is always given back in upper case.
    EXPECT_EQ(Uuid::parse("e621E1F8-c36c-495A-93fc-0C247A3E6E5F")->text(), upper);
    // A default-constructed id is the one with all digits zero.
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000"), Uuid());

    // Several entries keep the correct length of 36 and break only one place, so a check of the
    // length alone would not be enough.
    const char* rejected[] = {
        "",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",    // short
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",  // long
        "E621E1F8C36C495A93FC0C247A3E6E5F",       // no hyphens
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",   // hyphen moved
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",   // not hex
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", // braces
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",  // blank
        "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",   // wrong separator
        "E621E1F8-C36C-495A-93F--0C247A3E6E5F",   // hyphen in a digit place
    };
    for (const char* text : rejected) EXPECT_FALSE(Uuid::parse(text)) << text;
}

TEST(CustomUUID, CodingAndEquality) {
    const Uuid id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const CustomUUID a{id}, b{id};
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<CustomUUID>{}(a), std::hash<CustomUUID>{}(b));
    EXPECT_EQ(a.toJson().dump(), R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
    EXPECT_EQ(CustomUUID::fromJson(a.toJson()), a);
    // Unknown members beside the id are ignored.
    EXPECT_EQ(CustomUUID::fromJson(Json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","x":1})")), a);

    // Absent, null, malformed and wrongly typed ids each have their own kind, apart from the
    // array, which fails as a type mismatch because the wrapper itself must be an object.
    struct Bad {
        const char* json;
        Kind kind;
    } bad[] = {
        {R"({})", Kind::keyNotFound},
        {R"({"id":null})", Kind::valueNotFound},
        {R"({"id":"not-a-uuid"})", Kind::dataCorrupted},
        {R"({"id":42})", Kind::typeMismatch},
        {R"(["E621E1F8-C36C-495A-93FC-0C247A3E6E5F"])", Kind::typeMismatch},
    };
    for (const auto& c : bad) {
        try {
            // Starts from a path as if reading the third element of a list, to check that the
            // error keeps the outer path it was given.
            CustomUUID::fromJson(Json::parse(c.json), CodingPath() / "order" / std::size_t{2});
            ADD_FAILURE() << c.json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json << ": " << e.what();
            EXPECT_EQ(e.path().front(), "order");
        }
    }
}

// --- the strict readers ------------------------------------------------------------------------

namespace {
// Runs a read that must throw and returns the kind of its error. Without an error the failure is
// recorded here, and the value returned after that is only a filler.
template <class F>
Kind failureKind(F&& read) {
    try {
        read();
    } catch (const DecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return Kind::dataCorrupted;
}
} // namespace

TEST(StrictReaders, TypesAreCheckedBeforeConversion) {
    const CodingPath at;
    // Whether a number counts as an integer depends on its value, not its spelling: 1.0 and -0.0
    // pass and 1.5 does not. The value must also fit a signed 64-bit integer, so
    // 9223372036854775807 passes, while 18446744073709551615 and 9.3e18 are valid numbers but not
    // integers.
    struct Case {
        const char* json;
        bool isBool, isNumber, isInteger, isString;
    } cases[] = {
        {"true", true, false, false, false},
        {"1", false, true, true, false},
        {"1.0", false, true, true, false},
        {"1.5", false, true, false, false},
        {"-0.0", false, true, true, false},
        {"1e300", false, true, false, false},
        {"9223372036854775807", false, true, true, false},
        {"18446744073709551615", false, true, false, false},
        {"9.3e18", false, true, false, false},
        {"\"1\"", false, false, false, true},
        {"null", false, false, false, false},
        {"[]", false, false, false, false},
        {"{}", false, false, false, false},
    };
    for (const auto& c : cases) {
        const Json v = Json::parse(c.json);
        SCOPED_TRACE(c.json);
        if (c.isBool) EXPECT_NO_THROW(json_read::boolean(v, at));
        else EXPECT_EQ(failureKind([&] { json_read::boolean(v, at); }), Kind::typeMismatch);
        if (c.isNumber) EXPECT_NO_THROW(json_read::number(v, at));
        else EXPECT_EQ(failureKind([&] { json_read::number(v, at); }), Kind::typeMismatch);
        if (c.isInteger) EXPECT_NO_THROW(json_read::integer(v, at));
        else EXPECT_THROW(json_read::integer(v, at), DecodingError);
        if (c.isString) EXPECT_NO_THROW(json_read::string(v, at));
        else EXPECT_EQ(failureKind([&] { json_read::string(v, at); }), Kind::typeMismatch);
    }
    EXPECT_EQ(json_read::integer(Json::parse("-3.0"), at), -3);
    EXPECT_EQ(json_read::number(Json::parse("250"), at), 250.0);
}

TEST(StrictReaders, RequiredAndOptionalMembers) {
    const Json obj = Json::parse(R"({"a": 1, "n": null, "s": "x", "b": false})");
    const CodingPath root = CodingPath() / "target";
    // A required member tells a missing key from a null value, while the optional lookup below
    // gives nullptr for both.
    EXPECT_EQ(failureKind([&] { json_read::member(obj, "missing", root); }), Kind::keyNotFound);
    EXPECT_EQ(failureKind([&] { json_read::member(obj, "n", root); }), Kind::valueNotFound);
    EXPECT_EQ(json_read::optionalMember(obj, "n"), nullptr);
    EXPECT_EQ(json_read::optionalMember(obj, "missing"), nullptr);

    EXPECT_EQ(json_read::numberMemberOr(obj, "n", root, 200.0), 200.0);
    EXPECT_EQ(json_read::numberMemberOr(obj, "a", root, 200.0), 1.0);
    EXPECT_EQ(json_read::stringMemberOr(obj, "missing", root, "none"), "none");
    // The default is true, so this shows that a stored false wins over it.
    EXPECT_FALSE(json_read::boolMemberOr(obj, "b", root, true));
    // A default stands in only for an absent or null member. A value of the wrong type is still an
    // error, and 1 does not pass as a bool.
    EXPECT_EQ(failureKind([&] { json_read::boolMemberOr(obj, "a", root, false); }), Kind::typeMismatch);
    EXPECT_EQ(failureKind([&] { json_read::numberMemberOr(obj, "s", root, 0); }), Kind::typeMismatch);
    try {
        json_read::boolMemberOr(obj, "a", root, false);
    } catch (const DecodingError& e) {
        // The member's name is appended to the path the caller passed in.
        EXPECT_EQ(e.pathText(), "target.a");
    }
}

TEST(StrictReaders, RawValueAndKeyedCases) {
    static constexpr std::string_view names[] = {"chord", "duration"};
    const CodingPath at = CodingPath() / "tapHoldType";
    // The result is the position in the list of names, so "duration" gives 1.
    EXPECT_EQ(json_read::rawValueCase(Json("duration"), names, at, "TapHoldType"), 1u);
    try {
        json_read::rawValueCase(Json("Chord"), names, at, "TapHoldType");
        ADD_FAILURE();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), Kind::dataCorrupted);
        EXPECT_EQ(e.description(), "Cannot initialize TapHoldType from invalid String value Chord");
        EXPECT_EQ(e.pathText(), "tapHoldType");
    }
    EXPECT_EQ(failureKind([&] { json_read::rawValueCase(Json(0), names, at, "T"); }), Kind::typeMismatch);

    // The unknown key "x" is skipped and the contents of the case's object are not examined.
    EXPECT_EQ(json_read::keyedUnitCase(Json::parse(R"({"x":1,"duration":{"y":2}})"), names, at, "T"), 1u);
    EXPECT_EQ(failureKind([&] { json_read::keyedUnitCase(Json::parse(R"({"chord":1})"), names, at, "T"); }),
              Kind::typeMismatch);
    // Recognised keys number zero, two and zero in these objects, and any count but one gives the
    // same message.
    for (const char* json : {R"({})", R"({"chord":{},"duration":{}})", R"({"other":{}})"}) {
        try {
            json_read::keyedUnitCase(Json::parse(json), names, at, "T");
            ADD_FAILURE() << json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::typeMismatch);
            EXPECT_EQ(e.description(), kInvalidNumberOfKeys);
            EXPECT_EQ(e.typeName(), "T");
        }
    }
}
