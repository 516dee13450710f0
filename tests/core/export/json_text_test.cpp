#include <gtest/gtest.h>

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

TEST(JsonText, SeparatorsOnlyBeforeText) {
    std::string out = "[x";
    appendSeparated(out, ", ", "");
    appendSeparated(out, ", ", "y");
    EXPECT_EQ(out, "[x, y");
    const std::vector<std::string> texts{"", "a", "", "b", ""};
    EXPECT_EQ(joinNonEmpty(texts, ",\n"), "a,\nb");
}

} // namespace
