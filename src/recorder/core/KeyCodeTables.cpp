/*
 * Looks up what a virtual key code records, from one constexpr list of rows that holds both the
 * source key and the target output. The compiler derives two arrays from the rows: the codes in
 * row order, and an index from code to row. Source lookups go through that index, while target
 * lookups use a second array of shared output objects, filled from the same rows on the first
 * call. Compile-time checks keep the rows and the index consistent, so a new key needs only its
 * row and the new count.
 */
#include "recorder/core/KeyCodeTables.h"

#include <array>
#include <memory>

#include "model/actions/OutputAndDisplay.h"

namespace kq {

namespace {

// One key of the table. Source and target are separate types and may name different members: code
// 24 reads equal_sign_or_caret but sends equal_sign. When isSFSymbol is true, display holds a
// symbol name such as "delete.left" instead of the text to show.
struct Row {
    std::uint16_t keyCode;
    FromKeycode source;
    ToKeycode target;
    const char* display;
    bool isSFSymbol;
};

using FC = FromKeycode::ControlsAndSymbols;
using TC = ToKeycode::ControlsAndSymbols;
using FA = FromKeycode::ArrowKeys;
using TA = ToKeycode::ArrowKeys;
using FP = FromKeycode::KeysInPCKeyboards;
using TP = ToKeycode::KeysInPCKeyboards;
using FI = FromKeycode::InternationalKeys;
using TI = ToKeycode::InternationalKeys;
using N = NumberKeys;
using L = LetterKeys;
using K = KeypadKeys;

// The same key on both sides.
#define KQ_SAME(code, Source, Target, member, display, symbol)                                                         \
    Row { code, FromKeycode(Source::member), ToKeycode(Target::member), display, symbol }

// clang-format off
constexpr Row kRows[] = {
    KQ_SAME(53, FC, TC, escape, "Esc", false),
    KQ_SAME(18, N, N, one, "1", false),
    KQ_SAME(19, N, N, two, "2", false),
    KQ_SAME(20, N, N, three, "3", false),
    KQ_SAME(21, N, N, four, "4", false),
    KQ_SAME(23, N, N, five, "5", false),
    KQ_SAME(22, N, N, six, "6", false),
    KQ_SAME(26, N, N, seven, "7", false),
    KQ_SAME(28, N, N, eight, "8", false),
    KQ_SAME(25, N, N, nine, "9", false),
    KQ_SAME(29, N, N, zero, "0", false),
    KQ_SAME(27, FC, TC, hyphen, "-", false),
    Row{24, FromKeycode(FC::equal_sign_or_caret), ToKeycode(TC::equal_sign), "=", false},
    KQ_SAME(51, FC, TC, delete_or_backspace, "delete.left", true),
    KQ_SAME(48, FC, TC, tab, "arrow.right.to.line", true),
    KQ_SAME(12, L, L, q, "Q", false),
    KQ_SAME(13, L, L, w, "W", false),
    KQ_SAME(14, L, L, e, "E", false),
    KQ_SAME(15, L, L, r, "R", false),
    KQ_SAME(17, L, L, t, "T", false),
    KQ_SAME(16, L, L, y, "Y", false),
    KQ_SAME(31, L, L, o, "O", false),
    KQ_SAME(32, L, L, u, "U", false),
    KQ_SAME(34, L, L, i, "I", false),
    KQ_SAME(35, L, L, p, "P", false),
    KQ_SAME(33, FC, TC, open_square_bracket, "[", false),
    KQ_SAME(30, FC, TC, close_square_bracket, "]", false),
    Row{42, FromKeycode(FC::backslash_or_yen), ToKeycode(TC::backslash), "\\", false},
    KQ_SAME(0, L, L, a, "A", false),
    KQ_SAME(1, L, L, s, "S", false),
    KQ_SAME(2, L, L, d, "D", false),
    KQ_SAME(3, L, L, f, "F", false),
    KQ_SAME(4, L, L, h, "H", false),
    KQ_SAME(5, L, L, g, "G", false),
    KQ_SAME(37, L, L, l, "L", false),
    KQ_SAME(38, L, L, j, "J", false),
    KQ_SAME(40, L, L, k, "K", false),
    KQ_SAME(41, FC, TC, semicolon, ";", false),
    Row{39, FromKeycode(FC::single_quotation_or_colon), ToKeycode(TC::single_quotation), "'", false},
    KQ_SAME(36, FC, TC, return_or_enter, "return", true),
    KQ_SAME(10, FC, TC, section, "\u00a7", false),
    KQ_SAME(6, L, L, z, "Z", false),
    KQ_SAME(7, L, L, x, "X", false),
    KQ_SAME(8, L, L, c, "C", false),
    KQ_SAME(9, L, L, v, "V", false),
    KQ_SAME(11, L, L, b, "B", false),
    KQ_SAME(45, L, L, n, "N", false),
    KQ_SAME(46, L, L, m, "M", false),
    KQ_SAME(43, FC, TC, comma, ",", false),
    KQ_SAME(47, FC, TC, period, ".", false),
    KQ_SAME(44, FC, TC, slash, "/", false),
    KQ_SAME(50, FC, TC, grave_accent, "`", false),
    KQ_SAME(49, FC, TC, spacebar, "\u2423", false),
    KQ_SAME(117, FC, TC, delete_forward, "delete.right", true),
    KQ_SAME(71, K, K, keypad_num_lock, "NumLock", false),
    KQ_SAME(75, K, K, keypad_slash, "k/", false),
    KQ_SAME(67, K, K, keypad_asterisk, "k*", false),
    KQ_SAME(78, K, K, keypad_hyphen, "k-", false),
    KQ_SAME(69, K, K, keypad_plus, "k+", false),
    KQ_SAME(76, K, K, keypad_enter, "k enter", false),
    KQ_SAME(83, K, K, keypad_1, "k1", false),
    KQ_SAME(84, K, K, keypad_2, "k2", false),
    KQ_SAME(85, K, K, keypad_3, "k3", false),
    KQ_SAME(86, K, K, keypad_4, "k4", false),
    KQ_SAME(87, K, K, keypad_5, "k5", false),
    KQ_SAME(88, K, K, keypad_6, "k6", false),
    KQ_SAME(89, K, K, keypad_7, "k7", false),
    KQ_SAME(91, K, K, keypad_8, "k8", false),
    KQ_SAME(92, K, K, keypad_9, "k9", false),
    KQ_SAME(82, K, K, keypad_0, "k0", false),
    KQ_SAME(65, K, K, keypad_period, "k.", false),
    KQ_SAME(81, K, K, keypad_equal_sign, "k=", false),
    KQ_SAME(95, K, K, keypad_comma, "k,", false),
    KQ_SAME(105, FP, TP, print_screen, "printscreen", false),
    KQ_SAME(114, FP, TP, insert, "insert", false),
    KQ_SAME(110, FP, TP, application, "application", false),
    KQ_SAME(94, FI, TI, international1, "international1", false),
    KQ_SAME(93, FI, TI, international3, "international3", false),
    KQ_SAME(104, FI, TI, lang1, "lang1", false),
    KQ_SAME(102, FI, TI, lang2, "lang2", false),
    KQ_SAME(115, FA, TA, home, "Home", false),
    KQ_SAME(119, FA, TA, end, "End", false),
    KQ_SAME(116, FA, TA, page_up, "Page Up", false),
    KQ_SAME(121, FA, TA, page_down, "Page Down", false),
    KQ_SAME(123, FA, TA, left_arrow, "\u2190", false),
    KQ_SAME(124, FA, TA, right_arrow, "\u2192", false),
    KQ_SAME(125, FA, TA, down_arrow, "\u2193", false),
    KQ_SAME(126, FA, TA, up_arrow, "\u2191", false),
};
// clang-format on
#undef KQ_SAME

// Adding or removing a row stops the build here until the count is changed too. Row numbers must
// also stay within the int8_t of kRowOfCode, which ends at 127.
static_assert(std::size(kRows) == 88);

// Every code is below 128, so the tables are arrays indexed by the code.
constexpr std::size_t kTableSize = 128;

// Copies the codes out of the rows because recordedKeyCodes() hands out a span, which needs them
// side by side in memory. The order is that of kRows, not numeric: it starts 53, 18, 19.
constexpr std::array<std::uint16_t, std::size(kRows)> kCodes = [] {
    std::array<std::uint16_t, std::size(kRows)> codes{};
    for (std::size_t i = 0; i < std::size(kRows); ++i) codes[i] = kRows[i].keyCode;
    return codes;
}();

// The inverse of kRows: the code is the index and the row number the value, so code 53 gives 0 and
// code 12 gives 15. The fill with -1 marks codes without a row, such as 52; zero could not, since
// it is the row of Escape. A row with a code of 128 or more would write past the array, which
// constant evaluation rejects, so it fails to compile.
constexpr std::array<std::int8_t, kTableSize> kRowOfCode = [] {
    std::array<std::int8_t, kTableSize> rows{};
    rows.fill(-1);
    for (std::size_t i = 0; i < std::size(kRows); ++i) rows[kRows[i].keyCode] = static_cast<std::int8_t>(i);
    return rows;
}();

// A repeated code overwrites the row number stored before it, leaving fewer filled slots than
// rows: 88 rows with one duplicate would fill only 87.
static_assert(
    [] {
        int filled = 0;
        for (std::int8_t row : kRowOfCode) filled += row >= 0;
        return filled == int(std::size(kRows));
    }(),
    "a virtual key code occurs twice");

// The range check has to come first, as it guards the array access after it. Code 0 is an ordinary
// key, A, found in row 28, so callers must test the pointer and not the code.
const Row* rowOf(std::uint16_t keyCode) {
    if (keyCode >= kTableSize || kRowOfCode[keyCode] < 0) return nullptr;
    return &kRows[static_cast<std::size_t>(kRowOfCode[keyCode])];
}

} // namespace

std::optional<FromKeycode> keyCodeTable(std::uint16_t keyCode) {
    if (const Row* row = rowOf(keyCode)) return row->source;
    return std::nullopt;
}

// Unlike keyCodeTable(), this does not go through rowOf(): the array is indexed by the code
// itself. The static array keeps ownership, so the raw pointer stays valid after the call and the
// caller must not delete it.
const OutputAndDisplay* outputAndDisplay(std::uint16_t keyCode) {
    // The 88 records belong to the table and are built once (thread-safe static initialisation).
    static const auto outputs = [] {
        // Slots without a row keep their default null pointer, which is how an unknown code below
        // 128 comes back as null.
        std::array<std::shared_ptr<const OutputAndDisplay>, kTableSize> built;
        for (const Row& row : kRows)
            built[row.keyCode] =
                std::make_shared<const OutputAndDisplay>(row.target, row.display, row.isSFSymbol, Layer::layer0);
        return built;
    }();
    // Codes of 128 and above have no slot at all and must be turned away before the array is
    // indexed.
    if (keyCode >= kTableSize) return nullptr;
    return outputs[keyCode].get();
}

// The span points into the constexpr array, which lives as long as the program, so callers may
// keep it.
std::span<const std::uint16_t> recordedKeyCodes() { return kCodes; }

} // namespace kq
