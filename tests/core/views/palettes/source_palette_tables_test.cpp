// The source palettes as data: per palette its sections, row sizes and every cell; the items a
// cell is made of; the label rule for case names.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/actions/CustomizeKey.h"
#include "views/palettes/core/PaletteText.h"
#include "views/palettes/core/SourcePaletteTables.h"

using namespace kq;

namespace {

// A cell as "category.case=label", with "*" after a symbol image's name.
std::string cellText(const SourceKeyEntry& key) {
    // The label follows the first "=", so the key labelled "=" ends in "equal_sign_or_caret==".
    // The "*" keeps an image named "power" apart from the plain text "power".
    return std::string(key.output.categoryKey()) + "." + std::string(key.output.rawValue()) + "=" + key.display +
           (key.isUsingSFSymbol ? "*" : "");
}

struct ExpectedSection {
    std::string title;
    std::vector<std::vector<std::string>> rows;
};

// Walks both tables in step and compares whole rows, so a missing, extra or moved cell fails along
// with a wrong label. The ASSERT macros return from this helper only, which is why it must return
// void, and the calling test goes on after it.
void expectPalette(const SourcePaletteTable& palette, const std::vector<ExpectedSection>& expected) {
    // The loop indexes palette by the expected size, so a shorter palette has to stop here rather
    // than be read past its end.
    ASSERT_EQ(palette.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        // Adds the section's title to the failures below, which otherwise name only a row or a
        // cell; it lasts for one pass of the loop.
        SCOPED_TRACE(expected[s].title);
        EXPECT_EQ(palette[s].title, expected[s].title);
        ASSERT_EQ(palette[s].rows.size(), expected[s].rows.size());
        for (std::size_t r = 0; r < expected[s].rows.size(); ++r) {
            std::vector<std::string> cells;
            for (const SourceKeyEntry& key : palette[s].rows[r]) {
                cells.push_back(cellText(key));
                // Every palette key is one unit wide and square.
                EXPECT_EQ(key.unitSize, 1.0) << cells.back();
                EXPECT_EQ(key.keyShape, KeyShape::square) << cells.back();
            }
            // Cells are not indexed, so a row of the wrong length needs no ASSERT and shows up as
            // unequal vectors.
            EXPECT_EQ(cells, expected[s].rows[r]) << "row " << r;
        }
    }
}

// Builds expected cells with plain text labels, so no "*" is added. labels must be at least as
// long as cases, because both are indexed by the position in cases. For example "others",
// "cr_sel_or_props" and "cr sel or props" give "others.cr_sel_or_props=cr sel or props".
std::vector<std::string> caseNameRow(const std::string& category, const std::vector<std::string>& cases,
                                     const std::vector<std::string>& labels) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < cases.size(); ++i) row.push_back(category + "." + cases[i] + "=" + labels[i]);
    return row;
}

// All nine cells are images, and a left key shares its image with the right one, so only the case
// name before "=" tells the pair apart.
TEST(SourcePaletteTables, Modifiers) {
    expectPalette(modifierSourcePalette(),
                  {{"Modifiers",
                    {{"modifier_keys.left_shift=shift*", "modifier_keys.right_shift=shift*",
                      "modifier_keys.left_control=control*", "modifier_keys.right_control=control*",
                      "modifier_keys.left_command=command*", "modifier_keys.right_command=command*",
                      "modifier_keys.left_option=option*", "modifier_keys.right_option=option*",
                      "modifier_keys.keyboard_fn=globe*"}}}});
}

// Thirteen text labels in one row. A key whose label depends on the region appears with the ANSI
// one: equal_sign_or_caret is "=" here, where JIS shows "^".
TEST(SourcePaletteTables, Symbols) {
    expectPalette(symbolSourcePalette(),
                  {{"Symbols",
                    {{"controls_and_symbols.hyphen=-",
                      "controls_and_symbols.equal_sign_or_caret==", "controls_and_symbols.open_square_bracket=[",
                      "controls_and_symbols.close_square_bracket=]", "controls_and_symbols.commercial_at_jis=@",
                      "controls_and_symbols.backslash_or_yen=\\", "controls_and_symbols.semicolon=;",
                      "controls_and_symbols.single_quotation_or_colon='", "controls_and_symbols.grave_accent=`",
                      "controls_and_symbols.comma=,", "controls_and_symbols.period=.", "controls_and_symbols.slash=/",
                      "controls_and_symbols.section=§"}}}});
}

