/*
 * Turns short lists of key codes into ready-made macros and looks them up by text. Three source
 * functions feed makeStoredMacros, whose tables are kept in function-local statics; storedMacros
 * then merges them into one table that shares the same macro objects. storedMacro searches that
 * merged table, first with the text as given and then, if the text holds a combining sound mark,
 * with the form composeKanaMarks returns. That function decodes the UTF-8 text, joins marks to
 * their base letters and encodes it again.
 */
#include "model/actions/StoredMacros.h"

#include <array>
#include <optional>
#include <utility>

#include "coding/Utf8.h"
#include "model/Diagnostics.h"
#include "model/actions/Macro.h"

namespace kq {

// The index stores positions in macros_, not pointers, so entries stay right when the vector
// grows. Entries are only ever appended; removing or reordering macros_ would have to rebuild the
// index.
std::shared_ptr<Macro> StoredMacroTable::find(std::string_view key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : macros_[found->second];
}

bool StoredMacroTable::insert(std::string key, std::shared_ptr<Macro> macro) {
    if (index_.contains(key)) return false;
    // The size is read before the push, so it is the position the macro is about to take: 0 for
    // the first one. Pushing first would shift every index by one.
    index_.emplace(std::move(key), macros_.size());
    macros_.push_back(std::move(macro));
    return true;
}

StoredMacroTable makeStoredMacros(std::span<const StoredMacroSource> entries) {
    StoredMacroTable table;
    for (const auto& entry : entries) {
        // insert would refuse the duplicate too, but silently and only after the steps and the
        // macro had been built.
        if (table.contains(entry.key)) {
            printDiagnostic("Warning: Duplicate key detected - '" + entry.key +
                            "' was already added. Skipping this entry.");
            continue;
        }
        // Ids drawn from the key, the same in every run: a configuration with a built-in macro or
        // one of its steps selected writes the same file in every run, and finds the step again.
        const std::string name = "built-in macro " + entry.key;
        ToDetail_macroCollection::Steps steps;
        steps.reserve(entry.codes.size());
        // The step number is the count before the push, so the steps of か are named "built-in
        // macro か step 0" and "step 1". Changing this text, the key or the order of the codes
        // changes which id a step gets.
        for (const ToKeycode& code : entry.codes)
            steps.push_back(std::make_shared<ToDetail_macro>(
                code, std::nullopt, std::nullopt, Uuid::named(name + " step " + std::to_string(steps.size()))));
        table.insert(entry.key,
                     std::make_shared<Macro>(entry.key, entry.key, ToDetail_macroCollection::make(std::move(steps)),
                                             Uuid::named(name)));
    }
    return table;
}

namespace {

using CS = ToKeycode::ControlsAndSymbols;
using SS = ToKeycode::ShiftSymbols;
using AK = ToKeycode::ArrowKeys;

// Takes lowercase a to z only, and relies on LetterKeys numbering its letters from 0 in
// alphabetical order: "ka" gives 10 and 0. Any other character would be cast to a value outside
// that range.
std::vector<ToKeycode> letters(std::string_view romaji) {
    std::vector<ToKeycode> codes;
    for (char c : romaji) codes.push_back(static_cast<ToKeycode::LetterKeys>(c - 'a'));
    return codes;
}

// Key and romaji typed, in table order.
constexpr std::pair<std::string_view, std::string_view> kKana[] = {
    {"あ", "a"},     {"い", "i"},     {"う", "u"},     {"え", "e"},     {"お", "o"},     {"か", "ka"},
    {"き", "ki"},    {"く", "ku"},    {"け", "ke"},    {"こ", "ko"},    {"さ", "sa"},    {"し", "si"},
    {"す", "su"},    {"せ", "se"},    {"そ", "so"},    {"た", "ta"},    {"ち", "ti"},    {"つ", "tu"},
    {"て", "te"},    {"と", "to"},    {"な", "na"},    {"に", "ni"},    {"ぬ", "nu"},    {"ね", "ne"},
    {"の", "no"},    {"は", "ha"},    {"ひ", "hi"},    {"ふ", "hu"},    {"へ", "he"},    {"ほ", "ho"},
    {"ま", "ma"},    {"み", "mi"},    {"む", "mu"},    {"め", "me"},    {"も", "mo"},    {"や", "ya"},
    {"ゆ", "yu"},    {"よ", "yo"},    {"ら", "ra"},    {"り", "ri"},    {"る", "ru"},    {"れ", "re"},
    {"ろ", "ro"},    {"わ", "wa"},    {"を", "wo"},    {"ん", "nn"},    {"ぁ", "xa"},    {"ぃ", "xi"},
    {"ぅ", "xu"},    {"ぇ", "xe"},    {"ぉ", "xo"},    {"ゃ", "xya"},   {"ゅ", "xyu"},   {"ょ", "xyo"},
    {"っ", "xtu"},   {"ゔぁ", "va"},  {"ゔぃ", "vi"},  {"ゔ", "vu"},    {"ゔぇ", "ve"},  {"ゔぉ", "vo"},
    {"が", "ga"},    {"ぎ", "gi"},    {"ぐ", "gu"},    {"げ", "ge"},    {"ご", "go"},    {"ざ", "za"},
    {"じ", "zi"},    {"ず", "zu"},    {"ぜ", "ze"},    {"ぞ", "zo"},    {"だ", "da"},    {"ぢ", "di"},
    {"づ", "du"},    {"で", "de"},    {"ど", "do"},    {"ば", "ba"},    {"び", "bi"},    {"ぶ", "bu"},
    {"べ", "be"},    {"ぼ", "bo"},    {"ぱ", "pa"},    {"ぴ", "pi"},    {"ぷ", "pu"},    {"ぺ", "pe"},
    {"ぽ", "po"},    {"ゔゅ", "vyu"}, {"ゔょ", "vyo"}, {"うぃ", "whi"}, {"うぇ", "whe"}, {"うぉ", "who"},
    {"きゃ", "kya"}, {"きゅ", "kyu"}, {"きょ", "kyo"}, {"ぎゃ", "gya"}, {"ぎゅ", "gyu"}, {"ぎょ", "gyo"},
    {"しゃ", "sya"}, {"しゅ", "syu"}, {"しょ", "syo"}, {"じゃ", "zya"}, {"じゅ", "zyu"}, {"じょ", "zyo"},
    {"ちゃ", "tya"}, {"ちゅ", "tyu"}, {"ちょ", "tyo"}, {"ぢゃ", "dya"}, {"ぢゅ", "dyu"}, {"ぢょ", "dyo"},
    {"とぅ", "twu"}, {"てぃ", "thi"}, {"てゅ", "thu"}, {"てぇ", "the"}, {"てょ", "tho"}, {"どぅ", "dwu"},
    {"でぃ", "dhi"}, {"でゅ", "dhu"}, {"でぇ", "dhe"}, {"にゃ", "nya"}, {"にゅ", "nyu"}, {"にょ", "nyo"},
    {"ひゃ", "hya"}, {"ひゅ", "hyu"}, {"ひょ", "hyo"}, {"ふぁ", "fa"},  {"ふぃ", "fi"},  {"ふぇ", "fe"},
    {"ふぉ", "fo"},  {"びゃ", "bya"}, {"びゅ", "byu"}, {"びょ", "byo"}, {"ぴゃ", "pya"}, {"ぴゅ", "pyu"},
    {"ぴょ", "pyo"}, {"みゃ", "mya"}, {"みゅ", "myu"}, {"みょ", "myo"}, {"りゃ", "rya"}, {"りゅ", "ryu"},
    {"りょ", "ryo"},
};

std::vector<StoredMacroSource> kanaSource() {
    std::vector<StoredMacroSource> source;
    source.reserve(std::size(kKana));
    for (const auto& [key, romaji] : kKana) source.push_back({std::string(key), letters(romaji)});
    return source;
}

// The key text and the codes are written separately and nothing compares them, so a change to one
// needs the same change in the other.
std::vector<StoredMacroSource> operatorSource() {
    return {
        {"+=", {SS::plus, CS::equal_sign}},           {"-=", {CS::hyphen, CS::equal_sign}},
        {"*=", {SS::asterisk, CS::equal_sign}},       {"/=", {CS::slash, CS::equal_sign}},
        {"%=", {SS::percent, CS::equal_sign}},        {"==", {CS::equal_sign, CS::equal_sign}},
        {"!=", {SS::exclamation, CS::equal_sign}},    {">=", {SS::greater_than, CS::equal_sign}},
        {"<=", {SS::less_than, CS::equal_sign}},      {"&&", {SS::ampersand, SS::ampersand}},
        {"||", {SS::vertical_bar, SS::vertical_bar}}, {"->", {CS::hyphen, SS::greater_than}},
        {"<-", {SS::less_than, CS::hyphen}},
    };
}

// Each types the pair and then steps left, leaving the cursor between the two.
std::vector<StoredMacroSource> bracketSource() {
    return {
        {"[]", {CS::open_square_bracket, CS::close_square_bracket, AK::left_arrow}},
        {"{}", {SS::open_curly_bracket, SS::close_curly_bracket, AK::left_arrow}},
        {"()", {SS::open_parenthesis, SS::close_parenthesis, AK::left_arrow}},
        {"''", {CS::single_quotation, CS::single_quotation, AK::left_arrow}},
        {"\"\"", {SS::double_quotation, SS::double_quotation, AK::left_arrow}},
    };
}

} // namespace

const StoredMacroTable& storedKanaMacros() {
    static const StoredMacroTable table = makeStoredMacros(kanaSource());
    return table;
}

const StoredMacroTable& storedOperatorMacros() {
    static const StoredMacroTable table = makeStoredMacros(operatorSource());
    return table;
}

const StoredMacroTable& storedBracketMacros() {
    static const StoredMacroTable table = makeStoredMacros(bracketSource());
    return table;
}

// Calls name() on `existing`, which must therefore not be null. The result refers to the caller's
// own pointer and lasts no longer than that does.
const std::shared_ptr<Macro>& resolveMacroConflict(const std::shared_ptr<Macro>& existing,
                                                   const std::shared_ptr<Macro>& /*incoming*/) {
    printDiagnostic("Conflict for key '" + existing->name() + "'. Keeping existing value.");
    return existing;
}

StoredMacroTable mergeStoredMacros(std::span<const StoredMacroTable* const> tables) {
    StoredMacroTable merged;
    for (const StoredMacroTable* table : tables) {
        for (const auto& macro : table->macros()) {
            // Entries are keyed again by the macro's own dictionary key, so each macro in the
            // tables must have one; makeStoredMacros sets it to the library key.
            const std::string& key = *macro->dictionary_key();
            // Looking first lets the conflict reach the log; the merge keeps the earlier macro
            // simply by skipping the insert.
            if (auto existing = merged.find(key)) {
                resolveMacroConflict(existing, macro);
                continue;
            }
            merged.insert(key, macro);
        }
    }
    return merged;
}

const StoredMacroTable& storedMacros() {
    // Calling the three accessors here builds any table not yet built, so callers need no set
    // order of calls.
    static const StoredMacroTable merged = [] {
        const std::array<const StoredMacroTable*, 3> tables{&storedKanaMacros(), &storedOperatorMacros(),
                                                            &storedBracketMacros()};
        return mergeStoredMacros(tables);
    }();
    return merged;
}

std::shared_ptr<Macro> storedMacro(std::string_view identifier) {
    const StoredMacroTable& table = storedMacros();
    // Precomposed and ASCII keys end here, without decoding the text.
    if (auto found = table.find(identifier)) return found;
    // Only a text holding a combining sound mark can differ from its composed form.
    if (identifier.find("\xE3\x82\x99") == std::string_view::npos &&
        identifier.find("\xE3\x82\x9A") == std::string_view::npos)
        return nullptr;
    // For example, か followed by U+3099 misses above, is composed to が and is found here.
    return table.find(composeKanaMarks(identifier));
}

namespace {

constexpr char32_t kVoicedMark = 0x3099;
constexpr char32_t kSemiVoicedMark = 0x309A;

// The precomposed letter of a hiragana and a combining mark; none when they do not compose.
std::optional<char32_t> composeKana(char32_t base, char32_t mark) {
    // Within these ranges a base and its voiced letter are neighbours, so parity tells them apart:
    // か U+304B is odd and gives が U+304C, while が itself is even and takes no second mark.
    if (mark == kVoicedMark) {
        // か … ぢ: the voiced letter follows its base (っ at U+3063 has none, つ resumes at U+3064).
        if ((base >= 0x304B && base <= 0x3061 && base % 2 == 1) || (base >= 0x3064 && base <= 0x3068 && base % 2 == 0))
            return base + 1;
        // This row runs in threes, plain, voiced, semi-voiced: は U+306F, ば U+3070, ぱ U+3071. Only
        // offsets divisible by three are plain letters.
        if (base >= 0x306F && base <= 0x307B && (base - 0x306F) % 3 == 0) return base + 1; // は行
        if (base == 0x3046) return 0x3094;                                                 // う → ゔ
        if (base == 0x309D) return 0x309E;                                                 // ゝ → ゞ
    } else if (mark == kSemiVoicedMark) {
        if (base >= 0x306F && base <= 0x307B && (base - 0x306F) % 3 == 0) return base + 2; // は行
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at `i`; none for a malformed one.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t& i) {
    // Plain char may be signed; without the cast a lead byte such as 0xE3 could compare below 0x80
    // and pass for ASCII.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // Length 0 means a stray continuation byte or an impossible lead. The second test keeps the
    // loop below from reading past the end of a truncated sequence.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead's payload bits: for three bytes 0x7F >> 3 is 0x0F, so E3 81 8B
    // starts at 3, then becomes 0xC1 and finally 0x304B.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Moves on only after a complete sequence; on failure `i` still points at the lead byte.
    i += length;
    return code;
}

} // namespace

std::string composeKanaMarks(std::string_view text) {
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        auto code = decodeAt(text, i);
        if (!code) return std::string(text); // not valid UTF-8: nothing to compose
        // A mark at the very start has no base and is kept as a character of its own.
        if (!codes.empty()) {
            if (auto composed = composeKana(codes.back(), *code)) {
                // The composed letter replaces its base, so the next character is tested against
                // it; a second mark finds no match and is kept.
                codes.back() = *composed;
                continue;
            }
        }
        codes.push_back(*code);
    }
    std::string out;
    // Composing only shortens the text, two three-byte characters becoming one, so the input's
    // size is enough.
    out.reserve(text.size());
    for (char32_t code : codes) appendUtf8(out, code);
    return out;
}

} // namespace kq
