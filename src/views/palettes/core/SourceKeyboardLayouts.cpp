/*
 * Builds the drawn keyboard from which source keys are picked, as a tree of rows and columns for a
 * region and a size. sourceKeyboard creates the result, hands it to a Source builder and stores
 * the finished tree as its root. A built-in keyboard is the main part alone, while a full-size one
 * sets navigation cluster and keypad beside it. sourcePaletteItem later turns one drawn key into a
 * palette item.
 */
#include "views/palettes/core/SourceKeyboardLayouts.h"

#include "views/palettes/core/DrawnKeyboardRows.h"

#include <utility>
#include <vector>

namespace kq {

std::string_view rawValue(BuiltInOrFullSize size) {
    return size == BuiltInOrFullSize::builtIn ? "builtIn" : "fullSize";
}

std::optional<BuiltInOrFullSize> builtInOrFullSizeFromRawValue(std::string_view text) {
    // Searches with rawValue itself, so reading and writing cannot drift apart. The match is
    // exact, including case.
    for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
        if (rawValue(size) == text) return size;
    }
    return std::nullopt;
}

std::string label(BuiltInOrFullSize size) { return capitalizedName(rawValue(size)); }

namespace {

using F = FromKeycode;
using CS = FromKeycode::ControlsAndSymbols;

// Supplies the source-side key codes and legends to the shared row builder. The constructor passes
// on the keyboard's key list and key size, so the keyboard has to exist before its builder.
class Source : public DrawnKeyboardRows<F> {
public:
    explicit Source(SourceKeyboard& keyboard) : DrawnKeyboardRows<F>(keyboard.keys, source_keyboard::kKeySize) {}

    DrawnNode functionRow() {
        // Escape is put in before functionKeys receives the row. The last argument is its width,
        // 1.5 units.
        Row row{lit(CS::escape, "escape", true, 1.5)};
        functionKeys(row);
        return DrawnNode::row(std::move(row));
    }

    Row navigationCluster() {
        // This method hides the base one of the same name, so the call is qualified to reach it.
        return DrawnKeyboardRows<F>::navigationCluster(
            [this] { return lit(CS::delete_forward, "delete.right", true); });
    }

    // Function row, main block, bottom row: the whole of a built-in layout, the main part of a
    // full-size one.
    DrawnNode mainPart(KeycodeRegion region, BuiltInOrFullSize size) {
        auto function = functionRow();
        // The entries are functions, not finished keys: a key is made when mainBlock calls its
        // entry, so the block decides which of the regional variants to create.
        const MainBlockKeys keys{
            .equalSign = [this] { return cat(CS::equal_sign_or_caret); },
            .backslash = [this] { return cat(CS::backslash_or_yen); },
            .quote = [this] { return cat(CS::single_quotation_or_colon); },
            // The JIS keys say what they type there, as the drawn JIS keyboard of a configuration
            // does: the ANSI legends of their key codes are "=" and "'".
            .jisCaret = [this] { return lit(CS::equal_sign_or_caret, "^", false); },
            .jisAt = [this] { return lit(CS::commercial_at_jis, "@", false); },
            .jisColon = [this] { return lit(CS::single_quotation_or_colon, ":", false); },
            .isoLowerRow = StackAlignment::end,
            .jisLowerRow = StackAlignment::start,
        };
        Row block = mainBlock(region, keys);
        // The spacebar's width is handed in by bottomRow, which is also told whether the layout is
        // built in.
        auto bottom = bottomRow(region, size == BuiltInOrFullSize::builtIn,
                                [this](double width) { return lit(CS::spacebar, "␣", false, width); });
        return DrawnNode::column({std::move(function), DrawnNode::column(std::move(block)), std::move(bottom)});
    }
};

} // namespace

SourceKeyboard sourceKeyboard(KeycodeRegion region, BuiltInOrFullSize size) {
    SourceKeyboard keyboard;
    keyboard.keySize = source_keyboard::kKeySize;
    Source source(keyboard);
    // The built-in layout returns early, with no padding around its single block.
    if (size == BuiltInOrFullSize::builtIn) {
        keyboard.root = source.mainPart(region, size);
        return keyboard;
    }
    constexpr double pad = source_keyboard::kBlockPadding;
    // The three blocks are built in separate statements, left to right, and each gets the same
    // padding before they are joined in a row.
    auto main = DrawnNode::padded(pad, source.mainPart(region, size));
    auto navigation = DrawnNode::padded(pad, DrawnNode::column(source.navigationCluster()));
    auto keypad = DrawnNode::padded(pad, DrawnNode::column(source.keypad(region == KeycodeRegion::JIS)));
    keyboard.root = DrawnNode::row({std::move(main), std::move(navigation), std::move(keypad)});
    return keyboard;
}

// Each call makes a new item holding the key's output, label, symbol flag, width and shape, so two
// calls for one key give distinct objects.
std::shared_ptr<CustomizeKey_from> sourcePaletteItem(const DrawnKey<FromKeycode>& key) {
    return std::make_shared<CustomizeKey_from>(key.output, key.display, key.isUsingSFSymbol, key.unitSize,
                                               key.keyShape);
}

} // namespace kq
