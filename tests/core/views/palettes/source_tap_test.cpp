// A tap on a source cell: it labels the selected key and walks on, as one undo step.

#include <gtest/gtest.h>

#include "../../CapturedDiagnostics.h"
#include "model/ChangeHub.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "views/palettes/core/SourcePaletteTables.h"

using namespace kq;

namespace {

using F = FromKeycode;

struct TapFixture : ::testing::Test {
    std::shared_ptr<Configuration> configuration =
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::tenkeyLessSize, false);
    Keymap::Keys keys = configuration->keymap()->enabledKeysWithoutSpacers();

    CustomizeKey_from item(const SourceKeyEntry& key) { return *sourceCellItems(key).shown; }
};

TEST_F(TapFixture, PlaceholderMiddleAndLastKey) {
    ASSERT_GT(keys.size(), 3u);
    struct Case {
        const char* name;
        std::shared_ptr<KeyboardKey> selected;
        std::shared_ptr<KeyboardKey> selectedAfter;
        bool changes;
    } cases[] = {
        {"placeholder", KeyboardKey::placeholder(), KeyboardKey::placeholder(), false},
        {"middle", keys[1], keys[2], true},
        {"last", keys.back(), keys.back(), true},
    };
    const SourceKeyEntry right{F(F::ModifierKeys::right_shift), "shift", true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration->selections()->setKeyboardKey(c.selected);
        const std::string before = c.selected->fromDetail() ? c.selected->fromDetail()->display() : "";
        test::CapturedDiagnostics diagnostics;
        EXPECT_EQ(assignToSelectedKey(*configuration, item(right)), c.changes);
        diagnostics.stream().flush();
        EXPECT_EQ(diagnostics.text(), c.changes ? "ontapped\n" : "");
        EXPECT_EQ(configuration->selections()->keyboardKey(), c.selectedAfter);
        if (c.changes) {
            EXPECT_EQ(c.selected->fromDetail()->output(), F(F::ModifierKeys::right_shift));
            EXPECT_EQ(c.selected->fromDetail()->display(), "shift");
            EXPECT_TRUE(c.selected->fromDetail()->isSFSymbol());
        }
    }
    // The placeholder's source is never touched.
    EXPECT_NE(KeyboardKey::placeholder()->fromDetail()->output(), F(F::ModifierKeys::right_shift));
}

TEST_F(TapFixture, ThreeTapsLabelThreeKeysInOneStepEach) {
    std::vector<UndoStep> steps;
    auto previous = ChangeHub::instance().setStepSink([&](UndoStep&& step) { steps.push_back(std::move(step)); });
    configuration->selections()->setKeyboardKey(keys[0]);
    steps.clear();
    const SourcePaletteTable symbols = symbolSourcePalette();
    for (int i = 0; i < 3; ++i) assignToSelectedKey(*configuration, item(symbols[0].rows[0][std::size_t(i)]));
    ChangeHub::instance().setStepSink(std::move(previous));

    EXPECT_EQ(keys[0]->fromDetail()->display(), "-");
    EXPECT_EQ(keys[1]->fromDetail()->display(), "=");
    EXPECT_EQ(keys[2]->fromDetail()->display(), "[");
    EXPECT_EQ(configuration->selections()->keyboardKey(), keys[3]);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].name, kAssignSourceStep);
    // Undoing the last tap puts back the third key's label and the selection.
    steps[2].undo();
    EXPECT_NE(keys[2]->fromDetail()->display(), "[");
    EXPECT_EQ(configuration->selections()->keyboardKey(), keys[2]);
}

// A key of a switched-off block is not on show, in the device-edit inspector either: a tap labels
// nothing and the selection stays; the block back on, the tap labels it.
TEST_F(TapFixture, AKeyOfASwitchedOffBlockIsNotLabelled) {
    const auto key = keys[1];
    configuration->selections()->setKeyboardKey(key);
    const auto main = configuration->keymap()->main();
    main->setIsEnableMain(false);
    const SourceKeyEntry right{F(F::ModifierKeys::right_shift), "shift", true};
    EXPECT_FALSE(assignToSelectedKey(*configuration, item(right)));
    EXPECT_NE(key->fromDetail()->output(), F(F::ModifierKeys::right_shift));
    EXPECT_EQ(configuration->selections()->keyboardKey(), key);
    main->setIsEnableMain(true);
    EXPECT_TRUE(assignToSelectedKey(*configuration, item(right)));
    EXPECT_EQ(key->fromDetail()->output(), F(F::ModifierKeys::right_shift));
}

// The "Others" cell of keypad_qual_sign_as400 keeps its label as spelt, while a rule names the
// key as Karabiner-Elements knows it.
TEST_F(TapFixture, As400KeyExportsUnderKarabinersName) {
    const SourceKeyEntry as400 = controlSourcePalette().back().rows[0][0];
    EXPECT_EQ(as400.display, "keypad qual sign as400");
    configuration->selections()->setKeyboardKey(keys[0]);
    test::CapturedDiagnostics quiet;
    assignToSelectedKey(*configuration, item(as400));
    EXPECT_EQ(keys[0]->fromDetail()->output().karabinerKey(KeycodeRegion::ANSI).value, "keypad_equal_sign_as400");
}

} // namespace
