/*
 * Turns clicks and menu picks on the drawn keyboard into changes of a block's rows or of the
 * keymap's set of devices in use. An AddStrip carries the row, kind and position from the layout
 * to addMenuItems, which offers the items, and to addKey or runAddMenuItem, which carry them out.
 * Each edit opens its ActionScope before its first write, so that all its writes fall under one
 * step name.
 */
#include "views/canvas/core/LayoutEditing.h"

#include <algorithm>
#include <string>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

std::shared_ptr<KeyboardKey> makeAddedKey() {
    // The region does not change the letter's keytop.
    return std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false, KeycodeRegion::ANSI);
}

std::vector<AddMenuItem> addMenuItems(const AddStrip& strip) {
    switch (strip.kind) {
    case AddStrip::Kind::emptyRow: return {};
    case AddStrip::Kind::beforeKey:
        return {AddMenuItem::moveArrowKeys, AddMenuItem::disableArrowKeys, AddMenuItem::addFiveKeys};
    case AddStrip::Kind::end:
        // Row6 is the last row, so there is no next row to offer.
        if (strip.row == RowIndex::row6)
            return {AddMenuItem::moveArrowKeys, AddMenuItem::disableArrowKeys, AddMenuItem::addFiveKeys};
        return {AddMenuItem::moveArrowKeys, AddMenuItem::disableArrowKeys, AddMenuItem::addFiveKeys,
                AddMenuItem::addKeyToNextRow};
    }
    return {};
}

std::string_view menuText(AddMenuItem item) {
    switch (item) {
    case AddMenuItem::moveArrowKeys: return kMoveArrowKeysItem;
    case AddMenuItem::disableArrowKeys: return kDisableArrowKeysItem;
    case AddMenuItem::addFiveKeys: return kAddFiveKeysItem;
    case AddMenuItem::addKeyToNextRow: return kAddKeyToNextRowItem;
    }
    return {};
}

std::size_t keysAdded(AddMenuItem item) {
    switch (item) {
    case AddMenuItem::addFiveKeys: return 5;
    case AddMenuItem::addKeyToNextRow: return 1;
    case AddMenuItem::moveArrowKeys:
    case AddMenuItem::disableArrowKeys: return 0;
    }
    return 0;
}

void addKey(Rows& rows, const AddStrip& strip) {
    ActionScope scope(kAddKeyStep);
    if (strip.kind == AddStrip::Kind::beforeKey) rows.insert(makeAddedKey(), strip.row, strip.position);
    else rows.append(makeAddedKey(), strip.row);
}

void runAddMenuItem(Rows& rows, const AddStrip& strip, AddMenuItem item) {
    ActionScope scope(menuText(item));
    switch (item) {
    // Also switches the cluster on, so that picking a row brings back one that was disabled.
    case AddMenuItem::moveArrowKeys:
        rows.setEnableArrowKeys(true);
        rows.setRowIndex_arrow(strip.row);
        break;
    case AddMenuItem::disableArrowKeys: rows.setEnableArrowKeys(false); break;
    case AddMenuItem::addFiveKeys: {
        Rows::Keys keys = rows.orderedKeys(strip.row);
        Rows::Keys added;
        for (int i = 0; i < 5; ++i) added.push_back(makeAddedKey());
        // Keeps the insertion point within the row: with 4 keys, position 2 stays 2, so the new
        // keys take 2 to 6 and the old key 2 moves to 7, while position 9 would become 4, the
        // row's end.
        const auto at = strip.kind == AddStrip::Kind::beforeKey
                            ? std::clamp<std::ptrdiff_t>(strip.position, 0, static_cast<std::ptrdiff_t>(keys.size()))
                            : static_cast<std::ptrdiff_t>(keys.size());
        keys.insert(keys.begin() + at, added.begin(), added.end());
        // Writes the row back once with all five keys, since the edits above changed only the
        // local list.
        rows.setOrderedKeys(strip.row, std::move(keys));
        break;
    }
    case AddMenuItem::addKeyToNextRow:
        if (strip.row != RowIndex::row6) rows.append(makeAddedKey(), static_cast<RowIndex>(indexOf(strip.row) + 1));
        break;
    }
}

void disableArrowKeys(Rows& rows) {
    ActionScope scope(kArrowClusterMenuItem);
    printDiagnostic("disable arrow keys");
    rows.setEnableArrowKeys(false);
}

bool deleteKey(Rows& rows, const Uuid& keyID, Selections& selections) {
    for (RowIndex row : kAllRowIndexes) {
        Rows::Keys keys = rows.orderedKeys(row);
        const auto found = std::ranges::find_if(keys, [&](const Rows::Key& key) { return key->id() == keyID; });
        if (found == keys.end()) continue;
        // Opened only once the key is found, so an unknown id opens no step. The selection has to
        // be compared before the erase below, which invalidates the iterator.
        ActionScope scope(kDeleteKeyStep);
        // The selection never names a key that is gone; a delete of another key leaves it alone.
        if (selections.keyboardKey() == *found) selections.setKeyboardKey(KeyboardKey::placeholder());
        keys.erase(found);
        rows.setOrderedKeys(row, std::move(keys));
        return true;
    }
    return false;
}

void addDevice(Keymap& keymap, Devices device) {
    ActionScope scope(kAddDeviceStep);
    keymap.validSections()->insert(device);
}

void removeDevice(Keymap& keymap, Devices device) {
    ActionScope scope(kRemoveDeviceStep);
    // Changes only the set of devices in use; the device's rows are not edited here.
    keymap.validSections()->remove(device);
}

} // namespace kq
