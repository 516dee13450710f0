#pragma once

// The edits of the drawn keyboard's layout: adding keys through a block's add strips and their
// menus, moving and switching off the arrow cluster, deleting a key, and adding or removing a
// device. Each user action is one undo step named after its menu item or button.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Uuid.h"
#include "model/document/Devices.h"
#include "model/document/Rows.h"
#include "views/canvas/core/CanvasGeometry.h"

namespace kq {

class Keymap;
class Selections;

// Menu and step names.
inline constexpr std::string_view kMoveArrowKeysItem = "Move Builtin Arrow Keys to this row";
inline constexpr std::string_view kDisableArrowKeysItem = "Disable Builtin Arrow Keys";
inline constexpr std::string_view kAddFiveKeysItem = "Add 5 Keys";
inline constexpr std::string_view kAddKeyToNextRowItem = "Add Key to Next Row";
inline constexpr std::string_view kArrowClusterMenuItem = "disable arrow Keys";
inline constexpr std::string_view kDeleteKeyItem = "delete";
inline constexpr std::string_view kAddKeyStep = "Add Key";
inline constexpr std::string_view kAddDeviceStep = "Add Device";
inline constexpr std::string_view kRemoveDeviceStep = "Remove Device";
inline constexpr std::string_view kDeleteKeyStep = "Delete Key";

// A key as the add strips make it: the letter a, one unit, square, not a spacer.
std::shared_ptr<KeyboardKey> makeAddedKey();

// What an add strip's context menu offers.
enum class AddMenuItem { moveArrowKeys, disableArrowKeys, addFiveKeys, addKeyToNextRow };
// Per-key strip: move, disable, add five. End strip: the same and, below row6, "Add Key to Next
// Row". An empty-row strip has no menu.
std::vector<AddMenuItem> addMenuItems(const AddStrip& strip);
std::string_view menuText(AddMenuItem item);
// How many keys the item adds.
std::size_t keysAdded(AddMenuItem item);

// A click on a strip: one new key in front of the strip's key, or at the row's end.
void addKey(Rows& rows, const AddStrip& strip);
// One menu item of a strip.
void runAddMenuItem(Rows& rows, const AddStrip& strip, AddMenuItem item);

// The arrow cluster's own menu: switches it off; its row and its four keys stay.
void disableArrowKeys(Rows& rows);

// Takes the key with `keyID` out of its row in `rows`. When that key is the selected one, the
// key selection is reset first (to the placeholder); another selected key stays selected. A key
// that is no longer in a row of the block changes nothing. Returns whether a key was removed.
bool deleteKey(Rows& rows, const Uuid& keyID, Selections& selections);

// The plus and minus buttons of the device strip.
void addDevice(Keymap& keymap, Devices device);
void removeDevice(Keymap& keymap, Devices device);

} // namespace kq
