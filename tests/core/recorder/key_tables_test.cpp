#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RecorderFixture.h"
#include "model/actions/ToDetail.h"
#include "recorder/core/KeyCodeTables.h"
#include "recorder/core/PhysicalKeys.h"

using namespace kq;
using namespace kq::test;

namespace {

struct TableRow {
    std::uint16_t keyCode;
    const char* source;
    const char* target;
    const char* display;
    bool isSFSymbol;
};

// Rows of the tables: the three keys whose source and target names differ, the symbol keytops,
// the non-ASCII labels and the codes that stand for PC and Japanese keys.
const TableRow kRows[] = {
    {53, "escape", "escape", "Esc", false},
    {18, "one", "one", "1", false},
    {24, "equal_sign_or_caret", "equal_sign", "=", false},
    {42, "backslash_or_yen", "backslash", "\\", false},
    {39, "single_quotation_or_colon", "single_quotation", "'", false},
    {51, "delete_or_backspace", "delete_or_backspace", "delete.left", true},
    {48, "tab", "tab", "arrow.right.to.line", true},
    {36, "return_or_enter", "return_or_enter", "return", true},
    {117, "delete_forward", "delete_forward", "delete.right", true},
    {0, "a", "a", "A", false},
    {50, "grave_accent", "grave_accent", "`", false},
    {10, "section", "section", "\u00a7", false},
    {49, "spacebar", "spacebar", "\u2423", false},
    {123, "left_arrow", "left_arrow", "\u2190", false},
    {124, "right_arrow", "right_arrow", "\u2192", false},
    {125, "down_arrow", "down_arrow", "\u2193", false},
    {126, "up_arrow", "up_arrow", "\u2191", false},
    {71, "keypad_num_lock", "keypad_num_lock", "NumLock", false},
    {76, "keypad_enter", "keypad_enter", "k enter", false},
    {95, "keypad_comma", "keypad_comma", "k,", false},
    {105, "print_screen", "print_screen", "printscreen", false},
    {114, "insert", "insert", "insert", false},
    {110, "application", "application", "application", false},
    {94, "international1", "international1", "international1", false},
    {93, "international3", "international3", "international3", false},
    {104, "lang1", "lang1", "lang1", false},
    {102, "lang2", "lang2", "lang2", false},
    {121, "page_down", "page_down", "Page Down", false},
};

TEST(KeyCodeTables, RowsAsStored) {
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(row.keyCode);
        const auto source = keyCodeTable(row.keyCode);
        ASSERT_TRUE(source);
        EXPECT_EQ(rawOf(*source), row.source);
        const OutputAndDisplay* target = outputAndDisplay(row.keyCode);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(rawOf(target->output()), row.target);
        EXPECT_EQ(target->display(), row.display);
        EXPECT_EQ(target->isSFSymbol(), row.isSFSymbol);
        EXPECT_EQ(target->layerKey(), Layer::layer0);
    }
}

TEST(KeyCodeTables, BothTablesHoldTheSame88CodesOnce) {
    const auto codes = recordedKeyCodes();
    EXPECT_EQ(codes.size(), 88u);
    EXPECT_EQ(std::set<std::uint16_t>(codes.begin(), codes.end()).size(), 88u);
    int known = 0;
    for (std::uint16_t code = 0; code < 300; ++code) {
        const bool source = keyCodeTable(code).has_value();
        EXPECT_EQ(source, outputAndDisplay(code) != nullptr) << code;
        known += source;
    }
    EXPECT_EQ(known, 88);
    // Source and target name the same key, apart from the three pairs with two names.
    for (std::uint16_t code : codes) {
        const std::string source = rawOf(*keyCodeTable(code));
        const std::string target = rawOf(outputAndDisplay(code)->output());
        if (source != target) {
            EXPECT_TRUE(source == "equal_sign_or_caret" || source == "backslash_or_yen" ||
                        source == "single_quotation_or_colon")
                << source;
        }
    }
}

