#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "export/JsonText.h"

using namespace kq;

namespace {

TEST(JsonText, EscapedTextReadsBackAsTyped) {
    struct Row {
        std::string text;
        std::string escaped;
    };
    const std::vector<Row> rows{
        {"Safari", "Safari"},
        {"日本語 input", "日本語 input"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"line\nbreak\ttab", "line\\nbreak\\ttab"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"\x01", "\\u0001"},
        {"a/b", "a/b"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(jsonEscaped(row.text), row.escaped);
        EXPECT_EQ(nlohmann::json::parse("\"" + jsonEscaped(row.text) + "\""), row.text);
    }
    // A byte that is not UTF-8 cannot reach the file as it is.
    EXPECT_EQ(nlohmann::json::parse("\"" + jsonEscaped("bad \xff byte") + "\""), "bad \xEF\xBF\xBD byte");
}

TEST(JsonText, WholeNumbers) {
    EXPECT_EQ(wholeNumberText("1452"), "1452");
    EXPECT_EQ(wholeNumberText(" \t007\n"), "7");
    EXPECT_EQ(wholeNumberText("18446744073709551615"), "18446744073709551615");
    for (const char* bad : {"", " ", "+1", "-1", "1e3", "0x10", "1 2", "１２", "18446744073709551616"})
        EXPECT_EQ(wholeNumberText(bad), std::nullopt) << bad;
}

// Patterns come from configuration files as well as from the keyboard; one that would take the
// regular expression compiler's recursion past the stack is refused instead of crashing.
TEST(JsonText, PatternsTheCompilerCannotTakeAreRefused) {
    std::string alternation = "^(";
    for (int i = 0; i < 120; ++i) alternation += "com\\.example\\.app" + std::to_string(i) + "|";
    alternation += "com\\.apple\\.Safari)$";
    ASSERT_GT(alternation.size(), 2000u);
    const std::string nested = std::string(200, '(') + "a" + std::string(200, ')');
    std::string escaped;
    for (int i = 0; i < 300; ++i) escaped += "\\(";
    for (const std::string& good : {alternation, nested, "[" + std::string(300, '(') + "]", escaped,
                                    std::string("^com\\.apple\\.(Safari|Mail)$")})
        EXPECT_TRUE(isValidPattern(good)) << good.substr(0, 40);

    for (const std::string& bad :
         {std::string(100000, 'a'), std::string(10000, '(') + std::string(10000, ')'),
          std::string(257, '(') + std::string(257, ')'), std::string(4097, 'a'), std::string("com.apple.(Safari")})
        EXPECT_FALSE(isValidPattern(bad)) << bad.substr(0, 40);
}

// Only a member of a listed object counts, not one nested deeper or named inside a string.
TEST(JsonText, MemberOfAListedObject) {
    EXPECT_TRUE(anyListedObjectHas(R"({"from": {}}, {"to_delayed_action": {}})", "to_delayed_action"));
    for (const char* text : {R"({"from": {}})", R"({"to": [{"to_delayed_action": 1}]})",
                             R"({"to": [{"shell_command": "to_delayed_action"}]})", R"("to_delayed_action")", "{", ""})
        EXPECT_FALSE(anyListedObjectHas(text, "to_delayed_action")) << text;
}

TEST(JsonText, SeparatorsOnlyBeforeText) {
    std::string out = "[x";
    appendSeparated(out, ", ", "");
    appendSeparated(out, ", ", "y");
    EXPECT_EQ(out, "[x, y");
    const std::vector<std::string> texts{"", "a", "", "b", ""};
    EXPECT_EQ(joinNonEmpty(texts, ",\n"), "a,\nb");
}

// Texts written into a text they share with what came before: put in another order, taken back, or
// left out when their writer writes nothing or fails, the text before them stays as it was.
TEST(JsonText, WrittenTextsKeepTheTextBeforeThem) {
    std::string out = "[";
    WrittenTexts texts(out, ", ");
    texts.add("a");
    texts.add("");
    EXPECT_TRUE(texts.addWith([](std::string& text) {
        text += "b";
        return true;
    }));
    EXPECT_FALSE(texts.addWith([](std::string& text) {
        text += "half";
        return false;
    }));
    EXPECT_THROW(texts.addWith([](std::string& text) -> bool {
        text += "half";
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    texts.add("c");
    texts.add("d");
    EXPECT_EQ(out, "[a, b, c, d");
    EXPECT_EQ(texts.count(), 4u);
    EXPECT_EQ(texts.written(), "a, b, c, d");

    texts.putFirst({false, true, false, true});
    EXPECT_EQ(out, "[b, d, a, c");
    texts.add("e");
    EXPECT_EQ(out, "[b, d, a, c, e");
    texts.putFirst({true, true, true, true, true}); // already in order
    EXPECT_EQ(out, "[b, d, a, c, e");
    texts.discard();
    EXPECT_EQ(out, "[");
    EXPECT_EQ(texts.count(), 0u);
}

} // namespace
