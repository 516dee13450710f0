#pragma once

// The rules of the device-edit inspector and the device popover: the key width stepper, the width
// a shape sets, which block switches may be used, and which content the inspector shows.

#include <memory>
#include <string>

#include "model/document/KeyShape.h"
#include "views/canvas/core/CanvasGeometry.h"
#include "views/canvas/core/KeyPopoverRules.h"

namespace kq {

class Configuration;
class DeviceRows;
class KeyboardKey;

// The width label, stepper and shape rule are the key popover's (KeyPopoverRules.h).
// "1 u", "1.25 u", "0.35 u": at most two fraction digits, no trailing zeros.
inline std::string keyWidthLabel(double units) { return unitSizeLabel(units); }

// Sets the key's shape and the width the shape gives, as one undo step. Only for a pick by the
// user: showing a key never writes it.
void pickShape(KeyboardKey& key, KeyShape shape);

// A block switch can be used unless it is the only block on: the last block in use cannot be
// switched off, and a device whose blocks are all off (possible in a file) can get one back.
bool isBlockSwitchEnabled(BlockFlags flags, Block block);

// What the inspector shows for the selected key. Like the other tabs it edits only a key the
// keyboard draws; a selection the keyboard does not draw stays stored and is edited again once
// its block or device is back.
enum class DeviceEditContent {
    hint,       // no key selected, or one the keyboard does not draw and whose device is not in use
    deviceOnly, // the key is in a switched-off block of a device in use: the hint in place of the
                // key editor, and that device's form, so its block can be switched back on there
    editor,     // the key editor, for the device that holds the key
};
struct DeviceEditChoice {
    DeviceEditContent content = DeviceEditContent::hint;
    std::shared_ptr<KeyboardKey> key;   // the stored selection, drawn or not
    std::shared_ptr<DeviceRows> device; // editor and deviceOnly
};
// Looks the device up among the devices in use, in other, main, mouse order.
DeviceEditChoice deviceEditChoice(const Configuration& configuration);

} // namespace kq
