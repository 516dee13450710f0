// What the editor may make, the reader reads: every setter of a shown text keeps to its length,
// and every add of a key, combo or macro step stops at its cap, changing nothing past it. At the
// limit and one past it, what the model then holds reads back as a file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../store/LibraryFixtures.h"
#include "model/Limits.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Drop.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/macros/core/MacroStepEdits.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetPaletteTables.h"

using namespace kq;

namespace {

std::string repeatedText(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A configuration read back from its file form; the file reader keeps to every limit.
std::shared_ptr<Configuration> readBack(const Configuration& configuration) {
    const auto written = encodeConfigurationFile(configuration);
    EXPECT_TRUE(written) << written.error;
    auto read = decodeConfigurationFile(written.bytes);
    EXPECT_TRUE(read) << read.error;
    return read.configuration;
}

// A configuration whose selected user macro holds `steps` steps (all of its steps).
std::shared_ptr<Configuration> withMacroSteps(std::size_t steps) {
    auto configuration = kq::test::smallConfiguration("Steps");
    ToDetail_macroCollection::Steps list;
    for (std::size_t i = 0; i < steps; ++i) list.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a));
    auto macro = kq::test::macroNamed("m", list);
    configuration->macroCollection()->setCollection({macro});
    configuration->selections()->setTab(SelectedTab::macro);
    configuration->selections()->setMacro(macro);
    if (!list.empty()) configuration->selections()->setToDetail_macro(list.back());
    return configuration;
}

// A configuration whose combos of condition0 and layer0 are all it holds: `combos` of them.
std::shared_ptr<Configuration> withCombos(std::size_t combos) {
    auto configuration = kq::test::smallConfiguration("Combos");
    ComboArray::Combos list;
    for (std::size_t i = 0; i < combos; ++i) list.push_back(std::make_shared<Combo>(std::make_shared<ToDetail>()));
    configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->setArray(list);
    configuration->selections()->setTab(SelectedTab::combo);
    if (!list.empty()) configuration->selections()->setCombo(list.back());
    return configuration;
}

DragClass paletteKey(ToKeycode code) { return DragClass{.customizeKey = makeTargetKeyItem(catalogueEntry(code))}; }

} // namespace

// Every shown text the model holds, set at its limit and one past it (in characters of one and of
// three bytes): the setter keeps the limit, and the file reads back what the model holds.
TEST(EditLimits, ShownTextSettersKeepToTheLimit) {
    auto configuration = kq::test::richConfiguration("Texts");
    Configuration& c = *configuration;
    const auto& key = c.keymap()->main()->mainRows()->rowKeys(RowIndex::row1)[0];
    const auto& macro = c.macroCollection()->_collection()[1];
    struct Field {
        std::string what;
        std::function<void(std::string)> set;
        std::function<std::string()> get;
    };
    const std::vector<Field> fields{
        {"configuration name", [&](std::string t) { c.setName(std::move(t)); }, [&] { return c.name(); }},
        {"condition name",
         [&](std::string t) {
             c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition3)->setName(std::move(t));
         },
         [&] { return c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition3)->name(); }},
        {"device name",
         [&](std::string t) { c.keymap()->main()->sectionDetail()->deviceDetail()->setDevice_name(std::move(t)); },
         [&] { return c.keymap()->main()->sectionDetail()->deviceDetail()->device_name(); }},
        {"key legend", [&](std::string t) { key->fromDetail()->setDisplay(std::move(t)); },
         [&] { return key->fromDetail()->display(); }},
        {"target legend",
         [&](std::string t) {
             key->toDetail(SpecificCondition::condition0, Layer::layer2)
                 ->outputAndDisplay_hold()
                 ->setDisplay(std::move(t));
         },
         [&] {
             return key->toDetail(SpecificCondition::condition0, Layer::layer2)->outputAndDisplay_hold()->display();
         }},
        {"macro name", [&](std::string t) { macro->setName(std::move(t)); }, [&] { return macro->name(); }},
        {"macro step legend",
         [&](std::string t) {
             macro->toDetailCollection()->_collection()[0]->outputAndDisplay()->setDisplay(std::move(t));
         },
         [&] { return macro->toDetailCollection()->_collection()[0]->outputAndDisplay()->display(); }},
    };
    for (const std::string& piece : {std::string("x"), std::string("名")}) {
        const std::string atLimit = repeatedText(piece, maxShownTextLength);
        for (const Field& field : fields) {
            SCOPED_TRACE(field.what + " in " + piece);
            field.set(atLimit);
            EXPECT_EQ(field.get(), atLimit);
            field.set(atLimit + piece);
            EXPECT_EQ(field.get(), atLimit);
        }
        const auto read = readBack(c);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toJson(JsonForm::file), c.toJson(JsonForm::file));
    }
}