// The 32 buttons are split into rows of 10, 10 and 12: button10 closes the first row, button20 the
// second, and button21 to button32 fall in the third.
TEST(SourcePaletteTables, MouseButtons) {
    std::vector<std::vector<std::string>> rows(3);
    for (int i = 1; i <= 32; ++i) {
        const std::string name = "button" + std::to_string(i);
        // The first three buttons have labels of their own; from the fourth on the label is the
        // case name, as in "mouse_buttons.button4=button4".
        const std::string label = i == 1 ? "L click" : i == 2 ? "R click" : i == 3 ? "M click" : name;
        rows[i <= 10 ? 0 : i <= 20 ? 1 : 2].push_back("mouse_buttons." + name + "=" + label);
    }
    expectPalette(mouseSourcePalette(), {{"Mouse buttons", rows}});
}

// Covers twelve sections in order. Cells with individual labels or images are written out, while
// the long rows whose labels are the case names with blanks are built by caseNameRow from the
// lists below, so a key added there is named once.
TEST(SourcePaletteTables, Controls) {
    const std::string gui = "generic_GUI_application_control_keys";
    const std::string remote = "remote_control_buttons";
    const std::vector<std::string> remote1 = {"menu_pick",
                                              "menu_up",
                                              "menu_down",
                                              "menu_left",
                                              "menu_right",
                                              "menu_escape",
                                              "menu_value_increase",
                                              "menu_value_decrease",
                                              "data_on_screen",
                                              "closed_caption",
                                              "closed_caption_select"};
    const std::vector<std::string> remote2 = {"vcr_or_tv",
                                              "broadcast_mode",
                                              "snapshot",
                                              "still",
                                              "picture_in_picture_toggle",
                                              "picture_in_picture_swap",
                                              "red_menu_button",
                                              "green_menu_button",
                                              "yellow_menu_button",
                                              "aspect",
                                              "three_dimensional_mode_select"};
    const std::vector<std::string> others1 = {"keypad_qual_sign_as400",
                                              "locking_caps_lock",
                                              "locking_num_lock",
                                              "locking_scroll_lock",
                                              "alternate_erase",
                                              "sys_req_or_attention",
                                              "cancel",
                                              "clear",
                                              "prior",
                                              "rarely_used_return"};
    const std::vector<std::string> others2 = {
        "separator", "out",         "oper", "clear_or_again",   "cr_sel_or_props",
        "ex_sel",    "fastforward", "mute", "volume_decrement", "volume_increment",
        "fn"};
    // Takes the names by value, so the original list keeps its underscores for the case half of
    // the cell. The replacement is spelled out here instead of calling blanksForUnderscores, which
    // keeps the expected labels independent of that function.
    auto blanks = [](std::vector<std::string> names) {
        for (auto& n : names)
            for (auto& c : n)
                if (c == '_') c = ' ';
        return names;
    };
    const std::vector<std::string> guiCases = {"ac_search",  "ac_home",      "ac_back",     "ac_forward",
                                               "ac_refresh", "ac_bookmarks", "ac_zoom_out", "ac_zoom_in"};

    // Section titles, their order and the split into rows are all part of the comparison, so
    // moving a key between two rows of one section needs a change here.
    expectPalette(
        controlSourcePalette(),
        {{"Text Control",
          {{"controls_and_symbols.return_or_enter=return*", "controls_and_symbols.escape=escape*",
            "controls_and_symbols.delete_or_backspace=delete.left*",
            "controls_and_symbols.delete_forward=delete.right*", "controls_and_symbols.tab=arrow.right.to.line*",
            "controls_and_symbols.spacebar=␣", "media_controls.lock_key_on_magic_keyboard_without_touch_id=lock*"}}},
         {"Arrow",
          {{"arrow_keys.up_arrow=arrowtriangle.up.fill*", "arrow_keys.down_arrow=arrowtriangle.down.fill*",
            "arrow_keys.left_arrow=arrowtriangle.left.fill*", "arrow_keys.right_arrow=arrowtriangle.right.fill*",
            "arrow_keys.page_up=arrow.up*", "arrow_keys.page_down=arrow.down*", "arrow_keys.home=arrow.up.to.line*",
            "arrow_keys.end=arrow.down.to.line*"}}},
         {"Japanese",
          {{"japanese.eisuu=英数", "japanese.kana=かな", "japanese.pc_henkan=変換", "japanese.pc_mu_henkan=無変換",
            "japanese.pc_kana=pcカナ"}}},
         {"PC Keyboard Control",
          {{"keys_in_pc_keyboards.print_screen=printer*", "keys_in_pc_keyboards.scroll_lock=scroll lock",
            "keys_in_pc_keyboards.pause=pause", "keys_in_pc_keyboards.insert=text.insert*",
            "keys_in_pc_keyboards.application=filemenu.and.selection*",
            "keys_in_pc_keyboards.help=questionmark.circle*", "keys_in_pc_keyboards.power=power*",
            "keys_in_pc_keyboards.execute=execute"},
           {"keys_in_pc_keyboards.menu=menu", "keys_in_pc_keyboards.select=select", "keys_in_pc_keyboards.stop=stop",
            "keys_in_pc_keyboards.again=again", "keys_in_pc_keyboards.undo=undo", "keys_in_pc_keyboards.cut=cut",
            "keys_in_pc_keyboards.copy=copy", "keys_in_pc_keyboards.paste=paste", "keys_in_pc_keyboards.find=find"}}},
         {"Sound",
          {{"media_controls.rewind=backward*", "media_controls.play_or_pause=playpause*",
            "media_controls.fast_forward=forward*", "media_controls.mute=speaker.slash*",
            "media_controls.volume_decrement=speaker.wave.1*", "media_controls.volume_incremnt=speaker.wave.3*",
            "media_controls.eject=eject*"},
           {"media_controls.scan_previous_track=scan prev", "media_controls.scan_next_track=scan next",
            "media_controls.stop=stop", "media_controls.bass_boost=bass boost", "media_controls.loudness=loudness",
            "media_controls.bass_decrement=bass decrement", "media_controls.bass_increment=bass increment"}}},
         {"Light", {{"media_controls.brightness_down=sun.min.fill*", "media_controls.brightness_up=sun.max.fill*"}}},
         {"D Pad",
          {{"D_pad.dpad_up=pad up", "D_pad.dpad_down=pad down", "D_pad.dpad_left=pad left",
            "D_pad.dpad_right=pad right"}}},
         {"Application Launch",
          {{"application_launch_keys.al_consumer_control_configuration=Music",
            "application_launch_keys.al_word_processor=Pages", "application_launch_keys.al_text_editor=TextEdit",
            "application_launch_keys.al_spreadsheet=Numbers", "application_launch_keys.al_presentation_app=Keynote",
            "application_launch_keys.al_email_reader=Mail", "application_launch_keys.al_calculator=Calc",
            "application_launch_keys.al_local_machine_browser=Finder",
            "application_launch_keys.al_internet_browser=safari", "application_launch_keys.al_dictionary=Dictio"}}},
         {"Generic GUI Application Control", {caseNameRow(gui, guiCases, blanks(guiCases))}},
         {"Remote Controls Button",
          {caseNameRow(remote, remote1, blanks(remote1)), caseNameRow(remote, remote2, blanks(remote2))}},
         {"Generic Desktop Key", {{"generic_desktop_keys.system_sleep=system sleep"}}},
         {"Others",
          {caseNameRow("others", others1, blanks(others1)), caseNameRow("others", others2, blanks(others2))}}});
}

