/*
 * Assembles the full-size target keyboard from the shared row builder. Target supplies the keys
 * that are particular to this keyboard and nests the rows into a main column; targetKeyboard()
 * sets that column beside the navigation cluster and the keypad, and stores the tree as the
 * keyboard's root.
 */
#include "views/palettes/core/TargetKeyboardLayouts.h"

#include "views/palettes/core/DrawnKeyboardRows.h"

#include <string>
#include <utility>
#include <vector>

namespace kq {

namespace {

using T = ToKeycode;
using CS = ToKeycode::ControlsAndSymbols;

class Target : public DrawnKeyboardRows<T> {
public:
    explicit Target(TargetKeyboard& keyboard) : DrawnKeyboardRows<T>(keyboard.keys, target_keyboard::kKeySize) {}

    DrawnNode functionRow() {
        // The row is filled from left to right: escape at one and a half units, the function keys,
        // then the lock key, whose legend is a symbol name rather than a text.
        Row row{cat(CS::escape, 1.5)};
        functionKeys(row);
        row.push_back(lit(T::MediaControls::lock_key_on_magic_keyboard_without_touch_id, "lock", true));
        return DrawnNode::row(std::move(row));
    }

    Row navigationCluster() {
        // The qualified name is needed, since this method hides the base method of the same name.
        // Only the forward delete key is supplied from here.
        return DrawnKeyboardRows<T>::navigationCluster([this] { return cat(CS::delete_forward); });
    }

    DrawnNode mainColumn(KeycodeRegion region) {
        auto function = functionRow();
        // The entries are callables, so a key is made when its callback is invoked, not when this
        // list is filled. The three JIS entries use shift-symbol codes with fixed legends: there
        // ^, @ and : are outputs of their own.
        const MainBlockKeys keys{
            .equalSign = [this] { return cat(CS::equal_sign); },
            .backslash = [this] { return cat(CS::backslash); },
            .quote = [this] { return cat(CS::single_quotation); },
            .jisCaret = [this] { return lit(T::ShiftSymbols::caret, "^", false); },
            .jisAt = [this] { return lit(T::ShiftSymbols::commercial_at, "@", false); },
            .jisColon = [this] { return lit(T::ShiftSymbols::colon, ":", false); },
            .isoLowerRow = StackAlignment::start,
            .jisLowerRow = StackAlignment::start,
        };
        Row block = mainBlock(region, keys);
        // The bottom row decides the width of the space bar and passes it to the callback.
        auto bottom = bottomRow(region, false, [this](double width) { return cat(CS::spacebar, width); });
        return DrawnNode::column({std::move(function), DrawnNode::column(std::move(block)), std::move(bottom)});
    }
};

} // namespace

TargetKeyboard targetKeyboard(KeycodeRegion region) {
    TargetKeyboard keyboard;
    keyboard.keySize = target_keyboard::kKeySize;
    Target target(keyboard);
    constexpr double pad = target_keyboard::kColumnPadding;
    // The pad is 40·21/190, about 4.42. Each column gets its own, so the pads of two neighbours
    // add up to about 8.84 between their keys.
    auto main = DrawnNode::padded(pad, target.mainColumn(region));
    auto navigation = DrawnNode::padded(pad, DrawnNode::column(target.navigationCluster()));
    // The keypad is told only whether the region is JIS, so ANSI and ISO share one form.
    auto keypad = DrawnNode::padded(pad, DrawnNode::column(target.keypad(region == KeycodeRegion::JIS)));
    keyboard.root = DrawnNode::row({std::move(main), std::move(navigation), std::move(keypad)});
    return keyboard;
}

std::shared_ptr<CustomizeKey_to> targetPaletteItem(const DrawnKey<ToKeycode>& key) {
    return std::make_shared<CustomizeKey_to>(key.output, key.display, key.isUsingSFSymbol, std::nullopt, key.unitSize,
                                             key.keyShape);
}

} // namespace kq
