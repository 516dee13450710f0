/*
 * Checks, table by table, how a mask of modifier bits becomes the modifier set stored beside a
 * recorded key, and which single key stands for modifiers that were let go. The output side and
 * the source side are run on the same masks, so a change to the order of choice in one must be
 * made in the other.
 */
#include <gtest/gtest.h>

#include "RecorderFixture.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/WithModifier.h"
#include "recorder/core/ModifierFlags.h"

using namespace kq;
using namespace kq::test;

namespace {

TEST(EventFlags, WithModifierTakesTheFiveModifiersOnly) {
    struct Case {
        EventFlags flags;
        // Six columns: M when at least one of the five modifiers is set, then S, C, K, O, F for
        // shift, control, command, option and function, a dash where one is off.
        const char* expected;
    };
    const Case cases[] = {
        {0, "------"},
        {flag::command | flag::option, "M--KO-"},
        {flag::shift, "MS----"},
        {flag::control, "M-C---"},
        {flag::function, "M----F"},
        {flag::command | flag::option | flag::shift | flag::control | flag::function, "MSCKOF"},
        // Caps lock, numeric pad, help and the device-dependent low bits count for nothing.
        {flag::capsLock | flag::numericPad | flag::help | 0x1 | 0x8 | 0x100, "------"},
        {flag::numericPad | flag::function | flag::shift, "MS---F"},
    };
    for (const Case& c : cases) EXPECT_EQ(flagsOf(*withModifier(c.flags)), c.expected) << std::hex << c.flags;
}

TEST(EventFlags, ModifierKeyOutputTakesTheFirstInOrder) {
    struct Case {
        EventFlags released;
        const char* output;
        const char* display;
        bool isSFSymbol;
    };
    // The last three rows set two bits each and pin the precedence: command before shift, option
    // before control, control before fn.
    const Case cases[] = {
        {flag::command, "left_command", "command", true},
        {flag::option, "left_option", "option", true},
        {flag::shift, "left_shift", "shift", true},
        {flag::control, "left_control", "control", true},
        {flag::function, "fn", "fn", false},
        {flag::shift | flag::command, "left_command", "command", true},
        {flag::control | flag::option, "left_option", "option", true},
        {flag::function | flag::control, "left_control", "control", true},
    };
    for (const Case& c : cases) {
        const auto output = modifierKeyOutput(c.released);
        // A null result ends the test here, before the lines below dereference it.
        ASSERT_TRUE(output) << std::hex << c.released;
        // For fn the raw output name differs from the table's text, so "fn" is compared as
        // "keyboard_fn".
        EXPECT_EQ(rawOf(output->output()), c.output == std::string("fn") ? "keyboard_fn" : c.output);
        EXPECT_EQ(output->display(), c.display);
        EXPECT_EQ(output->isSFSymbol(), c.isSFSymbol);
        EXPECT_EQ(output->layerKey(), Layer::layer0);
        // The source side chooses the same key.
        EXPECT_EQ(rawOf(*modifierSourceKey(c.released)), rawOf(output->output()));
    }
    // Each call makes a new record.
    EXPECT_NE(modifierKeyOutput(flag::shift), modifierKeyOutput(flag::shift));
    for (EventFlags none : {EventFlags(0), flag::capsLock, flag::numericPad | flag::help}) {
        EXPECT_EQ(modifierKeyOutput(none), nullptr);
        EXPECT_FALSE(modifierSourceKey(none));
    }
}

} // namespace
