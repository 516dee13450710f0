/*
 * Applies a picked shape with its width, decides whether a block switch may be used, and finds
 * what to show for the stored key selection. deviceEditChoice compares the selected key by
 * pointer, first with the keys a device draws, then through holdsInAnyBlock with the keys of its
 * three blocks, on or off. Only pickShape writes to the document.
 */
#include "views/canvas/core/DeviceEditRules.h"

#include <algorithm>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Devices.h"
#include "model/document/Selections.h"

namespace kq {

void pickShape(KeyboardKey& key, KeyShape shape) {
    ActionScope scope("Key Shape");
    key.setKeyShape(shape);
    const double width = widthForShape(shape, key.unitSize());
    if (width != key.unitSize()) key.setUnitSize(width);
}

bool isBlockSwitchEnabled(BlockFlags flags, Block block) {
    int othersOn = 0;
    for (Block other : kAllBlocks)
        if (other != block && flags.isOn(other)) ++othersOn;
    // With only main on, main gives false and sub gives true; with all three off, each gives true.
    return !(flags.isOn(block) && othersOn == 0);
}

namespace {

bool holdsInAnyBlock(const DeviceRows& device, const std::shared_ptr<KeyboardKey>& key) {
    for (const auto& rows : {device.mainRows(), device.subRows(), device.tenkeyRows()}) {
        if (!rows) continue;
        const Keymap::Keys keys = rows->orderedRows();
        if (std::ranges::find(keys, key) != keys.end()) return true;
    }
    return false;
}

} // namespace

DeviceEditChoice deviceEditChoice(const Configuration& configuration) {
    DeviceEditChoice choice;
    choice.key = configuration.selections()->keyboardKey();
    if (!choice.key || choice.key == KeyboardKey::placeholder()) return choice;
    const Keymap& keymap = *configuration.keymap();
    for (Devices section : kAllDevices) {
        if (!keymap.validSections()->contains(section)) continue;
        const std::shared_ptr<DeviceRows>& device = keymap.deviceRows(section);
        const Keymap::Keys drawn = device->enabledOrderedRows();
        if (std::ranges::find(drawn, choice.key) != drawn.end()) {
            choice.content = DeviceEditContent::editor;
            choice.device = device;
            return choice;
        }
        // Remembers the first device that holds the key undrawn, but the search goes on: a later
        // device that draws the key replaces it and gives the editor.
        if (!choice.device && holdsInAnyBlock(*device, choice.key)) choice.device = device;
    }
    if (choice.device) choice.content = DeviceEditContent::deviceOnly;
    return choice;
}

} // namespace kq