TEST(KeyCodeTables, FunctionKeysModifiersAndStrangersMiss) {
    for (std::uint16_t code : {std::uint16_t(122), std::uint16_t(120), std::uint16_t(55), std::uint16_t(56),
                               std::uint16_t(63), std::uint16_t(127), std::uint16_t(128), kUnknownKeyCode}) {
        EXPECT_FALSE(keyCodeTable(code)) << code;
        EXPECT_EQ(outputAndDisplay(code), nullptr) << code;
    }
}

TEST(KeyCodeTables, OneSharedRecordCopiedIntoEachTarget) {
    EXPECT_EQ(outputAndDisplay(18), outputAndDisplay(18));
    auto first = std::make_shared<ToDetail>();
    auto second = std::make_shared<ToDetail>();
    const auto none = std::make_shared<WithModifier>();
    first->applyTap(*outputAndDisplay(18), *none);
    second->applyTap(*outputAndDisplay(18), *none);
    EXPECT_NE(first->outputAndDisplay_tap(), second->outputAndDisplay_tap());
    first->outputAndDisplay_tap()->setDisplay("one");
    EXPECT_EQ(second->outputAndDisplay_tap()->display(), "1");
    EXPECT_EQ(outputAndDisplay(18)->display(), "1");
}

TEST(EvdevKeyCodes, PhysicalPositionsMapToTheTables) {
    struct Case {
        std::uint32_t evdev;
        std::uint16_t keyCode;
    };
    const Case cases[] = {
        {30, 0},    // A, the one code 0
        {1, 53},    // Esc
        {2, 18},    // 1
        {16, 12},   // Q
        {41, 50},   // the key left of 1
        {86, 10},   // the ISO key beside left shift
        {43, 42},   // backslash
        {57, 49},   // space
        {96, 76},   // keypad enter
        {99, 105},  // print screen
        {110, 114}, // insert
        {127, 110}, // menu
        {89, 94},   // JIS ro
        {124, 93},  // JIS yen
        {122, 104}, // kana
        {123, 102}, // eisu
        {103, 126}, // up
        {42, virtual_key::leftShift},
        {54, virtual_key::rightShift},
        {125, virtual_key::leftCommand},
        {100, virtual_key::rightOption},
        {59, 122},              // F1: known, but in no table
        {183, kUnknownKeyCode}, // F13
        {0, kUnknownKeyCode},
        {5000, kUnknownKeyCode},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyCodeOfEvdev(c.evdev), c.keyCode) << c.evdev;

    // Every key of the tables can be reached from a key of a Linux keyboard.
    std::set<std::uint16_t> reached;
    for (std::uint32_t evdev = 0; evdev < 256; ++evdev) reached.insert(virtualKeyCodeOfEvdev(evdev));
    for (std::uint16_t code : recordedKeyCodes()) EXPECT_TRUE(reached.contains(code)) << code;
}

TEST(HeldModifiers, LeftAndRightKeysCountOnTheirOwn) {
    HeldModifiers held;
    EXPECT_TRUE(held.press(virtual_key::leftShift));
    EXPECT_TRUE(held.press(virtual_key::rightShift));
    EXPECT_TRUE(held.press(virtual_key::rightCommand));
    EXPECT_EQ(held.flags(), flag::shift | flag::command);
    held.release(virtual_key::leftShift);
    EXPECT_EQ(held.flags(), flag::shift | flag::command); // the right shift is still down
    held.release(virtual_key::rightShift);
    EXPECT_EQ(held.flags(), flag::command);

    // Caps lock and ordinary keys hold nothing.
    EXPECT_FALSE(held.press(virtual_key::capsLock));
    EXPECT_FALSE(held.press(vk::a));
    EXPECT_TRUE(isModifierKeyCode(virtual_key::capsLock));
    EXPECT_FALSE(isModifierKeyCode(vk::a));

    // A key let go while nobody listened is dropped when the platform says it is up.
    held.press(virtual_key::leftOption);
    held.keepOnly(flag::option);
    EXPECT_EQ(held.flags(), flag::option);
}

} // namespace
