/*
 * Checks the tables of target keys that the palettes show, then the cell text, the legend colours
 * and the layout made from them. A palette is a nest of sections, rows and entries, and the
 * helpers below reduce it to titles and row lengths, flatten it, or pick one cell by section
 * title, row and column. The tests read the shared tables by reference and turn entries into key
 * items only where identity or item fields matter. The last test hands whole palettes to the
 * fitting function and walks the nested entries in step with its flat list of cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "model/actions/CustomizeKey.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/palettes/core/PaletteGeometry.h"
#include "views/palettes/core/TargetPaletteLayout.h"
#include "views/palettes/core/TargetPaletteTables.h"

using namespace kq;

namespace {

// One section reduced to what the count test compares: its title and the number of keys in each
// row.
struct Shape {
    std::string title;
    std::vector<std::size_t> rows;
};

// Sections and rows keep their order, and an empty row would still be listed as 0, so a missing
// row and an empty one give different shapes.
std::vector<Shape> shapeOf(const TargetPalette& palette) {
    std::vector<Shape> out;
    for (const auto& section : palette) {
        Shape shape{section.title, {}};
        for (const auto& row : section.rows) shape.rows.push_back(row.size());
        out.push_back(shape);
    }
    return out;
}

void expectShape(const TargetPalette& palette, const std::vector<Shape>& expected, const char* name) {
    const auto actual = shapeOf(palette);
    // The loop below indexes both lists up to the expected size, so a palette with fewer sections
    // must stop here. The assertion leaves only this helper; the calling test goes on to its next
    // palette.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].title, expected[i].title) << name << " section " << i;
        EXPECT_EQ(actual[i].rows, expected[i].rows) << name << " " << expected[i].title;
    }
}

// Gives pointers into the palette itself, in section, row and column order. They hold only while
// the palette lives unchanged, so pass one of the shared tables and not a temporary.
std::vector<const TargetPaletteEntry*> entriesOf(const TargetPalette& palette) {
    std::vector<const TargetPaletteEntry*> out;
    for (const auto& section : palette)
        for (const auto& row : section.rows)
            for (const auto& entry : row) out.push_back(&entry);
    return out;
}

// The first section with the title is used. An unknown title throws std::out_of_range, and so does
// a bad row or column through at(), so a wrong position fails the test instead of reading past the
// table.
const TargetPaletteEntry& entryAt(const TargetPalette& palette, std::string_view title, std::size_t row,
                                  std::size_t column) {
    for (const auto& section : palette)
        if (section.title == title) return section.rows.at(row).at(column);
    throw std::out_of_range(std::string(title));
}

// Decodes UTF-8, so that glyphs that look alike can be compared by number. The text must be
// well-formed, because the lead byte alone decides how many bytes are read.
std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // otherwise four.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask drops the length bits and each later byte adds six more. For E2 80 99, n is 3
        // and the mask 0x0F leaves 2; the next bytes make it 0x80 and then 0x2019.
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace

// Row lengths are compared as well as totals, because a key moved from one row to another would
// leave every total unchanged.
TEST(TargetPalettes, SectionsRowsAndCounts) {
    expectShape(layerAndModifierPalette(),
                {{"Momentary Layer", {8}}, {"Toggle Layer ON", {8}}, {"Toggle Layer OFF", {8}}, {"Modifiers", {9}}},
                "layer and modifier");
    expectShape(targetControlPalette(),
                {{"Text Control", {6}},
                 {"Arrow", {8}},
                 {"System Control", {12}},
                 {"Sound", {8}},
                 {"Light", {6}},
                 {"Application Launch", {10}},
                 {"Others", {8}}},
                "control");
    expectShape(targetMousePalette(),
                {{"Mouse buttons", {10, 10, 12}},
                 {"Cursor Move", {4, 4, 4}},
                 {"Scroll", {4, 4, 4}},
                 {"Speed Multiplier", {4}},
                 {"Double Click", {3}},
                 {"Set Mouse Cursor Position", {4}}},
                "mouse");
    expectShape(symbolsPalette(),
                {{"Punctuation mark", {8, 10, 10, 9}},
                 {"Programing", {11, 14}},
                 {"Unit", {10}},
                 {"Math", {8, 12}},
                 {"Ligature and Accent", {12, 8, 10}}},
                "symbols");

    // The full list of the "All" grid. The search test uses the same number as the limit that a
    // real filter must stay below.
    EXPECT_EQ(filteredTargetKeys("").size(), 363u);
    // The totals follow from the shapes above, here 8 + 8 + 8 + 9 = 33, so a table change means
    // editing both.
    EXPECT_EQ(cellCount(layerAndModifierPalette()), 33u);
    EXPECT_EQ(cellCount(targetControlPalette()), 58u);
    EXPECT_EQ(cellCount(targetMousePalette()), 67u);
    EXPECT_EQ(cellCount(symbolsPalette()), 122u);
    // Sections 1 and 2 are "Cursor Move" and "Scroll". Their arrangement lets a row of four be
    // placed as one group, which the layout test treats differently from ordinary rows.
    EXPECT_EQ(targetMousePalette()[1].arrangement, TargetSectionArrangement::speedGroups);
    EXPECT_EQ(targetMousePalette()[2].arrangement, TargetSectionArrangement::speedGroups);
}

// The category palettes write their labels out; each must be what the catalogue shows for the key,
// so a key looks the same in every palette. Layer numbers follow the key code everywhere.
TEST(TargetPalettes, LiteralLabelsAndLayersMatchTheCatalogue) {
    // The symbols palette is left out because some of its entries carry text of their own; its own
    // test tells the two kinds apart.
    for (const TargetPalette* palette : {&layerAndModifierPalette(), &targetControlPalette(), &targetMousePalette()}) {
        for (const TargetPaletteEntry* entry : entriesOf(*palette)) {
            const DisplayInfo info = entry->output.displayInfo(KeycodeRegion::ANSI);
            EXPECT_EQ(entry->display, info.display) << describeTargetKey(entry->output);
            EXPECT_EQ(entry->isSFSymbol, info.isSFSymbol) << describeTargetKey(entry->output);
        }
    }
    // Layer numbers allow no such exception, so here all four palettes are checked.
    for (const TargetPalette* palette :
         {&layerAndModifierPalette(), &targetControlPalette(), &targetMousePalette(), &symbolsPalette()})
        for (const TargetPaletteEntry* entry : entriesOf(*palette))
            EXPECT_EQ(entry->layerKeyNumber, entry->output.layerKeyNumber()) << describeTargetKey(entry->output);

    // Columns count from 0 and layers from 1, so column 2 is layer3 and column 4 is layer5.
    const auto& layers = layerAndModifierPalette();
    EXPECT_EQ(entryAt(layers, "Toggle Layer OFF", 0, 2).layerKeyNumber, Layer::layer3);
    EXPECT_EQ(entryAt(layers, "Toggle Layer ON", 0, 4).output, ToKeycode(ToKeycode::LayerKeys::layer5_on));
    EXPECT_EQ(entryAt(layers, "Toggle Layer ON", 0, 4).layerKeyNumber, Layer::layer5);
    EXPECT_EQ(entryAt(layers, "Modifiers", 0, 8).output, ToKeycode(ModifierKeys::keyboard_fn));
    // caps_lock belongs to the same enum as the modifiers on offer, but this palette must not
    // contain it.
    for (const auto* entry : entriesOf(layers)) EXPECT_NE(entry->output, ToKeycode(ModifierKeys::caps_lock));

    // The "All" grid takes every layer number from the key code as well.
    for (ToKeycode key : filteredTargetKeys("")) {
        // catalogueEntry wraps a bare key code as a palette entry, so the grid and the palettes
        // build their items through the same function.
        const auto item = makeTargetKeyItem(catalogueEntry(key));
        EXPECT_EQ(item->layerKeyNumber, key.layerKeyNumber());
    }
    // The loop compares two computed values, which would also agree if both were empty. This line
    // pins one of them to a known layer.
    EXPECT_EQ(makeTargetKeyItem(catalogueEntry(ToKeycode::LayerKeys::layer1_on))->layerKeyNumber, Layer::layer1);
}

// The column gives the direction and the row gives the speed: row 0 is slow, row 1 has no suffix
// and row 2 is fast. Row 2, column 3 is therefore the fast move to the right.
TEST(TargetPalettes, MouseGroupsAreUpLeftDownRight) {
    const auto& mouse = targetMousePalette();
    EXPECT_EQ(entryAt(mouse, "Cursor Move", 1, 0).output, ToKeycode(ToKeycode::MouseKeys::mouse_up));
    EXPECT_EQ(entryAt(mouse, "Cursor Move", 2, 3).output, ToKeycode(ToKeycode::MouseKeys::mouse_right_fast));
    EXPECT_EQ(entryAt(mouse, "Scroll", 0, 1).output, ToKeycode(ToKeycode::MouseKeys::scroll_left_slow));
    EXPECT_EQ(entryAt(mouse, "Double Click", 0, 2).output,
              ToKeycode(ToKeycode::SoftwareFunction::CGEvent_double_click_center));
    EXPECT_EQ(entryAt(mouse, "Mouse buttons", 0, 0).display, "L click");
    // The rows hold 10, 10 and 12 buttons, so the last column of the last row is number 32.
    EXPECT_EQ(entryAt(mouse, "Mouse buttons", 2, 11).display, "button32");
    // sleep shares the SoftwareFunction enum with the double clicks, but has no place among the
    // mouse keys.
    for (const auto* entry : entriesOf(mouse)) EXPECT_NE(entry->output, ToKeycode(ToKeycode::SoftwareFunction::sleep));
}

TEST(SymbolsPalette, LegendsAreTextAndLookAlikesKeepTheirOwnCodes) {
    const auto& symbols = symbolsPalette();
    for (const auto* entry : entriesOf(symbols)) {
        EXPECT_FALSE(entry->isSFSymbol) << entry->display;
        EXPECT_FALSE(entry->layerKeyNumber);
        // An entry marked as coming from the catalogue must show the catalogue's text. One that
        // writes its own text must be outside controls_and_symbols, so keys of that category can
        // only come from the catalogue.
        if (entry->fromCatalogue) EXPECT_EQ(entry->display, entry->output.displayInfo(KeycodeRegion::ANSI).display);
        else EXPECT_NE(entry->output.category(), ToKeycode::Category::controls_and_symbols) << entry->display;
    }
    // Each case fixes a place, its key and its exact code points. The Unit section's omega is the
    // Greek letter U+03A9, for example, while the Math section's sigma is the summation sign
    // U+2211 and not a Greek letter.
    struct Case {
        const char* section;
        std::size_t row, column;
        ToKeycode output;
        // Mostly a single code point. The grave accent has two, the dotted circle U+25CC carrying
        // the combining mark U+0300.
        std::u32string codePoints;
    } cases[] = {
        {"Punctuation mark", 1, 0, ToKeycode::ControlsAndSymbols::single_quotation, U"\u0027"},
        {"Punctuation mark", 1, 3, ToKeycode::ShiftOptionSymbols::right_single_quotation_mark, U"\u2019"},
        {"Punctuation mark", 1, 6, ToKeycode::ShiftOptionSymbols::single_left_pointing_angle_quotation_mark, U"\u2039"},
        {"Punctuation mark", 1, 8, ToKeycode::ShiftOptionSymbols::single_low_9_quotation_mark, U"\u201A"},
        {"Punctuation mark", 2, 5, ToKeycode::OptionSymbols::masculine_ordinal_indicator, U"\u00BA"},
        {"Punctuation mark", 3, 2, ToKeycode::ControlsAndSymbols::comma, U","},
        {"Punctuation mark", 3, 4, ToKeycode::OptionSymbols::holizontal_ellipsis, U"\u2026"},
        {"Unit", 0, 7, ToKeycode::OptionSymbols::omega, U"\u03A9"},
        {"Unit", 0, 9, ToKeycode::ShiftOptionSymbols::degree, U"\u00B0"},
        {"Math", 1, 7, ToKeycode::OptionSymbols::sigma, U"\u2211"},
        {"Math", 1, 9, ToKeycode::OptionSymbols::delta, U"\u2206"},
        {"Ligature and Accent", 0, 1, ToKeycode::ShiftOptionSymbols::macron, U"\u00AF"},
        {"Ligature and Accent", 1, 0, ToKeycode::OptionSymbols::grave_accent, U"\u25CC\u0300"},
        {"Ligature and Accent", 2, 4, ToKeycode::ShiftOptionSymbols::only_circumflex, U"\u02C6"},
        {"Ligature and Accent", 2, 9, ToKeycode::ShiftOptionSymbols::only_small_tilde, U"\u02DC"},
        {"Programing", 1, 12, ToKeycode::ShiftSymbols::caret, U"^"},
        {"Programing", 1, 13, ToKeycode::ShiftSymbols::tilde, U"~"},
    };
    for (const auto& c : cases) {
        const auto& entry = entryAt(symbols, c.section, c.row, c.column);
        EXPECT_EQ(entry.output, c.output) << c.section << " " << c.row << "/" << c.column;
        EXPECT_EQ(codePoints(entry.display), c.codePoints) << describeTargetKey(c.output);
    }
    // One code can stand in two places; each place is a key of its own with equal fields.
    const auto& first = entryAt(symbols, "Programing", 0, 4);
    const auto& second = entryAt(symbols, "Programing", 1, 0);
    EXPECT_EQ(first.output, second.output);
    const auto a = makeTargetKeyItem(first), b = makeTargetKeyItem(second);
    // Only the id tells the two places apart, since output and display are equal.
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(a->display, b->display);
}

TEST(AllTargetKeys, SearchIgnoresLetterCaseOnly) {
    // The order counts too: the disabling key comes first, then each layer key followed by its
    // "on" variant.
    const auto all = filteredTargetKeys("");
    EXPECT_EQ(all.front(), ToKeycode(ToKeycode::DisableThisKey::vk_none));
    EXPECT_EQ(all[1], ToKeycode(ToKeycode::LayerKeys::layer1));
    EXPECT_EQ(all[2], ToKeycode(ToKeycode::LayerKeys::layer1_on));

    // The results are compared as vectors, so another letter case must give the same keys in the
    // same order.
    const auto off = filteredTargetKeys("off");
    EXPECT_EQ(filteredTargetKeys("Off"), off);
    EXPECT_EQ(filteredTargetKeys("OFF"), off);
    // The set gets its order from the category index and then the member index, so two keys count
    // as the same only when both agree.
    std::set<ToKeycode, bool (*)(const ToKeycode&, const ToKeycode&)> found(
        off.begin(), off.end(), [](const ToKeycode& a, const ToKeycode& b) {
            return std::pair(a.categoryIndex(), a.memberIndex()) < std::pair(b.categoryIndex(), b.memberIndex());
        });
    // The cast relies on the layer keys running in threes with the "off" key third: n = 0 gives
    // member 2 and n = 7 gives member 23.
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(found.contains(ToKeycode(static_cast<ToKeycode::LayerKeys>(n * 3 + 2)))) << n;

    // Symbol legends are searched by symbol name, such as "2.square" for layer 2. The count is a
    // lower limit, so further symbols with that word do not break the test.
    const auto square = filteredTargetKeys("square");
    EXPECT_EQ(square.front(), ToKeycode(ToKeycode::DisableThisKey::vk_none));
    EXPECT_GE(square.size(), 9u);

    struct Case {
        const char* text;
        // The checks capture nothing, so they convert to plain function pointers. The "vk_none"
        // case must come back empty although that key exists, because the search reads legends and
        // not key code names.
        bool (*check)(const std::vector<ToKeycode>&);
    } cases[] = {
        {"vk_none", [](const std::vector<ToKeycode>& keys) { return keys.empty(); }},
        {"no such legend", [](const std::vector<ToKeycode>& keys) { return keys.empty(); }},
        {" ",
         [](const std::vector<ToKeycode>& keys) {
             // Each hit must really have a space in its legend. The size limit below shows that
             // the space was not trimmed away, which would have let the whole list through.
             for (ToKeycode key : keys)
                 if (std::string_view(key.displayInfo(KeycodeRegion::ANSI).display).find(' ') == std::string_view::npos)
                     return false;
             return !keys.empty() && keys.size() < 363;
         }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.check(filteredTargetKeys(c.text))) << '"' << c.text << '"';
}

// The text is the category followed by the type and member in brackets. LetterKeys, ModifierKeys
// and MouseButtons appear without the ToKeycode part, even where the code reaches them through
// ToKeycode. Members are spelled exactly as declared, as volume_incremnt shows.
TEST(TargetKeyCell, HelpTextNamesTheKeyCode) {
    struct Case {
        ToKeycode key;
        const char* expected;
    } cases[] = {
        {ToKeycode::ShiftSymbols::question, "keycode: shift_symbols(Keyquilt.ToKeycode.ShiftSymbols.question)"},
        {ToKeycode::LetterKeys::a, "keycode: letter_keys(Keyquilt.LetterKeys.a)"},
        {ModifierKeys::left_shift, "keycode: modifier_keys(Keyquilt.ModifierKeys.left_shift)"},
        {ToKeycode::DisableThisKey::vk_none, "keycode: disable_this_key(Keyquilt.ToKeycode.DisableThisKey.vk_none)"},
        {ToKeycode::MouseKeys::mouse_up, "keycode: mouse_keys(Keyquilt.ToKeycode.MouseKeys.mouse_up)"},
        {MouseButtons::button3, "keycode: mouse_buttons(Keyquilt.MouseButtons.button3)"},
        {ToKeycode::MediaControls::volume_incremnt,
         "keycode: media_controls(Keyquilt.ToKeycode.MediaControls.volume_incremnt)"},
    };
    for (const auto& c : cases) {
        // No help text is set here, so the text is built from the key code; the display "x" plays
        // no part.
        CustomizeKey_to item(c.key, "x", false);
        EXPECT_EQ(targetKeyHelpText(item), c.expected);
    }
    CustomizeKey_to withHelp(ToKeycode::ShiftSymbols::question, "?", false);
    withHelp.helpText = "";
    EXPECT_EQ(targetKeyHelpText(withHelp), "");
    // A help text set on the item is returned as it stands, in place of the generated one.
    withHelp.helpText = "Ask";
    EXPECT_EQ(targetKeyHelpText(withHelp), "Ask");
}

// A key with no layer number and a layer0 key share white, so colour appears only from layer1 up.
TEST(TargetKeyCell, LegendColourFollowsTheLayer) {
    EXPECT_EQ(targetLegendColor(std::nullopt), KeycapColor::white);
    EXPECT_EQ(targetLegendColor(Layer::layer0), KeycapColor::white);
    EXPECT_EQ(targetLegendColor(Layer::layer1), KeycapColor::orange);
    EXPECT_EQ(targetLegendColor(Layer::layer3), KeycapColor::purple);
    EXPECT_EQ(targetLegendColor(Layer::layer5), KeycapColor::yellow);
    EXPECT_EQ(targetLegendColor(Layer::layer8), KeycapColor::indigo);
}

TEST(TargetPalettes, ItemsAreNewEachTime) {
    // Column 1 is the momentary key of layer 2, which explains the legend and the layer number
    // expected below.
    const auto& entry = entryAt(layerAndModifierPalette(), "Momentary Layer", 0, 1);
    const auto a = makeTargetKeyItem(entry), b = makeTargetKeyItem(entry);
    EXPECT_NE(a->id, b->id);
    EXPECT_TRUE(a->isCustomized);
    EXPECT_EQ(a->unitSize, 1.0);
    EXPECT_EQ(a->keyShape, KeyShape::square);
    // Left unset, so the cell falls back to the text built from the key code.
    EXPECT_FALSE(a->helpText);
    EXPECT_EQ(a->display, "2.square");
    EXPECT_TRUE(a->isUsingSFSymbol);
    EXPECT_EQ(a->layerKeyNumber, Layer::layer2);
}

// A target palette fitted to a narrower panel: its keys narrow to 40 points at least, then its rows
// (and the mouse palette's speed groups, whole) wrap; every cell stays inside the width, in the
// order of its entries, and rows keep starting lines of their own.
TEST(TargetPalettes, FitTheWidthGiven) {
    using G = TargetPaletteGeometry;
    struct Case {
        const TargetPalette* palette;
        // The outer width, margins included. At 608 the margins take 24 and leave 584, so a row of
        // 14 keys gets about 41.7 each. At 400 they leave 376, where 14 keys would get under 27;
        // the size stops at 40 and nine keys fit on a line.
        double width;
        // For the mouse and control palettes the expected size is scaled from the content width at
        // 65, because that width grows in proportion to the key size.
        double keySize;
    } cases[] = {
        {&symbolsPalette(), 2000.0, 65.0},
        {&symbolsPalette(), 14 * 52.0 + 2 * G::kMargin, 52.0}, // the 14-key row fits at 52
        {&symbolsPalette(), 608.0, 584.0 / 14},                // every row still on one line
        {&symbolsPalette(), 400.0, 40.0},                      // 40, and the long rows wrap
        {&targetMousePalette(), 608.0,
         65.0 * 584.0 / (layoutTargetPalette(targetMousePalette(), 65.0).size.width - 24.0)},
        {&targetMousePalette(), 300.0, 40.0}, // the speed groups wrap, each group whole
        {&targetControlPalette(), 608.0,
         65.0 * 584.0 / (layoutTargetPalette(targetControlPalette(), 65.0).size.width - 24.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette->front().title << " in " << c.width);
        const TargetPaletteGeometry fitted = fitTargetPalette(*c.palette, c.width);
        EXPECT_NEAR(fitted.keySize, c.keySize, 1e-9);
        // There is one cell for each entry, in a flat list. The loops below index it without
        // further checks, so a wrong count must stop the test here.
        ASSERT_EQ(fitted.cells.size(), cellCount(*c.palette));
        // Used only as a floor for the height at the end: 185/190 of the key size, about 63.3 at
        // 65.
        const double pitch = c.keySize * 185.0 / 190.0;
        // Runs through the flat list across all rows and sections, so it must not start again with
        // each row.
        std::size_t i = 0;
        for (const auto& section : *c.palette) {
            for (const auto& row : section.rows) {
                // Read before the inner loop moves i on. This needs every row to hold at least one
                // key, or it would name a cell of the next row.
                const Point first = fitted.cells[i];
                // Speed groups may stand side by side, so a new group need not lie lower. The very
                // first cell has nothing before it to compare with.
                if (i > 0 && section.arrangement == TargetSectionArrangement::rows) {
                    EXPECT_GT(first.y, fitted.cells[i - 1].y); // a row starts a line of its own
                }
                for (std::size_t k = 0; k < row.size(); ++k, ++i) {
                    // The small tolerance absorbs rounding from divisions such as 584 / 14.
                    EXPECT_GE(fitted.cells[i].x, G::kMargin - 1e-9);
                    EXPECT_LE(fitted.cells[i].x + c.keySize, c.width - G::kMargin + 1e-9) << i;
                    // Within a line, cells touch left to right.
                    if (k > 0 && section.arrangement == TargetSectionArrangement::rows &&
                        std::abs(fitted.cells[i].y - fitted.cells[i - 1].y) < 1e-9) {
                        // Reached only when both cells have the same y. After a wrap the next key
                        // starts a new line, and its x says nothing about the one before.
                        EXPECT_NEAR(fitted.cells[i].x, fitted.cells[i - 1].x + c.keySize, 1e-9);
                    }
                }
            }
        }
        EXPECT_LE(fitted.size.width, c.width + 1e-9);
        EXPECT_GT(fitted.size.height, pitch);
    }
}
