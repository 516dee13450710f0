// The device-edit inspector's rules: width label and stepper, the width a picked shape gives,
// the block switches, and which content shows for the selected key.

#include <gtest/gtest.h>

#include "../../CapturedDiagnostics.h"
#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/Selections.h"
#include "views/canvas/core/SelectorTexts.h"
#include "views/canvas/core/DeviceEditRules.h"
#include "views/palettes/core/SourcePaletteTables.h"
#include "views/widgets/core/TapRefusal.h"

using namespace kq;
using namespace kq::test;

TEST(DeviceEditRules, WidthLabels) {
    struct Case {
        double value;
        const char* label;
    };
    for (const Case& c : {Case{1.0, "1 u"}, Case{1.25, "1.25 u"}, Case{1.5, "1.5 u"}, Case{0.5, "0.5 u"},
                          Case{0.35, "0.35 u"}, Case{10.0, "10 u"}, Case{0.0, "0 u"}, Case{1.005, "1 u"}}) {
        EXPECT_EQ(keyWidthLabel(c.value), c.label) << c.value;
    }
}

// From the quarter grid the smallest width is 0.5; a width off the grid steps once below it.
TEST(DeviceEditRules, StepperWalks) {
    struct Case {
        double start;
        std::vector<double> downs; // after each decrement
    };
    for (const Case& c : {Case{1.0, {0.75, 0.5, 0.5}}, Case{0.6, {0.35, 0.35}}, Case{0.5, {0.5}}, Case{0.25, {0.25}}}) {
        double w = c.start;
        for (double expected : c.downs) {
            w = widthSteppedDown(w);
            EXPECT_NEAR(w, expected, 1e-12) << "from " << c.start;
        }
    }
    EXPECT_EQ(widthSteppedUp(1.0), 1.25);
    EXPECT_EQ(widthSteppedUp(100.0), 100.25); // no upper limit
    for (KeyShape shape : kAllKeyShapes) EXPECT_EQ(canStepWidth(shape), shape == KeyShape::square);
}

// A pick writes shape and width as one step; square keeps the width.
TEST(DeviceEditRules, PickedShapeSetsWidth) {
    struct Case {
        KeyShape shape;
        double width;
    };
    auto k = key(letter('a'), 1.75);
    StepRecorder steps;
    for (const Case& c : {Case{KeyShape::enter_JIS, 1.5}, Case{KeyShape::square, 1.5}, Case{KeyShape::enter_UK, 1.0},
                          Case{KeyShape::enter_Tenkey, 1.0}}) {
        steps.clear();
        pickShape(*k, c.shape);
        EXPECT_EQ(k->keyShape(), c.shape);
        EXPECT_EQ(k->unitSize(), c.width);
        EXPECT_LE(steps.count(), 1u);
    }
    k->setUnitSize(2.0);
    steps.clear();
    pickShape(*k, KeyShape::enter_JIS);
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    EXPECT_EQ(k->keyShape(), KeyShape::enter_Tenkey);
    EXPECT_EQ(k->unitSize(), 2.0);
}

// Only the last block in use is locked; with all three off each can be switched on again.
TEST(DeviceEditRules, BlockSwitches) {
    struct Case {
        BlockFlags flags;
        bool main, sub, tenkey;
    };
    for (const Case& c : {Case{{true, false, false}, false, true, true}, Case{{true, true, false}, true, true, true},
                          Case{{false, false, true}, true, true, false}, Case{{true, true, true}, true, true, true},
                          Case{{false, false, false}, true, true, true}}) {
        EXPECT_EQ(isBlockSwitchEnabled(c.flags, Block::main), c.main);
        EXPECT_EQ(isBlockSwitchEnabled(c.flags, Block::sub), c.sub);
        EXPECT_EQ(isBlockSwitchEnabled(c.flags, Block::tenkey), c.tenkey);
    }
}

