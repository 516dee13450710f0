#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "views/palettes/core/DrawnKeyboardLayout.h"
#include "views/palettes/core/SourceKeyboardLayouts.h"
#include "views/palettes/core/TargetKeyboardLayouts.h"

using namespace kq;

namespace {

constexpr double kTol = 1e-9;
constexpr KeycodeRegion kRegions[] = {KeycodeRegion::JIS, KeycodeRegion::ANSI, KeycodeRegion::ISO};

std::string nameOf(KeycodeRegion region) { return std::string(rawValue(region)); }

// A drawn keyboard laid out, with lookups by key code.
template <class Code>
struct Laid {
    DrawnKeyboard<Code> keyboard;
    DrawnLayout layout;

    explicit Laid(DrawnKeyboard<Code> kb) : keyboard(std::move(kb)), layout(keyboard.layOut()) {}

    // The table index of the n-th key that sends `code`.
    std::size_t index(Code code, int nth = 0) const {
        for (std::size_t i = 0; i < keyboard.keys.size(); ++i) {
            if (keyboard.keys[i].output == code && nth-- == 0) return i;
        }
        ADD_FAILURE() << "no key " << code.rawValue();
        return 0;
    }
    bool has(Code code) const {
        for (const auto& key : keyboard.keys) {
            if (key.output == code) return true;
        }
        return false;
    }
    Rect cell(Code code, int nth = 0) const {
        const PlacedKey* placed = layout.placement(index(code, nth));
        return placed ? placed->cell : Rect{};
    }
    const DrawnKey<Code>& key(Code code, int nth = 0) const { return keyboard.keys[index(code, nth)]; }
};

using Source = Laid<FromKeycode>;
using Target = Laid<ToKeycode>;
using FCS = FromKeycode::ControlsAndSymbols;
using TCS = ToKeycode::ControlsAndSymbols;

Source source(KeycodeRegion region, BuiltInOrFullSize size) { return Source(sourceKeyboard(region, size)); }
Target target(KeycodeRegion region) { return Target(targetKeyboard(region)); }

// The width of a row written from table index `first` to `last`, checking that its cells touch
// and share their top edge on the way.
template <class Code>
double rowWidth(const Laid<Code>& laid, Code first, Code last, int firstNth = 0, int lastNth = 0) {
    const std::size_t a = laid.index(first, firstNth);
    const std::size_t b = laid.index(last, lastNth);
    const PlacedKey* prev = laid.layout.placement(a);
    for (std::size_t i = a + 1; i <= b; ++i) {
        const PlacedKey* placed = laid.layout.placement(i);
        EXPECT_NEAR(placed->cell.left(), prev->cell.right(), kTol) << "gap before key " << i;
        EXPECT_NEAR(placed->cell.top(), prev->cell.top(), kTol) << "key " << i << " off the row";
        prev = placed;
    }
    return prev->cell.right() - laid.layout.placement(a)->cell.left();
}

} // namespace

// The function row is escape (1.5) and F1 to F12 in every layout: 607.5 points at B = 45, with the
// letters capitalised; the target's adds the lock key: 14.5 units at B = 40.
TEST(DrawnKeyboard, FunctionRowInEveryLayout) {
    using Fn = FromKeycode::FunctionKeys;
    for (KeycodeRegion region : kRegions) {
        for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
            const Source kb = source(region, size);
            SCOPED_TRACE(nameOf(region) + " " + std::string(rawValue(size)));
            EXPECT_NEAR(rowWidth<FromKeycode>(kb, FCS::escape, Fn::f12), 607.5, kTol);
            EXPECT_EQ(kb.key(Fn::f12).display, "F12");
            EXPECT_FALSE(kb.key(Fn::f12).isUsingSFSymbol);
            EXPECT_EQ(kb.key(FCS::escape).display, "escape");
            EXPECT_TRUE(kb.key(FCS::escape).isUsingSFSymbol);
            EXPECT_EQ(kb.layout.keySize, 45.0);
        }
        const Target t = target(region);
        EXPECT_NEAR(
            rowWidth<ToKeycode>(t, TCS::escape, ToKeycode::MediaControls::lock_key_on_magic_keyboard_without_touch_id),
            580.0, kTol);
    }
}

