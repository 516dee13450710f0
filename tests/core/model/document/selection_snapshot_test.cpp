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
    Steps() {
        previous = ChangeHub::instance().setStepSink([this](UndoStep&& step) { made.push_back(std::move(step)); });
    }
    ~Steps() { ChangeHub::instance().setStepSink(std::move(previous)); }
};

} // namespace

// Which steps only change the view state: writes of any member of a Selections (the selected
// objects, the tab, layer, condition slot and palette tabs), and nothing else.
TEST(SelectionSnapshot, StepsThatOnlyChangeTheViewAreTold) {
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
    selections.setLayer(Layer::layer2);
    {
        ActionScope scope("Look Around");
        selections.setTab(SelectedTab::combo);
        selections.setCondition(SpecificCondition::condition3);
        selections.setToTab(ToTab::controls);
    }
    {
        ActionScope scope("Add Key to Combo");
        selections.setKeyboardKey(configuration->keymap()->enabledKeysWithoutSpacers().back());
        combo->setSimultaneouses({});
        combo->setComboThreshold(80.0);
    }
    ASSERT_EQ(steps.made.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(onlyChangesViewState(steps.made[i])) << i;
    EXPECT_FALSE(onlyChangesViewState(steps.made[4]));
    EXPECT_FALSE(onlyChangesViewState(UndoStep{"empty", {}}));
}

// A snapshot puts back the tab, layer, condition slot and the four selected objects, and leaves
// alone what it equals already and the palette tabs.
TEST(SelectionSnapshot, RestoresWhereTheUserWas) {
    auto configuration = test::smallConfiguration("Restoring");
    Selections& selections = *configuration->selections();
    const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    selections.setKeyboardKey(keys.front());
    selections.setCombo(combo);
    selections.setLayer(Layer::layer3);
    const SelectionSnapshot then = SelectionSnapshot::of(selections);
    selections.setKeyboardKey(keys.back());
    selections.setCombo(Combo::placeholder());
    selections.setTab(SelectedTab::macro);
    selections.setCondition(SpecificCondition::condition5);
    selections.setToTab(ToTab::controls);
    EXPECT_NE(SelectionSnapshot::of(selections), then);
    Steps steps;
    then.restore(selections);
    EXPECT_EQ(SelectionSnapshot::of(selections), then);
    EXPECT_EQ(selections.tab(), SelectedTab::remap);
    EXPECT_EQ(selections.condition(), SpecificCondition::condition0);
    EXPECT_EQ(selections.layer(), Layer::layer3);
    EXPECT_EQ(selections.toTab(), ToTab::controls); // a palette tab is not put back
    EXPECT_EQ(steps.made.size(), 4u);               // tab, condition, key, combo; the rest were equal
}