// The inspector and the source palette edit only a key the keyboard draws: a key of a removed
// device, or of a switched-off block, shows the hint (with its device's form while the device is
// in use), a source tap labels nothing and says why; the selection stays for when it is back.
TEST(DeviceEditRules, SelectedKeyTheKeyboardDoesNotDraw) {
    enum class Change { none, mainRemoved, blockOff, otherNotInUse, allBlocksOff };
    struct Case {
        const char* name;
        bool select;   // a key selected at all
        bool ofOther;  // the key of the other device, else of main
        bool isSpacer; // the selected key is a spacer (drawn in this tab)
        Change change;
        DeviceEditContent content;
        bool formOfHolder; // the device form shows the key's own device
        bool labels;       // a source tap labels the key
    };
    const Case cases[] = {
        {"nothing selected", false, false, false, Change::none, DeviceEditContent::hint, false, false},
        {"drawn key", true, false, false, Change::none, DeviceEditContent::editor, true, true},
        {"drawn spacer", true, false, true, Change::none, DeviceEditContent::editor, true, true},
        {"key of the removed device", true, false, false, Change::mainRemoved, DeviceEditContent::hint, false, false},
        {"key of a device never in use", true, true, false, Change::otherNotInUse, DeviceEditContent::hint, false,
         false},
        {"key of a switched-off block", true, false, false, Change::blockOff, DeviceEditContent::deviceOnly, true,
         false},
        {"every block off", true, false, false, Change::allBlocksOff, DeviceEditContent::deviceOnly, true, false},
        {"key of the other device in use", true, true, false, Change::none, DeviceEditContent::editor, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto inMain = c.isSpacer ? spacer() : key(letter('m'));
        auto nextInMain = key(letter('n'));
        auto inOther = key(letter('o'));
        auto mainDevice = device(Devices::main, rows({{inMain, nextInMain}}));
        auto otherDevice = device(Devices::other, rows({{inOther}}));
        auto configuration = std::make_shared<Configuration>(
            "test", keymap(otherDevice, mainDevice, device(Devices::mouse, emptyRows()),
                           c.change == Change::otherNotInUse ? DeviceSet{Devices::main}
                                                             : DeviceSet{Devices::main, Devices::other}));
        configuration->selections()->setTab(SelectedTab::deviceEdit);
        const auto selected = c.ofOther ? inOther : inMain;
        const auto holder = c.ofOther ? otherDevice : mainDevice;
        if (c.select) configuration->selections()->setKeyboardKey(selected);
        switch (c.change) {
        case Change::none:
        case Change::otherNotInUse: break;
        case Change::mainRemoved: configuration->keymap()->validSections()->remove(Devices::main); break;
        case Change::blockOff: mainDevice->setIsEnableMain(false); break;
        case Change::allBlocksOff:
            mainDevice->setIsEnableMain(false);
            mainDevice->setIsEnableSub(false);
            mainDevice->setIsEnableTenkey(false);
            break;
        }

        const DeviceEditChoice choice = deviceEditChoice(*configuration);
        EXPECT_EQ(choice.content, c.content);
        EXPECT_EQ(choice.device, c.formOfHolder ? holder : nullptr);

        const FromKeycode before = selected->fromDetail()->output();
        const SourceKeyEntry escape{FromKeycode(FromKeycode::ControlsAndSymbols::escape), "esc", false};
        test::CapturedDiagnostics quiet;
        EXPECT_EQ(assignToSelectedKey(*configuration, *sourceCellItems(escape).shown), c.labels);
        EXPECT_EQ(selected->fromDetail()->output() == FromKeycode(FromKeycode::ControlsAndSymbols::escape),
                  c.labels && c.select);
        if (!c.labels) {
            EXPECT_EQ(selected->fromDetail()->output(), before);
            // The selection stays, and the palette says why nothing happened.
            EXPECT_EQ(configuration->selections()->keyboardKey(), c.select ? selected : KeyboardKey::placeholder());
            EXPECT_FALSE(paletteTapRefusal(*configuration).empty());
        }
    }
}

TEST(SelectorTexts, LayerButtonsAndConditionTypes) {
    EXPECT_EQ(layerButtonText(Layer::layer0), "Base");
    EXPECT_EQ(layerButtonText(Layer::layer8), "Layer 8");
    EXPECT_EQ(layerButtonFill(Layer::layer0, Layer::layer0), KeycapColor::white);
    EXPECT_EQ(layerButtonFill(Layer::layer5, Layer::layer5), KeycapColor::yellow);
    EXPECT_EQ(layerButtonFill(Layer::layer0, Layer::layer5), KeycapColor::gray);
    EXPECT_EQ(layerButtonFill(Layer::layer1, Layer::layer1), KeycapColor::orange);

    const auto corners = parallelogram(kLayerButtonSize);
    EXPECT_EQ(corners[0], (Point{12, 0}));
    EXPECT_EQ(corners[1], (Point{80, 0}));
    EXPECT_EQ(corners[2], (Point{68, 30}));
    EXPECT_EQ(corners[3], (Point{0, 30}));

    struct Case {
        ConditionType type;
        std::string_view segment, label, placeholder, step;
    };
    for (const Case& c :
         {Case{ConditionType::input_source, "InputSource", "language:", "ja", "Condition Language"},
          Case{ConditionType::finger_count, "FingerCount", "value:", "number of fingers", "Condition Value"}}) {
        const auto texts = conditionTypeTexts(c.type);
        EXPECT_EQ(texts.segment, c.segment);
        EXPECT_EQ(texts.valueLabel, c.label);
        EXPECT_EQ(texts.placeholder, c.placeholder);
        EXPECT_EQ(texts.valueStep, c.step);
    }
    const auto app = conditionTypeTexts(ConditionType::appllication);
    EXPECT_EQ(app.segment, "Application");
    EXPECT_EQ(app.valueLabel, "identifier:");
    EXPECT_EQ(app.valueStep, "Condition Identifier");
    EXPECT_EQ(std::count(app.placeholder.begin(), app.placeholder.end(), '.'), 2);
}