// Widths of the four main-block rows and the bottom row, per region, on both keyboards (all rows
// are checked to be contiguous and level). The rows beside a two-row Enter key are shorter.
TEST(DrawnKeyboard, MainBlockRowWidths) {
    using Mod = ModifierKeys;
    struct RowCase {
        KeycodeRegion region;
        FromKeycode first, last;
        ToKeycode targetFirst, targetLast;
        double units;
    };
    const RowCase cases[] = {
        {KeycodeRegion::ANSI, FCS::grave_accent, FCS::delete_or_backspace, TCS::grave_accent, TCS::delete_or_backspace,
         14.5},
        {KeycodeRegion::ANSI, FCS::tab, FCS::backslash_or_yen, TCS::tab, TCS::backslash, 14.5},
        {KeycodeRegion::ANSI, Mod::caps_lock, FCS::return_or_enter, Mod::caps_lock, TCS::return_or_enter, 14.5},
        {KeycodeRegion::ANSI, Mod::left_shift, Mod::right_shift, Mod::left_shift, Mod::right_shift, 14.5},
        {KeycodeRegion::ISO, FCS::section, FCS::delete_or_backspace, TCS::section, TCS::delete_or_backspace, 14.5},
        {KeycodeRegion::ISO, FCS::tab, FCS::return_or_enter, TCS::tab, TCS::return_or_enter, 14.5},
        {KeycodeRegion::ISO, Mod::caps_lock, FCS::backslash_or_yen, Mod::caps_lock, TCS::backslash, 13.75},
        {KeycodeRegion::ISO, Mod::left_shift, Mod::right_shift, Mod::left_shift, Mod::right_shift, 14.5},
        {KeycodeRegion::JIS, NumberKeys::one, FCS::delete_or_backspace, NumberKeys::one, TCS::delete_or_backspace,
         14.5},
        {KeycodeRegion::JIS, FCS::tab, FCS::return_or_enter, TCS::tab, TCS::return_or_enter, 14.5},
        {KeycodeRegion::JIS, Mod::left_control, FCS::close_square_bracket, Mod::left_control, TCS::close_square_bracket,
         13.25},
        {KeycodeRegion::JIS, Mod::left_shift, Mod::right_shift, Mod::left_shift, Mod::right_shift, 14.5},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(nameOf(c.region) + " row from " + std::string(c.first.rawValue()));
        for (BuiltInOrFullSize size : kAllBuiltInOrFullSize)
            EXPECT_NEAR(rowWidth(source(c.region, size), c.first, c.last), c.units * 45.0, kTol);
        EXPECT_NEAR(rowWidth(target(c.region), c.targetFirst, c.targetLast), c.units * 40.0, kTol);
    }

    // Bottom rows: 14.5 units, the built-in ones ending in the 3-unit arrow cluster.
    for (KeycodeRegion region : kRegions) {
        SCOPED_TRACE(nameOf(region));
        const bool jis = region == KeycodeRegion::JIS;
        // JIS keeps caps lock for the bottom row; ANSI and ISO start it with fn.
        const FromKeycode first = jis ? FromKeycode(Mod::caps_lock) : FromKeycode(Mod::keyboard_fn);
        const Source built = source(region, BuiltInOrFullSize::builtIn);
        EXPECT_NEAR(built.cell(FromKeycode::ArrowKeys::right_arrow).right() - built.cell(first).left(), 652.5, kTol);
        EXPECT_NEAR(built.key(FCS::spacebar).unitSize, jis ? 3.5 : 5.0, kTol);
        EXPECT_FALSE(built.has(Mod::right_control));
        const Source full = source(region, BuiltInOrFullSize::fullSize);
        const FromKeycode last = jis ? FromKeycode(Mod::keyboard_fn) : FromKeycode(Mod::right_control);
        EXPECT_NEAR(rowWidth(full, first, last), 652.5, kTol);
        EXPECT_NEAR(full.key(FCS::spacebar).unitSize, jis ? 3.5 : 6.0, kTol);
    }
}

