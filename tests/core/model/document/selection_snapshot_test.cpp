#include <gtest/gtest.h>

#include <vector>

#include "../../store/LibraryFixtures.h"
#include "model/ChangeHub.h"
#include "model/actions/Combo.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/SelectionSnapshot.h"
#include "model/document/Selections.h"

using namespace kq;

namespace {

// Collects the steps the hub hands out while it lives.
struct Steps {
    std::vector<UndoStep> made;
    ChangeHub::StepSink previous;
    Steps() { previous = ChangeHub::instance().setStepSink([this](UndoStep&& step) { made.push_back(std::move(step)); }); }
    ~Steps() { ChangeHub::instance().setStepSink(std::move(previous)); }
};

} // namespace

// Which steps only select: writes of the selected key, combo, macro or step, and nothing else.
TEST(SelectionSnapshot, OnlySelectingStepsAreTold) {
    auto configuration = test::smallConfiguration("Selecting");
    Selections& selections = *configuration->selections();
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    Steps steps;
    selections.setCombo(combo); // a lone write
    {
        ActionScope scope("Select Key");
        selections.setKeyboardKey(configuration->keymap()->enabledKeysWithoutSpacers().front());
        selections.setToDetail_macro(selections.toDetail_macro());
    }
    selections.setLayer(Layer::layer2); // switching the layer is an edit of its own
    {
        ActionScope scope("Add Key to Combo");
        selections.setKeyboardKey(configuration->keymap()->enabledKeysWithoutSpacers().back());
        combo->setSimultaneouses({});
        combo->setComboThreshold(80.0);
    }
    ASSERT_EQ(steps.made.size(), 4u);
    EXPECT_TRUE(onlySelects(steps.made[0]));
    EXPECT_TRUE(onlySelects(steps.made[1]));
    EXPECT_FALSE(onlySelects(steps.made[2]));
    EXPECT_FALSE(onlySelects(steps.made[3]));
    EXPECT_FALSE(onlySelects(UndoStep{"empty", {}}));
}

// A snapshot puts back the four selected objects, and leaves alone what it equals already.
TEST(SelectionSnapshot, RestoresWhatWasSelected) {
    auto configuration = test::smallConfiguration("Restoring");
    Selections& selections = *configuration->selections();
    const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    selections.setKeyboardKey(keys.front());
    selections.setCombo(combo);
    const SelectionSnapshot then = SelectionSnapshot::of(selections);
    selections.setKeyboardKey(keys.back());
    selections.setCombo(Combo::placeholder());
    selections.setLayer(Layer::layer3);
    EXPECT_NE(SelectionSnapshot::of(selections), then);
    Steps steps;
    then.restore(selections);
    EXPECT_EQ(SelectionSnapshot::of(selections), then);
    EXPECT_EQ(selections.layer(), Layer::layer3); // not a selected object
    EXPECT_EQ(steps.made.size(), 2u);             // the key and the combo; macro and step were equal
}
