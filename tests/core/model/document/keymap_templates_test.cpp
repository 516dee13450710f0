/*
 * Checks the keyboard layouts that the template factories build, by turning blocks and whole
 * keymaps into short text lines and comparing those with tables or with other builds. The describe
 * overloads feed one another: a row becomes a line, a block a list of lines, a keymap the lists of
 * its devices. The main, sub, ten-key and mouse blocks are first pinned key by key. Later tests
 * build the same blocks again as expected values for complete keymaps, so they check how a keymap
 * is put together rather than what a block holds. Key counts, ids and object addresses cover what
 * the text leaves out.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <tuple>
#include <set>
#include <sstream>

#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"

using namespace kq;

namespace {

// A row as text: each key's name, "*width" unless 1, "[shape]" unless square, "(JIS)" when its
// keytop was made for the JIS region and differs there, "_" for a spacer.
std::string describe(const Rows::Keys& keys) {
    // Default stream formatting keeps the sizes short: a unit size of 1.25 prints as "*1.25" and
    // 5.0 as "*5". The expected strings depend on this, so setting a precision or fixed notation
    // here would break the tables.
    std::ostringstream out;
    for (const auto& key : keys) {
        // Compares addresses, not keys, to find the first element, so two equal keys in a row
        // still get a space between them.
        if (&key != &keys.front()) out << ' ';
        const FromKeycode code = key->fromDetail()->output();
        out << (key->isSpacer() ? std::string("_") : std::string(code.rawValue()));
        if (key->unitSize() != 1.0) out << '*' << key->unitSize();
        if (key->keyShape() != KeyShape::square) out << '[' << rawValue(key->keyShape()) << ']';
        // The mark needs both conditions. A key whose JIS and ANSI displays agree is never marked,
        // even in a JIS block, and a key with differing displays stays unmarked while its keytop
        // shows something other than the JIS text.
        const auto jis = code.displayInfo(KeycodeRegion::JIS).display;
        if (jis != code.displayInfo(KeycodeRegion::ANSI).display && key->fromDetail()->display() == jis) out << "(JIS)";
    }
    return out.str();
}

// Gives one line per row index, and an empty row gives an empty line. The position in the result
// therefore always matches the row: entry 0 is row 1 and entry 5 is row 6.
std::vector<std::string> describe(const Rows& rows) {
    std::vector<std::string> lines;
    for (RowIndex row : kAllRowIndexes) lines.push_back(describe(rows.orderedKeys(row)));
    return lines;
}

// The start value is 0.0 because std::accumulate keeps its running sum in the type of that
// argument. With a plain 0 the sum would be cut to a whole number after each key, so 1.5 + 1 would
// come out as 2.
double width(const Rows::Keys& keys) {
    return std::accumulate(keys.begin(), keys.end(), 0.0,
                           [](double sum, const auto& key) { return sum + key->unitSize(); });
}

// Keys of a block, the four arrow-cluster keys included.
std::size_t keyCount(const Rows& rows) {
    // Starts at 4 because the arrow keys belong to no row and orderedKeys does not return them.
    // They are counted even when the block has its cluster switched off.
    std::size_t count = 4;
    for (RowIndex row : kAllRowIndexes) count += rows.orderedKeys(row).size();
    return count;
}

// Adds up all three blocks without looking at the device's block switches, so a device that shows
// only its main block still counts its sub and ten-key keys, and 3 * 4 = 12 arrow keys.
std::size_t keyCount(const DeviceRows& device) {
    return keyCount(*device.mainRows()) + keyCount(*device.subRows()) + keyCount(*device.tenkeyRows());
}

std::size_t keyCount(const Keymap& keymap) {
    return keyCount(*keymap.other()) + keyCount(*keymap.main()) + keyCount(*keymap.mouse());
}

// Every key of every block, arrow keys included.
std::vector<std::shared_ptr<KeyboardKey>> allKeys(const Keymap& keymap) {
    // Ignores the block switches, the arrow switch and the devices in use, just as keyCount does,
    // so the length of this list equals the keymap's key count.
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    for (Devices d : kAllDevices) {
        const auto& device = keymap.deviceRows(d);
        for (const auto& block : {device->mainRows(), device->subRows(), device->tenkeyRows()}) {
            for (RowIndex row : kAllRowIndexes)
                for (const auto& key : block->orderedKeys(row)) keys.push_back(key);
            for (const auto& key : {block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()})
                keys.push_back(key);
        }
    }
    return keys;
}

// Everything a template fixes, as text, device by device.
std::vector<std::string> describe(const Keymap& keymap) {
    // Each device adds 3 * (6 + 1) + 1 = 22 lines: six rows and an arrow line per block, then one
    // line of switches. Key ids, the built-in flag, the keymap's region and the devices in use are
    // not part of the text, so keymaps that differ only in those compare equal and need separate
    // checks.
    std::vector<std::string> lines;
    for (Devices d : kAllDevices) {
        const auto& device = keymap.deviceRows(d);
        for (const auto& block : {device->mainRows(), device->subRows(), device->tenkeyRows()}) {
            for (auto& line : describe(*block)) lines.push_back(std::move(line));
            lines.push_back(std::string("arrows ") + (block->enableArrowKeys() ? "on " : "off ") +
                            std::string(rawValue(block->rowIndex_arrow())));
        }
        // The main device of a full-size template reads "blocks MST" here, a tenkeyless one
        // "blocks MS-" and a built-in one "blocks M--".
        lines.push_back(std::string("blocks ") + (device->isEnableMain() ? "M" : "-") +
                        (device->isEnableSub() ? "S" : "-") + (device->isEnableTenkey() ? "T" : "-"));
    }
    return lines;
}

const std::string kFunctionRow = "escape*1.5 f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12";
// Adds up to 1 + 1 + 1 + 1.25 + 6 + 1.5 + 1.25 + 1.5 = 14.5 units, the width of the ANSI rows
// above it.
const std::string kANSIFullBottom =
    "keyboard_fn left_control left_option left_command*1.25 spacebar*6 right_command*1.5 right_option*1.25 "
    "right_control*1.5";
// Three units shorter than the full bottom row: the space bar gives up 1, right_command and
// right_option 0.25 each, and right_control goes with its 1.5. Three units is what the arrow
// cluster adds to a row's width.
const std::string kANSIBuiltinBottom =
    "keyboard_fn left_control left_option left_command*1.25 spacebar*5 right_command*1.25 right_option";

// Expected text for one region. Only entries with includeFunction set list all six rows; the entry
// without it gives just the number row, kept at index 1 so that it sits where the other entries
// have theirs.
struct MainBlockCase {
    KeycodeRegion region;
    bool includeFunction;
    std::vector<std::string> rows; // with the function row, at the full size
    // Takes the place of rows[5] at the built-in size. Without the function row it is the bottom
    // row at every size, one row higher.
    std::string builtinBottom;
};

// The static table is built on the first call and shared afterwards. Callers rely on getting the
// same vector each time: they take begin() and end() from separate calls and keep references to
// its entries.
const std::vector<MainBlockCase>& mainBlockCases() {
    static const std::vector<MainBlockCase> cases{
        {KeycodeRegion::ANSI,
         true,
         {kFunctionRow,
          "grave_accent one two three four five six seven eight nine zero hyphen equal_sign_or_caret "
          "delete_or_backspace*1.5",
          "tab*1.5 q w e r t y u i o p open_square_bracket close_square_bracket backslash_or_yen",
          "caps_lock*1.75 a s d f g h j k l semicolon single_quotation_or_colon return_or_enter*1.75",
          "left_shift*2.25 z x c v b n m comma period slash right_shift*2.25", kANSIFullBottom},
         kANSIBuiltinBottom},
        {KeycodeRegion::ISO,
         true,
         {kFunctionRow,
          "section one two three four five six seven eight nine zero hyphen equal_sign_or_caret "
          "delete_or_backspace*1.5",
          "tab*1.5 q w e r t y u i o p open_square_bracket close_square_bracket return_or_enter[enter_UK]",
          "caps_lock*1.75 a s d f g h j k l semicolon single_quotation_or_colon backslash_or_yen",
          "left_shift*1.25 grave_accent z x c v b n m comma period slash right_shift*2.25", kANSIFullBottom},
         kANSIBuiltinBottom},
        {KeycodeRegion::JIS,
         true,
         {kFunctionRow,
          "one*1.25 two three four five six seven eight nine zero hyphen equal_sign_or_caret(JIS) international3 "
          "delete_or_backspace*1.25",
          "tab q w e r t y u i o p commercial_at_jis open_square_bracket_jis return_or_enter*1.5[enter_JIS]",
          "left_control*1.25 a s d f g h j k l semicolon single_quotation_or_colon(JIS) close_square_bracket_jis",
          "left_shift*1.75 z x c v b n m comma period slash international1 right_shift*1.75",
          "caps_lock left_option left_command*1.25 eisuu*1.25 spacebar*3.5 kana*1.25 right_command*1.25 "
          "right_option*1.5 right_control*1.5 keyboard_fn"},
         "caps_lock left_option left_command*1.25 eisuu*1.25 spacebar*3.5 kana*1.25 right_command*1.25 keyboard_fn"},
        // Without the function row the JIS number row ends in backslash_or_yen (a yen keytop).
        {KeycodeRegion::JIS,
         false,
         {"", "one*1.25 two three four five six seven eight nine zero hyphen equal_sign_or_caret(JIS) "
              "backslash_or_yen(JIS) delete_or_backspace*1.25"},
         ""},
    };
    return cases;
}

std::shared_ptr<Rows> mainBlock(KeycodeRegion region, bool includeFunction, KeyboardSize size) {
    switch (region) {
    case KeycodeRegion::JIS: return makeJISMainRows(includeFunction, size);
    case KeycodeRegion::ANSI: return makeANSIMainRows(includeFunction, size);
    case KeycodeRegion::ISO: return makeISOMainRows(includeFunction, size);
    }
    // Only a value outside the three regions gets here. The callers dereference the result
    // unchecked, so a region added to kAllKeycodeRegions needs its own case above and its own
    // entry in mainBlockCases.
    return nullptr;
}

} // namespace

// The rows of each region's main block, key by key.
TEST(KeymapTemplates, MainBlockRowsOfEachRegion) {
    for (const auto& c : mainBlockCases()) {
        SCOPED_TRACE(std::string(rawValue(c.region)) + (c.includeFunction ? " with F-keys" : " without"));
        // Only the number row is compared for this entry. It is the row whose keys depend on the
        // function row in JIS: international3 gives way to backslash_or_yen. With no function row
        // above, it has moved up from index 1 to index 0.
        if (!c.includeFunction) {
            const auto rows = describe(*mainBlock(c.region, false, KeyboardSize::fullSize));
            EXPECT_EQ(rows[0], c.rows[1]);
            continue;
        }
        EXPECT_EQ(describe(*mainBlock(c.region, true, KeyboardSize::fullSize)), c.rows);
        EXPECT_EQ(describe(*mainBlock(c.region, true, KeyboardSize::tenkeyLessSize)), c.rows);
        // Only the bottom row changes with the size, so the built-in expectation is a copy of the
        // full-size rows with entry 5 replaced.
        auto builtin = c.rows;
        builtin[5] = c.builtinBottom;
        EXPECT_EQ(describe(*mainBlock(c.region, true, KeyboardSize::builtinSize)), builtin);
    }
}

// Where the rows go, which bottom row is used and where the arrow cluster sits, for every size
// and both settings of the function row.
TEST(KeymapTemplates, MainBlockShapeBySizeAndFunctionRow) {
    struct Case {
        KeyboardSize size;
        bool includeFunction;
        bool arrows;
        RowIndex arrowRow;
        bool builtinBottom;
    };
    // The arrow switch and the short bottom row go together in each of these cases: the cluster
    // stands beside the bottom row and needs the room. For ANSI that makes 11.5 + 3 = 14.5 units,
    // as wide as the full bottom row. Without the function row the bottom row is row 5, so the
    // cluster moves there too.
    const Case cases[] = {
        {KeyboardSize::fullSize, true, false, RowIndex::row6, false},
        {KeyboardSize::tenkeyLessSize, true, false, RowIndex::row6, false},
        {KeyboardSize::builtinSize, true, true, RowIndex::row6, true},
        {KeyboardSize::fullSize, false, true, RowIndex::row5, true},
        {KeyboardSize::tenkeyLessSize, false, true, RowIndex::row5, true},
        {KeyboardSize::builtinSize, false, true, RowIndex::row5, true},
    };
    for (const auto& c : cases) {
        for (KeycodeRegion region : kAllKeycodeRegions) {
            SCOPED_TRACE(std::string(displayName(c.size)) + (c.includeFunction ? " fn " : " - ") +
                         std::string(rawValue(region)));
            const auto rows = describe(*mainBlock(region, c.includeFunction, c.size));
            // Picks the region's entry with all six rows, also when the case has no function row,
            // because the moved rows are compared with it by a shifted index. The result is
            // dereferenced without a check, so the table must hold such an entry for each region.
            const auto& expected = *std::find_if(mainBlockCases().begin(), mainBlockCases().end(), [&](const auto& m) {
                return m.region == region && m.includeFunction;
            });
            const auto block = mainBlock(region, c.includeFunction, c.size);
            EXPECT_EQ(block->enableArrowKeys(), c.arrows);
            EXPECT_EQ(block->rowIndex_arrow(), c.arrowRow);
            const std::string& bottom = c.builtinBottom ? expected.builtinBottom : expected.rows[5];
            if (c.includeFunction) {
                EXPECT_EQ(rows[0], kFunctionRow);
                EXPECT_EQ(rows[5], bottom);
            } else {
                // Number, tab, caps and shift rows move up; row 6 stays empty.
                EXPECT_EQ(rows[1], expected.rows[2]);
                // Index 3 here against index 4 in the table: the shift row is row 5 with function
                // keys and row 4 without. The number row is not compared, since the JIS one
                // differs from its table entry when the function row is absent.
                EXPECT_EQ(rows[3], expected.rows[4]);
                EXPECT_EQ(rows[4], bottom);
                EXPECT_EQ(rows[5], "");
            }
        }
    }
}

TEST(KeymapTemplates, ANSIRowWidths) {
    const auto block = makeANSIMainRows(true, KeyboardSize::fullSize);
    // escape*1.5 plus twelve keys of one unit makes 13.5, one unit less than the rows below.
    EXPECT_DOUBLE_EQ(width(block->orderedKeys(RowIndex::row1)), 13.5);
    // Row 4, for example, is 1.75 for caps_lock, 9 letters, 2 punctuation keys and 1.75 for
    // return_or_enter, which makes 14.5. A changed key size has to be balanced within its row or
    // the right edge no longer lines up.
    for (RowIndex row : {RowIndex::row2, RowIndex::row3, RowIndex::row4, RowIndex::row5, RowIndex::row6})
        EXPECT_DOUBLE_EQ(width(block->orderedKeys(row)), 14.5) << rawValue(row);
    // 1 + 1 + 1 + 1.25 + 5 + 1.25 + 1 = 11.5 units, without the arrow cluster, which is not among
    // the row's ordered keys.
    EXPECT_DOUBLE_EQ(width(makeANSIMainRows(true, KeyboardSize::builtinSize)->orderedKeys(RowIndex::row6)), 11.5);
}

TEST(KeymapTemplates, SubTenkeyAndMouseBlocks) {
    EXPECT_EQ(describe(*makeSubRows(true)),
              (std::vector<std::string>{"f13 f14 f15", "insert home page_up", "delete_forward end page_down", "",
                                        "_ up_arrow", "left_arrow down_arrow right_arrow"}));
    // Without the function row every row moves up by one and row 6 is left empty. The up_arrow row
    // also gains a spacer on its right, so the block loses three function keys but only two keys
    // in total.
    EXPECT_EQ(describe(*makeSubRows(false)),
              (std::vector<std::string>{"insert home page_up", "delete_forward end page_down", "", "_ up_arrow _",
                                        "left_arrow down_arrow right_arrow", ""}));
    // The arrows of this block are ordinary keys in rows 5 and 6. Switching the cluster on as well
    // would show a second set.
    EXPECT_FALSE(makeSubRows(true)->enableArrowKeys());

    // These four rows are common to both ten-key variants below; only the rows above and below
    // them depend on the function row and on JIS.
    const std::vector<std::string> pad{
        "clear keypad_equal_sign keypad_slash keypad_asterisk", "keypad_7 keypad_8 keypad_9 keypad_hyphen",
        "keypad_4 keypad_5 keypad_6 keypad_plus", "keypad_1 keypad_2 keypad_3 keypad_enter[enter_Tenkey]"};
    auto withF = pad;
    withF.insert(withF.begin(), "f16 f17 f18 f19");
    // keypad_0 spans two units here, while the JIS row fills the second unit with keypad_comma, so
    // both bottom rows are three units wide. The fourth column stays free below keypad_enter,
    // which has its own shape.
    withF.push_back("keypad_0*2 keypad_period");
    EXPECT_EQ(describe(*makeTenkeyRows(true, false)), withF);
    auto jisWithout = pad;
    jisWithout.push_back("keypad_0 keypad_comma keypad_period");
    // The block text has six lines, so the unused last row must be listed as an empty string for
    // the vectors to be equal.
    jisWithout.push_back("");
    EXPECT_EQ(describe(*makeTenkeyRows(false, true)), jisWithout);

    EXPECT_EQ(describe(*makeMouseRows()),
              (std::vector<std::string>{"button1 button2", "_*0.5 button3", "_", "_", "", ""}));
}

// The devices of a template: block switches by size, the built-in flag, identifiers off, only
// the main device in use, and the keymap's region ANSI whatever was chosen.
TEST(KeymapTemplates, DevicesOfEveryChoice) {
    // The blocks each device should hold, built once per choice that shapes them.
    std::map<std::pair<bool, bool>, std::vector<std::string>> tenkey;
    std::map<bool, std::vector<std::string>> sub;
    std::map<std::tuple<KeycodeRegion, bool, KeyboardSize>, std::vector<std::string>> main;
    for (bool includeFunction : {true, false}) {
        // The expected blocks come from the same factories that the tests above compare with
        // literal text. What is tested below is therefore which block ends up in which place of
        // the keymap, not the keys themselves.
        sub[includeFunction] = describe(*makeSubRows(includeFunction));
        for (bool isJIS : {true, false})
            tenkey[{includeFunction, isJIS}] = describe(*makeTenkeyRows(includeFunction, isJIS));
        for (KeycodeRegion region : kAllKeycodeRegions)
            for (KeyboardSize size : kAllKeyboardSizes)
                main[{region, includeFunction, size}] = describe(*mainBlock(region, includeFunction, size));
    }

    // The MacBook product differs only in its flag (ProductsAgreeAndBuildsShareNothing).
    const KeyboardProduct product = KeyboardProduct::basic;
    {
        for (KeycodeRegion region : kAllKeycodeRegions)
            for (KeyboardSize size : kAllKeyboardSizes)
                for (bool includeFunction : {true, false}) {
                    SCOPED_TRACE(std::string(displayName(product)) + " " + std::string(rawValue(region)) + " " +
                                 std::string(displayName(size)) + (includeFunction ? " fn" : ""));
                    const auto keymap = templateKeymap(product, size, region, includeFunction);
                    EXPECT_EQ(keymap->keycodeRegion(), region) << "the region chosen is the keymap's own";
                    EXPECT_EQ(keymap->validSections()->sections(), DeviceSet{Devices::main});

                    const auto& mainDevice = *keymap->main();
                    EXPECT_TRUE(mainDevice.isEnableMain());
                    // The switches shrink step by step: full size shows sub and ten-key blocks,
                    // tenkeyless only the sub block, built-in neither.
                    EXPECT_EQ(mainDevice.isEnableSub(), size != KeyboardSize::builtinSize);
                    EXPECT_EQ(mainDevice.isEnableTenkey(), size == KeyboardSize::fullSize);
                    for (const auto& device : {keymap->other(), keymap->mouse()})
                        EXPECT_TRUE(device->isEnableMain() && !device->isEnableSub() && !device->isEnableTenkey());

                    for (Devices d : kAllDevices) {
                        const auto& detail = *keymap->deviceRows(d)->sectionDetail();
                        EXPECT_EQ(detail.section(), d);
                        const auto& ids = *detail.deviceDetail();
                        // With the product fixed to basic, the second half of this condition is
                        // false, so the flag must be off for all devices here.
                        EXPECT_EQ(ids.is_builtin_keyboard(),
                                  d == Devices::main && product == KeyboardProduct::builtin_keyboard);
                        EXPECT_FALSE(ids.is_product_id_Enabled() || ids.is_vendor_id_Enabled() ||
                                     ids.is_location_id_Enabled());
                    }

                    // The other device's main block is a ten-key block of its own keys.
                    const auto& pad = tenkey[{includeFunction, region == KeycodeRegion::JIS}];
                    EXPECT_EQ(describe(*keymap->other()->mainRows()), pad);
                    EXPECT_EQ(describe(*keymap->other()->tenkeyRows()), pad);
                    // The two blocks have the same text but must be separate objects, or an edit
                    // in one would show up in the other.
                    EXPECT_NE(keymap->other()->mainRows(), keymap->other()->tenkeyRows());
                    // These comparisons hold for each size, because a block keeps its keys even
                    // when the size switches it off.
                    EXPECT_EQ(describe(*mainDevice.tenkeyRows()), pad);
                    EXPECT_EQ(describe(*mainDevice.subRows()), sub[includeFunction]);
                    // The extra parentheses keep the commas inside the braces from splitting the
                    // macro argument; the preprocessor respects round brackets but not braces.
                    EXPECT_EQ(describe(*mainDevice.mainRows()), (main[{region, includeFunction, size}]));
                    EXPECT_EQ(describe(*keymap->mouse()->mainRows()), describe(*makeMouseRows()));
                }
    }
}

TEST(KeymapTemplates, StartTemplateKeyCounts) {
    const auto keymap = basicKeymap(KeyboardSize::builtinSize, KeycodeRegion::ANSI, true);
    // The ten-key block has 4 + 16 + 2 = 22 keys with function keys and the sub block 14, spacers
    // included. This device holds two ten-key blocks, so 22 + 14 + 22 = 58, plus four arrow keys
    // for each of its three blocks.
    EXPECT_EQ(keyCount(*keymap->other()), 58u + 12u);
    // The built-in ANSI block has 13 + 14 + 14 + 13 + 12 + 7 = 73 keys; with 14 in the sub block
    // and 22 in the ten-key block that makes 109.
    EXPECT_EQ(keyCount(*keymap->main()), 109u + 12u);
    EXPECT_EQ(keyCount(*keymap->mouse()), 18u + 12u);
    EXPECT_EQ(keyCount(*keymap), 221u);
    // 29 fewer than with function keys: 13 from the main block, 4 from each of three ten-key
    // blocks and 2 from each of two sub blocks. The mouse device does not change.
    EXPECT_EQ(keyCount(*basicKeymap(KeyboardSize::builtinSize, KeycodeRegion::ANSI, false)), 192u);

    // Every key owns its full matrix of targets.
    const auto keys = allKeys(*keymap);
    for (const auto& key : keys)
        for (SpecificCondition c : allConditions())
            for (Layer l : allLayers()) ASSERT_TRUE(key->toDetail(c, l));
}

// Basic and MacBook differ only in the main device's built-in flag; two builds share nothing.
TEST(KeymapTemplates, ProductsAgreeAndBuildsShareNothing) {
    const auto basic = basicKeymap(KeyboardSize::tenkeyLessSize, KeycodeRegion::JIS, true);
    const auto builtin = builtinKeymap(KeyboardSize::tenkeyLessSize, KeycodeRegion::JIS, true);
    // Equal although the built-in flags differ, because the text leaves that flag out; the loop
    // below checks it.
    EXPECT_EQ(describe(*basic), describe(*builtin));
    for (Devices d : kAllDevices) {
        EXPECT_FALSE(basic->deviceRows(d)->sectionDetail()->deviceDetail()->is_builtin_keyboard());
        EXPECT_EQ(builtin->deviceRows(d)->sectionDetail()->deviceDetail()->is_builtin_keyboard(), d == Devices::main);
    }

    const auto again = basicKeymap(KeyboardSize::tenkeyLessSize, KeycodeRegion::JIS, true);
    std::set<Uuid> ids;
    // Untyped pointers let keys and their target details go into one set. Addresses are only
    // unique among live objects, so both keymaps have to stay alive until the counts are compared.
    std::set<const void*> objects;
    for (const auto& keymap : {basic, again})
        for (const auto& key : allKeys(*keymap)) {
            ids.insert(key->id());
            objects.insert(key.get());
            objects.insert(key->toDetail(SpecificCondition::condition0, Layer::layer0).get());
        }
    EXPECT_EQ(ids.size(), 2 * allKeys(*basic).size());
    // Two keymaps times two objects per key, the key and its first target, give a factor of 4. A
    // single object shared between the builds or between two keys would make the set smaller.
    EXPECT_EQ(objects.size(), 4 * allKeys(*basic).size());
}

TEST(KeymapTemplates, ScratchKeymapIgnoresEveryChoice) {
    const auto scratch = scratchKeymap();
    for (Devices d : kAllDevices) {
        const auto& device = *scratch->deviceRows(d);
        EXPECT_EQ(describe(*device.mainRows()), (std::vector<std::string>{"a", "", "", "", "", ""}));
        EXPECT_FALSE(device.mainRows()->enableArrowKeys());
        // Round brackets matter here: they ask for six copies of "a", one for each row. The sub
        // block is filled like this although the device has it switched off.
        EXPECT_EQ(describe(*device.subRows()), (std::vector<std::string>(6, "a")));
        EXPECT_TRUE(device.isEnableMain() && !device.isEnableSub() && !device.isEnableTenkey());
        EXPECT_FALSE(device.sectionDetail()->deviceDetail()->is_builtin_keyboard());
    }
    EXPECT_EQ(scratch->keycodeRegion(), KeycodeRegion::ANSI);
    EXPECT_EQ(scratch->validSections()->sections(), DeviceSet{Devices::main});
    // Size, region and function row are chosen unlike any default a reader may expect, and the
    // text must still equal the plain scratch keymap.
    EXPECT_EQ(describe(*templateKeymap(KeyboardProduct::scratch, KeyboardSize::fullSize, KeycodeRegion::JIS, false)),
              describe(*scratch));
}

TEST(KeymapTemplates, ConfigurationsAreNamedAfterTheirProduct) {
    const std::pair<KeyboardProduct, std::string> names[] = {
        {KeyboardProduct::basic, "Basic Config"},
        {KeyboardProduct::builtin_keyboard, "MacBook Config"},
        {KeyboardProduct::scratch, "Scratch Config"},
    };
    for (const auto& [product, name] : names) {
        // The region comes before the size here, while templateKeymap below takes the size first.
        const auto configuration = makeTemplateConfiguration(product, KeycodeRegion::ISO, KeyboardSize::fullSize, true);
        EXPECT_EQ(configuration->name(), name);
        EXPECT_EQ(configuration->displayKeySize(), 65.0);
        EXPECT_EQ(describe(*configuration->keymap()),
                  describe(*templateKeymap(product, KeyboardSize::fullSize, KeycodeRegion::ISO, true)));
    }
    // The product's display name is a separate text from the configuration name: this product is
    // listed under one and saves a configuration called "MacBook Config".
    EXPECT_EQ(displayName(KeyboardProduct::builtin_keyboard), "MacBook Builtin Keyboard");
    EXPECT_EQ(displayName(KeyboardProduct::scratch), "Totally from scratch");
}