// The row below a two-row Enter starts one row down at the block's leading edge, and in the strip
// where its last cell reaches under the Enter's cell the lower key wins a click; the Enter's own
// keytop still takes clicks beside it, and the notch between them hits nothing.
TEST(DrawnKeyboard, OverlapStripUnderTheTallEnter) {
    struct StripCase {
        std::string name;
        DrawnLayout layout;
        std::size_t upperFirst, lowerFirst, lowerLast, enter;
        double b;
    };
    std::vector<StripCase> cases;
    for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
        const Source iso = source(KeycodeRegion::ISO, size);
        cases.push_back({"source ISO", iso.layout, iso.index(FCS::tab), iso.index(ModifierKeys::caps_lock),
                         iso.index(FCS::backslash_or_yen), iso.index(FCS::return_or_enter), 45.0});
        const Source jis = source(KeycodeRegion::JIS, size);
        cases.push_back({"source JIS", jis.layout, jis.index(FCS::tab), jis.index(ModifierKeys::left_control),
                         jis.index(FCS::close_square_bracket), jis.index(FCS::return_or_enter), 45.0});
    }
    const Target iso = target(KeycodeRegion::ISO);
    cases.push_back({"target ISO", iso.layout, iso.index(TCS::tab), iso.index(ModifierKeys::caps_lock),
                     iso.index(TCS::backslash), iso.index(TCS::return_or_enter), 40.0});
    const Target jis = target(KeycodeRegion::JIS);
    cases.push_back({"target JIS", jis.layout, jis.index(TCS::tab), jis.index(ModifierKeys::left_control),
                     jis.index(TCS::close_square_bracket), jis.index(TCS::return_or_enter), 40.0});

    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect upper = c.layout.placement(c.upperFirst)->cell;
        const Rect lowerFirst = c.layout.placement(c.lowerFirst)->cell;
        const Rect lower = c.layout.placement(c.lowerLast)->cell;
        const Rect enter = c.layout.placement(c.enter)->cell;
        const double row = c.b * 185.0 / 190.0;
        EXPECT_NEAR(lowerFirst.left(), upper.left(), kTol);
        EXPECT_NEAR(lowerFirst.top(), upper.top() + row, kTol);
        EXPECT_NEAR(enter.height, 2 * row, kTol);
        EXPECT_NEAR(enter.top(), upper.top(), kTol);
        // The lower row's last cell reaches a quarter unit under the Enter's cell.
        EXPECT_NEAR(lower.right() - enter.left(), c.b / 4, kTol);

        const double y = lower.center().y;
        EXPECT_EQ(c.layout.hit({enter.left() + c.b / 8, y}), c.lowerLast) << "strip";
        EXPECT_EQ(c.layout.hit({enter.left() + c.b / 8, upper.center().y}), c.enter) << "enter's upper part";
        EXPECT_EQ(c.layout.hit({enter.center().x, y}), c.enter) << "enter's lower part";
        EXPECT_EQ(c.layout.hit({lower.right(), y}), std::nullopt) << "gap between the keytops";
    }
}

// Hit-testing follows keytop outlines: a cell's margin is nobody's, a keytop's middle is its key.
TEST(DrawnKeyboard, HitsOnKeytopsOnly) {
    const Source kb = source(KeycodeRegion::ANSI, BuiltInOrFullSize::builtIn);
    for (std::size_t i = 0; i < kb.layout.keys.size(); ++i) {
        const PlacedKey& placed = kb.layout.keys[i];
        EXPECT_EQ(kb.layout.hit(placed.keytop.center()), placed.key);
    }
    const Rect q = kb.cell(LetterKeys::q);
    EXPECT_EQ(kb.layout.hit({q.left() + 0.5, q.top() + 0.5}), std::nullopt);
    EXPECT_EQ(kb.layout.hit({-1, -1}), std::nullopt);
}