// Macro steps: at the cap, every add of the step editor, a drop between steps, the palette's walk
// past the last step and a dropped macro add nothing; one below it, each adds what fits.
TEST(EditLimits, MacroStepAddsStopAtTheCap) {
    const auto full = withMacroSteps(maxConfigurationMacroSteps);
    Configuration& c = *full;
    const Uuid first = c.selections()->macro()->toDetailCollection()->_collection().front()->id();
    const Uuid last = c.selections()->toDetail_macro()->id();
    const DragClass key = paletteKey(ToKeycode::LetterKeys::z);
    EXPECT_FALSE(c.canAddMacroSteps());
    EXPECT_FALSE(appendStep(c));
    EXPECT_FALSE(insertStepAfter(c, first));
    EXPECT_FALSE(insertStepAtRowStart(c, first));
    EXPECT_FALSE(dropOnInsertion(c, StepDropPlace::afterLastStep, last, std::span(&key, 1)));
    // The palette's walk fills the last step and stays there.
    EXPECT_TRUE(tapTargetKey(c, *key.customizeKey));
    EXPECT_EQ(c.selections()->toDetail_macro()->id(), last);
    EXPECT_EQ(c.selections()->toDetail_macro()->outputAndDisplay()->display(), key.customizeKey->display);
    // A macro of two steps dropped on the configuration.
    const auto twoSteps = kq::test::macroNamed("two", {std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::b),
                                                       std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::c)});
    EXPECT_FALSE(dropOnMacroCollection(*c.macroCollection(), DragClass{.macro = twoSteps}));
    EXPECT_EQ(c.macroStepCount(), maxConfigurationMacroSteps);
    EXPECT_TRUE(readBack(c));

    // The sample needs six steps' room; a single step fits where five are left.
    const auto nearly = withMacroSteps(maxConfigurationMacroSteps - kSampleStepCount + 1);
    const auto empty = kq::test::macroNamed("empty");
    {
        auto macros = nearly->macroCollection()->collection();
        macros.push_back(empty);
        nearly->macroCollection()->setCollection(macros);
        nearly->selections()->setMacro(empty);
    }
    EXPECT_FALSE(appendSampleSteps(*nearly));
    EXPECT_TRUE(dropOnInsertion(*nearly, StepDropPlace::emptyMacro, Uuid{}, std::span(&key, 1)));
    EXPECT_TRUE(dropOnMacroCollection(*nearly->macroCollection(), DragClass{.macro = twoSteps}));
    EXPECT_EQ(nearly->macroStepCount(), maxConfigurationMacroSteps - 2);
}

// Combos: at the cap the palette's walk past the last combo adds none; below it, it does.
TEST(EditLimits, ComboAddsStopAtTheCap) {
    for (const std::size_t count : {maxConfigurationCombos - 1, maxConfigurationCombos}) {
        SCOPED_TRACE(count);
        const auto configuration = withCombos(count);
        const auto last = configuration->selections()->combo();
        ASSERT_TRUE(tapTargetKey(*configuration, *paletteKey(ToKeycode::LetterKeys::k).customizeKey));
        const bool room = count < maxConfigurationCombos;
        EXPECT_EQ(configuration->comboCount(), room ? count + 1 : count);
        EXPECT_EQ(configuration->selections()->combo() != last, room);
        EXPECT_FALSE(configuration->canAddCombos());
    }
}

// Keys: the configuration counts every key the reader counts (the arrow clusters' too); the add
// strips' menu says how many each item adds.
TEST(EditLimits, KeysAreCountedAsTheReaderCountsThem) {
    auto configuration = kq::test::smallConfiguration("Keys");
    // Nine blocks of six one-key rows and an arrow cluster of four.
    EXPECT_EQ(configuration->keyCount(), 9u * (6u + 4u));
    auto& rows = *configuration->keymap()->other()->subRows();
    Rows::Keys keys = rows.orderedKeys(RowIndex::row3);
    for (std::size_t i = configuration->keyCount(); i < maxConfigurationKeys - 4; ++i) keys.push_back(makeAddedKey());
    rows.setOrderedKeys(RowIndex::row3, keys);
    EXPECT_TRUE(configuration->canAddKeys(4));
    EXPECT_FALSE(configuration->canAddKeys(5));
    keys.resize(keys.size() + 4);
    for (std::size_t i = keys.size() - 4; i < keys.size(); ++i) keys[i] = makeAddedKey();
    rows.setOrderedKeys(RowIndex::row3, keys);
    EXPECT_EQ(configuration->keyCount(), maxConfigurationKeys);
    EXPECT_FALSE(configuration->canAddKeys());
    EXPECT_TRUE(readBack(*configuration));
    EXPECT_EQ(keysAdded(AddMenuItem::addFiveKeys), 5u);
    EXPECT_EQ(keysAdded(AddMenuItem::addKeyToNextRow), 1u);
    EXPECT_EQ(keysAdded(AddMenuItem::moveArrowKeys), 0u);
    EXPECT_EQ(keysAdded(AddMenuItem::disableArrowKeys), 0u);
}