// The catalogue labels above are ANSI's; the palettes never change with the configuration's region,
// and the only lock-key cell is the one in "Text Control".
TEST(SourcePaletteTables, ControlsOfferEachKeyOnceAnd119Cells) {
    // Identifies a key by category and case together. The case alone would give false duplicates:
    // stop occurs in both keys_in_pc_keyboards and media_controls, mute in both media_controls and
    // others.
    std::set<std::string> seen;
    std::size_t cells = 0;
    for (const auto& section : controlSourcePalette())
        for (const auto& row : section.rows)
            for (const auto& key : row) {
                ++cells;
                EXPECT_TRUE(
                    seen.insert(std::string(key.output.categoryKey()) + "." + std::string(key.output.rawValue()))
                        .second);
            }
    // The sections add up as 7 + 8 + 5 + 17 + 14 + 2 + 4 + 10 + 8 + 22 + 1 + 21 = 119, in the
    // order of the Controls test; adding or removing a cell changes both tests.
    EXPECT_EQ(cells, 119u);
}

// Each underscore becomes exactly one blank, with no trimming, merging or change of case:
// "_lead__double_" keeps its length of 14, with blanks at both ends and two in the middle.
TEST(SourcePaletteTables, BlanksForUnderscores) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"snapshot", "snapshot"}, Case{"three_dimensional_mode_select", "three dimensional mode select"},
          Case{"ac_zoom_out", "ac zoom out"}, Case{"keypad_qual_sign_as400", "keypad qual sign as400"},
          Case{"_lead__double_", " lead  double "}, Case{"", ""}, Case{"Mixed_Case", "Mixed Case"}})
        EXPECT_EQ(blanksForUnderscores(c.in), c.out) << c.in;
}