// The arrow cluster of the built-in layouts: three units wide, the half-height up and down cells
// stacked to exactly one row, the same four symbols in every region.
TEST(DrawnKeyboard, BuiltInArrowCluster) {
    using A = FromKeycode::ArrowKeys;
    for (KeycodeRegion region : kRegions) {
        SCOPED_TRACE(nameOf(region));
        const Source kb = source(region, BuiltInOrFullSize::builtIn);
        const Rect left = kb.cell(A::left_arrow), right = kb.cell(A::right_arrow);
        const Rect up = kb.cell(A::up_arrow), down = kb.cell(A::down_arrow);
        EXPECT_NEAR(right.right() - left.left(), 135.0, kTol);
        EXPECT_NEAR(up.height + down.height, 1665.0 / 38.0, kTol);
        EXPECT_NEAR(up.top(), left.top(), kTol);
        EXPECT_NEAR(down.bottom(), left.bottom(), kTol);
        EXPECT_EQ(kb.key(A::up_arrow).keyShape, KeyShape::arrow_Up);
        EXPECT_EQ(kb.key(A::down_arrow).keyShape, KeyShape::arrow_Down);
        EXPECT_EQ(kb.key(A::left_arrow).display, "arrowtriangle.left.fill");
        EXPECT_EQ(kb.key(A::up_arrow).display, "arrowtriangle.up.fill");
        EXPECT_TRUE(kb.key(A::right_arrow).isUsingSFSymbol);
        // Built-in layouts have no navigation cluster or keypad.
        EXPECT_FALSE(kb.has(FromKeycode::FunctionKeys::f13));
        EXPECT_FALSE(kb.has(KeypadKeys::keypad_enter));
        EXPECT_NEAR(kb.layout.size.width, 652.5, kTol);
        EXPECT_NEAR(kb.layout.size.height, 6 * 1665.0 / 38.0, kTol);
    }
}

// Full-size layouts: three padded blocks on one top edge, 945/95 apart and 945/190 in from the
// outside; the navigation cluster is 135 wide with its two gap rows 45 high; the keypad is
// 180 × 262.89, its Enter two rows high beside 1-2-3 and the zero row, which JIS sets as 0 , .
TEST(DrawnKeyboard, FullSizeBlocks) {
    using Fn = FromKeycode::FunctionKeys;
    using A = FromKeycode::ArrowKeys;
    const double pad = 945.0 / 190.0, row = 1665.0 / 38.0;
    for (KeycodeRegion region : kRegions) {
        SCOPED_TRACE(nameOf(region));
        const Source kb = source(region, BuiltInOrFullSize::fullSize);
        const Rect esc = kb.cell(FCS::escape), f13 = kb.cell(Fn::f13), f16 = kb.cell(Fn::f16);
        EXPECT_NEAR(esc.left(), pad, kTol);
        EXPECT_NEAR(esc.top(), pad, kTol);
        EXPECT_NEAR(f13.top(), esc.top(), kTol);
        EXPECT_NEAR(f16.top(), esc.top(), kTol);
        EXPECT_NEAR(f13.left() - (pad + 652.5), 945.0 / 95.0, kTol);
        EXPECT_NEAR(f16.left() - (f13.left() + 135.0), 945.0 / 95.0, kTol);

        // Navigation cluster.
        EXPECT_NEAR(kb.cell(FromKeycode::ArrowKeys::page_up).right() - f13.left(), 135.0, kTol);
        const Rect pageDown = kb.cell(A::page_down), up = kb.cell(A::up_arrow), down = kb.cell(A::down_arrow);
        EXPECT_NEAR(up.top() - pageDown.bottom(), 45.0, kTol); // the empty row
        EXPECT_NEAR(down.top() - up.top(), 45.0, kTol);        // the up arrow's row
        EXPECT_EQ(kb.key(A::up_arrow).keyShape, KeyShape::square);
        EXPECT_EQ(kb.key(FromKeycode::KeysInPCKeyboards::insert).display, "text.insert");

        // Keypad.
        const bool jis = region == KeycodeRegion::JIS;
        const Rect a = kb.cell(LetterKeys::a, 1); // the keypad's letter A, after the main block's
        const Rect enter = kb.cell(KeypadKeys::keypad_enter);
        EXPECT_NEAR(a.left(), f16.left(), kTol);
        EXPECT_NEAR(kb.cell(KeypadKeys::keypad_asterisk).right() - f16.left(), 180.0, kTol);
        EXPECT_NEAR(enter.bottom() - f16.top(), 6 * row, kTol);
        EXPECT_NEAR(enter.top(), kb.cell(KeypadKeys::keypad_1).top(), kTol);
        EXPECT_NEAR(enter.left(), kb.cell(KeypadKeys::keypad_3).right(), kTol);
        EXPECT_NEAR(enter.height, 2 * row, kTol);
        EXPECT_EQ(kb.has(KeypadKeys::keypad_comma), jis);
        EXPECT_FALSE(kb.has(KeypadKeys::keypad_num_lock));
        EXPECT_NEAR(kb.cell(KeypadKeys::keypad_0).width, jis ? 45.0 : 90.0, kTol);
        EXPECT_NEAR(kb.cell(KeypadKeys::keypad_period).right(), kb.cell(KeypadKeys::keypad_3).right(), kTol);

        // The whole: the navigation cluster is the tallest block.
        EXPECT_NEAR(kb.layout.size.width, 652.5 + 135 + 180 + 6 * pad, kTol);
        EXPECT_NEAR(kb.layout.size.height, 4 * row + 2 * 45.0 + 2 * pad, kTol);
    }
}

// The target keyboard: region → cells (114, 110, 111), always full size at B = 40, columns inset by
// 840/190, the keypad 160 × 233.68.
TEST(DrawnKeyboard, TargetKeyboardPerRegion) {
    const struct {
        KeycodeRegion region;
        std::size_t cells;
    } cases[] = {{KeycodeRegion::JIS, 114}, {KeycodeRegion::ANSI, 110}, {KeycodeRegion::ISO, 111}};
    const double pad = 840.0 / 190.0, row = 40 * 185.0 / 190.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.region));
        const Target kb = target(c.region);
        EXPECT_EQ(kb.keyboard.keys.size(), c.cells);
        EXPECT_EQ(kb.layout.keys.size(), c.cells);
        EXPECT_EQ(kb.layout.keySize, 40.0);
        const Rect esc = kb.cell(TCS::escape);
        EXPECT_NEAR(esc.left(), pad, kTol);
        const Rect f16 = kb.cell(ToKeycode::FunctionKeys::f16);
        EXPECT_NEAR(kb.cell(KeypadKeys::keypad_enter).bottom() - f16.top(), 6 * row, kTol);
        EXPECT_NEAR(kb.cell(KeypadKeys::keypad_asterisk).right() - f16.left(), 160.0, kTol);
        EXPECT_NEAR(kb.layout.size.width, 580 + 120 + 160 + 6 * pad, kTol);
        // Every item the keyboard hands out is customised and carries no layer and no help.
        const auto item = targetPaletteItem(kb.keyboard.keys.front());
        EXPECT_TRUE(item->isCustomized);
        EXPECT_FALSE(item->layerKeyNumber.has_value());
        EXPECT_FALSE(item->helpText.has_value());
    }
    // ANSI and ISO share their bottom row; JIS has its own with the kana keys.
    const Target ansi = target(KeycodeRegion::ANSI), iso = target(KeycodeRegion::ISO), jis = target(KeycodeRegion::JIS);
    const auto ansiBottom = std::vector(ansi.keyboard.keys.end() - 22 - 13 - 8, ansi.keyboard.keys.end() - 22 - 13);
    const auto isoBottom = std::vector(iso.keyboard.keys.end() - 22 - 13 - 8, iso.keyboard.keys.end() - 22 - 13);
    EXPECT_EQ(ansiBottom, isoBottom);
    EXPECT_EQ(ansiBottom.front().output, ToKeycode(ModifierKeys::keyboard_fn));
    EXPECT_EQ(jis.key(ToKeycode::Japanese::kana).display, "かな");
    EXPECT_EQ(jis.key(ToKeycode::ShiftSymbols::caret).display, "^");
    EXPECT_EQ(jis.key(ToKeycode::InternationalKeys::international3).display, "\\");
}