// A cell is two items equal in all but id; building again gives ids never seen before.
TEST(SourcePaletteTables, CellItemsDifferOnlyInIdAndAreFreshOnEveryBuild) {
    // Kept outside the build loop, so an id that came back in the second build would be caught.
    // The palette has one row of nine keys, so rows.front() reaches them all: 9 keys, 2 items
    // each, 2 builds, 36 distinct ids.
    std::set<std::string> ids;
    for (int build = 0; build < 2; ++build) {
        for (const auto& section : modifierSourcePalette())
            for (const auto& key : section.rows.front()) {
                const SourceCellItems items = sourceCellItems(key);
                // Both items are dereferenced next, so a missing one has to end the test here.
                ASSERT_TRUE(items.shown && items.drag.customizeKey_from);
                const CustomizeKey_from& a = *items.shown;
                const CustomizeKey_from& b = *items.drag.customizeKey_from;
                EXPECT_NE(a.id, b.id);
                // From here on each field must match, so the dragged item carries the same key,
                // label and shape as the shown one.
                EXPECT_EQ(a.output, b.output);
                EXPECT_EQ(a.display, b.display);
                EXPECT_EQ(a.isUsingSFSymbol, b.isUsingSFSymbol);
                EXPECT_EQ(a.isCustomized, b.isCustomized);
                // The equality above would also hold if both were false, so the value itself is
                // checked; b follows from that equality.
                EXPECT_TRUE(a.isCustomized);
                EXPECT_EQ(a.unitSize, b.unitSize);
                EXPECT_EQ(a.keyShape, b.keyShape);
                // Absent is not the same as empty here: the tooltip test has an empty help text
                // win over the key code text, so a cell can show its key code only if none is set.
                EXPECT_FALSE(a.helpText || b.helpText);
                EXPECT_TRUE(ids.insert(a.id.text()).second);
                EXPECT_TRUE(ids.insert(b.id.text()).second);
                // The payload holds that one member and nothing else.
                EXPECT_FALSE(items.drag.customizeKey || items.drag.macro || items.drag.toDetail ||
                             items.drag.fromDetail);
            }
    }
}

} // namespace