// Legends: the JIS source keyboard keeps the ANSI catalogue legends but for the keys that type
// another character there (^ and :, not = and '); letters are capitalised, kana names and the
// space bar are text, modifiers are symbols.
TEST(DrawnKeyboard, SourceLegends) {
    struct LegendCase {
        KeycodeRegion region;
        FromKeycode code;
        std::string display;
        bool symbol;
    };
    const LegendCase cases[] = {
        {KeycodeRegion::JIS, FCS::equal_sign_or_caret, "^", false},
        {KeycodeRegion::JIS, FCS::single_quotation_or_colon, ":", false},
        {KeycodeRegion::JIS, FromKeycode::InternationalKeys::international3, "\\", false},
        {KeycodeRegion::JIS, FromKeycode::InternationalKeys::international1, "_", false},
        {KeycodeRegion::JIS, FCS::commercial_at_jis, "@", false},
        {KeycodeRegion::JIS, FCS::return_or_enter, "return", true},
        {KeycodeRegion::JIS, FromKeycode::Japanese::eisuu, "英数", false},
        {KeycodeRegion::JIS, ModifierKeys::caps_lock, "capslock", true},
        {KeycodeRegion::ANSI, FCS::grave_accent, "`", false},
        {KeycodeRegion::ANSI, FCS::backslash_or_yen, "\\", false},
        {KeycodeRegion::ANSI, LetterKeys::q, "Q", false},
        {KeycodeRegion::ANSI, FCS::spacebar, "␣", false},
        {KeycodeRegion::ANSI, ModifierKeys::keyboard_fn, "globe", true},
        {KeycodeRegion::ISO, FCS::section, "§", false},
        {KeycodeRegion::ISO, FCS::delete_or_backspace, "delete.left", true},
    };
    for (const LegendCase& c : cases) {
        for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
            const Source kb = source(c.region, size);
            SCOPED_TRACE(nameOf(c.region) + " " + std::string(c.code.rawValue()));
            EXPECT_EQ(kb.key(c.code).display, c.display);
            EXPECT_EQ(kb.key(c.code).isUsingSFSymbol, c.symbol);
        }
    }
    // Keys the regions leave out.
    const Source jis = source(KeycodeRegion::JIS, BuiltInOrFullSize::fullSize);
    EXPECT_FALSE(jis.has(FCS::grave_accent));
    EXPECT_FALSE(jis.has(FCS::backslash_or_yen));
    EXPECT_EQ(jis.key(ModifierKeys::caps_lock).unitSize, 1.0); // in the bottom row only
    const Source ansi = source(KeycodeRegion::ANSI, BuiltInOrFullSize::builtIn);
    EXPECT_FALSE(ansi.has(FCS::section));
    EXPECT_FALSE(ansi.has(ModifierKeys::right_control));
    // The shapes of the Enter keys.
    EXPECT_EQ(source(KeycodeRegion::ISO, BuiltInOrFullSize::builtIn).key(FCS::return_or_enter).keyShape,
              KeyShape::enter_UK);
    EXPECT_EQ(jis.key(FCS::return_or_enter).keyShape, KeyShape::enter_JIS);
    EXPECT_EQ(jis.key(FCS::return_or_enter).unitSize, 1.5);
    // The keypad's top-left key is the letter A.
    const auto& keypadA = jis.key(LetterKeys::a, 1);
    EXPECT_EQ(keypadA.display, "A");
}

// Every drawn source key hands out a new item per call: equal fields, new id, no help text.
TEST(DrawnKeyboard, SourceItemsDifferOnlyInId) {
    const Source kb = source(KeycodeRegion::ISO, BuiltInOrFullSize::fullSize);
    std::set<std::string> ids;
    for (const auto& key : kb.keyboard.keys) {
        const auto cell = sourcePaletteItem(key);
        const auto payload = sourcePaletteItem(key);
        EXPECT_NE(cell->id, payload->id);
        Json a = cell->toJson(), b = payload->toJson();
        a.erase("id");
        b.erase("id");
        EXPECT_EQ(a, b);
        EXPECT_TRUE(cell->isCustomized);
        EXPECT_FALSE(cell->helpText.has_value());
        ids.insert(cell->id.text());
    }
    EXPECT_EQ(ids.size(), kb.keyboard.keys.size());
}

TEST(DrawnKeyboard, BuiltInOrFullSizeRawValues) {
    EXPECT_EQ(builtInOrFullSizeFromRawValue("builtIn"), BuiltInOrFullSize::builtIn);
    EXPECT_EQ(builtInOrFullSizeFromRawValue("fullSize"), BuiltInOrFullSize::fullSize);
    for (const char* text : {"", "BuiltIn", "builtin", "fullsize", "FullSize", "builtIn "})
        EXPECT_EQ(builtInOrFullSizeFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(label(BuiltInOrFullSize::builtIn), "Builtin");
    EXPECT_EQ(label(BuiltInOrFullSize::fullSize), "Fullsize");
}

// A keyboard fitted to a narrower palette: scaled as a whole while its keys keep three quarters of
// their size; a full-size keyboard that would shrink more wraps its navigation cluster and keypad
// under the main part and scales only what still does not fit. Every key keeps its keytop hit.
TEST(DrawnKeyboard, FitsTheWidthGiven) {
    const double pad = 945.0 / 190.0;
    const double fullWidth = 652.5 + 135 + 180 + 6 * pad;
    const double mainWidth = 652.5 + 2 * pad;
    struct Case {
        BuiltInOrFullSize size;
        double width;
        double keySize; // of the fitted layout
        bool wrapped;   // the navigation cluster starts under the main part
    } cases[] = {
        {BuiltInOrFullSize::builtIn, 700.0, 45.0, false},                 // fits as it is
        {BuiltInOrFullSize::builtIn, 580.0, 45.0 * 580.0 / 652.5, false}, // scaled
        {BuiltInOrFullSize::builtIn, 300.0, 45.0 * 300.0 / 652.5, false}, // a built-in never wraps
        {BuiltInOrFullSize::fullSize, 1200.0, 45.0, false},
        {BuiltInOrFullSize::fullSize, 0.8 * fullWidth, 36.0, false},          // scaled, above the least share
        {BuiltInOrFullSize::fullSize, 700.0, 45.0, true},                     // wrapped, keys whole
        {BuiltInOrFullSize::fullSize, 594.0, 45.0 * 594.0 / mainWidth, true}, // wrapped and scaled
    };
    using Fn = FromKeycode::FunctionKeys;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.size) << " in " << c.width);
        const SourceKeyboard kb = sourceKeyboard(KeycodeRegion::ANSI, c.size);
        const DrawnLayout fitted = layOutToFit(kb.root, kb.geometry(), kb.keySize, c.width);
        EXPECT_NEAR(fitted.keySize, c.keySize, 1e-6);
        EXPECT_LE(fitted.size.width, c.width + 1e-6);
        EXPECT_EQ(fitted.keys.size(), kb.layOut().keys.size());
        for (const PlacedKey& placed : fitted.keys) EXPECT_EQ(fitted.hit(placed.keytop.center()), placed.key);
        if (c.size == BuiltInOrFullSize::fullSize) {
            const Source laid(kb);
            const Rect esc = fitted.placement(laid.index(FCS::escape))->cell;
            const Rect f13 = fitted.placement(laid.index(Fn::f13))->cell;
            const Rect f16 = fitted.placement(laid.index(Fn::f16))->cell;
            const double scale = c.keySize / 45.0;
            if (c.wrapped) {
                EXPECT_GT(f13.top(), esc.bottom());        // under the main part,
                EXPECT_NEAR(f13.left(), esc.left(), 1e-6); // from its left edge,
                EXPECT_NEAR(f16.top(), f13.top(), 1e-6);   // the keypad beside it
                EXPECT_NEAR(f16.left() - (f13.left() + 135.0 * scale), (945.0 / 95.0) * scale, 1e-6);
            } else {
                EXPECT_NEAR(f13.top(), esc.top(), 1e-6);
                EXPECT_NEAR(f13.left() - (pad + 652.5) * scale, (945.0 / 95.0) * scale, 1e-6);
            }
        }
    }
}
