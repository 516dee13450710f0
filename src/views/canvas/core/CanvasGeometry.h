#pragma once

// Where the drawn keyboard puts things: the device plates of the strip, the blocks on a plate,
// the key cells and the arrow cluster of a block, and the add strips of a block. Every length is
// a fraction of the key size B over a key pitch of 190 units, in points. B and key widths read
// from a configuration are clamped here for drawing only; nothing is written back.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "model/Geometry.h"
#include "model/document/Devices.h"
#include "model/document/KeyShape.h"
#include "model/document/Rows.h"
#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

class DeviceRows;
class Keymap;

// The lengths of the canvas at one key size.
class CanvasScale {
public:
    explicit CanvasScale(double keySize) : b_(KeyMetrics::clampedKeySize(keySize)) {}

    double keySize() const { return b_; }
    // The frame between a plate's edge and its keys, and the gap between two blocks: 21·B/190.
    double margin() const { return 21.0 * b_ / key_design::kUnit; }
    // One row band: 185·B/190.
    double rowHeight() const { return key_design::kCellHeight * b_ / key_design::kUnit; }
    // The plate's corner radius: 46.5·B/190.
    double plateCornerRadius() const { return 46.5 * b_ / key_design::kUnit; }
    // The gear and minus buttons of a plate: B/2 square.
    Size plateButtonSize() const { return {b_ / 2, b_ / 2}; }
    // The plus button of an empty slot: B square.
    Size plusButtonSize() const { return {b_, b_}; }
    // An add strip: one gap wide, one row high.
    Size addStripSize() const { return {margin(), rowHeight()}; }

private:
    double b_;
};

// The three blocks of a device, in drawing order.
enum class Block { main, sub, tenkey };
inline constexpr std::array<Block, 3> kAllBlocks{Block::main, Block::sub, Block::tenkey};

struct BlockFlags {
    bool main = false;
    bool sub = false;
    bool tenkey = false;

    bool isOn(Block block) const { return block == Block::main ? main : block == Block::sub ? sub : tenkey; }
    static BlockFlags of(const DeviceRows& device);
};

// The switched-on blocks in drawing order, and how many gaps lie between them.
std::vector<Block> enabledBlocks(BlockFlags flags);
int blockGapCount(BlockFlags flags);

// One key cell of a block, in the block's coordinates.
struct CellPlace {
    std::shared_ptr<KeyboardKey> key;
    RowIndex row = RowIndex::row1;
    int position = 0; // in the row's order; -1 for the keys of the arrow cluster
    bool isArrowKey = false;
    Rect cell;   // the key's pitch
    Rect keytop; // the drawn face inside it
};

// The key cells of one block. Row k (0 for row1) begins k row bands below the top whatever the
// rows above hold; an empty row draws nothing, not even the arrow cluster it is meant to carry.
struct RowsLayout {
    std::vector<CellPlace> cells;     // row by row, in row order; the arrow keys after their row
    std::optional<Rect> arrowCluster; // the cluster's frame, while drawn
    Size size;                        // the widest and lowest reach of the drawn rows
};
RowsLayout rowsLayout(const Rows& rows, double keySize);

// Where an add strip sits and what clicking it does.
struct AddStrip {
    enum class Kind {
        beforeKey, // in front of the key at `position`: inserts there
        end,       // after the row's last key: appends
        emptyRow,  // on an empty row that has a row in use below it: appends the row's first key
    };
    Kind kind = Kind::end;
    RowIndex row = RowIndex::row1;
    int position = 0; // beforeKey: the index the new key takes; otherwise the row's key count
    Rect rect;        // in the block's coordinates, centred on the boundary between two cells
};
// The strips of one block, row by row. A block whose rows are all empty has none.
std::vector<AddStrip> addStrips(const Rows& rows, double keySize);

// One switched-on block on a plate.
struct BlockPlace {
    Block block;
    Rect frame;      // the block's rows, in plate coordinates
    RowsLayout rows; // in the block's own coordinates
};

// A device plate: its size from DeviceRows::layoutSize, the blocks strip centred on it (one
// margin between neighbouring blocks), and the two corner buttons, centred on its top corners.
struct PlateLayout {
    Size size;
    double cornerRadius = 0.0;
    std::vector<BlockPlace> blocks;
    int gapCount = 0;
    Rect minusButton; // centred on the top-left corner
    Rect gearButton;  // centred on the top-right corner
};
PlateLayout plateLayout(const DeviceRows& device, double keySize);

// The strip of the three device slots (other, main, mouse). A slot holds a plate, a plus button
// or nothing (no space at all); a shown slot is inset by `inset` on every edge, and the slots are
// centred vertically on the tallest.
struct SlotPlace {
    Devices device;
    Rect frame; // the content (plate or plus button), in strip coordinates
};
struct StripLayout {
    std::vector<SlotPlace> places; // only the shown ones, left to right
    Size size;
};
// Neighbouring slots are at least `minGap` apart (and two insets apart in any case).
//
// Where the strip in one line is wider than `rowWidth`, the slots marked `below` (the deviceEdit
// tab's plus buttons) go on a line of their own under the others, the first at its left end and
// the last at its right end, so the plates take the row's width and the buttons the height below
// them, which that tab leaves free.
StripLayout stripLayout(const std::array<std::optional<Size>, 3>& contents, double inset, double minGap = 0.0,
                        const std::array<bool, 3>& below = {}, double rowWidth = 0.0);
// The least gap between two neighbouring slots of the drawn keyboard: the corner buttons centred
// on the plates' facing corners (the gear of the left one, the minus of the right one) stand half
// a key apart, as clearly apart as two keys.
double slotGap(double keySize);

// The inset of a shown slot of the strip on every edge.
inline constexpr double kStripSlotInset = 8.0;

// The drawn keyboard's strip of a keymap's devices in use (slots inset by `inset`), with room
// around it for the corner buttons of the outer plates: what the keyboard needs to show whole.
// Nothing in use takes no space.
Size keyboardStripSize(const Keymap& keymap, double keySize, double inset);
// The same with the deviceEdit tab's plus buttons in the slots of devices not in use, when
// `addButtons` is set, on a line below the plates where one line is wider than `rowWidth` (0: any
// width).
Size drawnStripSize(const Keymap& keymap, double keySize, double inset, bool addButtons, double rowWidth = 0.0);

// The smallest key size the drawn keyboard shrinks to for a narrow pane: its legends (50/190 of
// it) stay about 10 points, legible; below that the pane scrolls instead.
inline constexpr double kSmallestLegibleKeySize = 38.0;
// The key size the drawn keyboard is shown at in a pane of `room`: `keySize` where the strip fits
// it, else the largest size down to `smallest` at which `extent` (the strip at a key size) fits,
// in steps of a quarter point; `smallest` where none does. A key size below `smallest` is kept.
double fittingKeySize(double keySize, double smallest, Size room, const std::function<Size(double)>& extent);
// The room on every side of the strip.
double stripRoom(double keySize);

// The drawn keyboard in its row. The strip's centre is kept in the row's coordinates: in the
// middle of a row wide enough for it, but clear of the `sideRoom` a view takes on the row's left
// in some tabs (the combo list) where the row holds both; else with its left edge just clear of
// that room (the rest then scrolled), so that a tab with the side view shows the first keys beside
// it. A tab without the side view shows such a strip from the row's left edge (keptStripCentre).
int naturalStripCentre(int rowWidth, int stripWidth, int sideRoom = 0);
// The centre a strip keeps when its width or a row it does not fit changes (devices come or go,
// the key size changes, the window narrows): moved only as far as needed to stay within the row,
// or, if it is wider, to leave no blank in the row.
int keptStripCentre(int centre, int rowWidth, int stripWidth);
// How the strip is shown in a viewport `viewportWidth` wide when its left edge should be at
// `stripLeft` (viewport coordinates, may be negative or beyond the right edge): the scrolled
// content is `width` wide, holds the strip at `pad` and is scrolled to `scroll`; every part of
// the strip can be scrolled into sight.
struct StripScroll {
    int pad = 0;
    int width = 0;
    int scroll = 0;
    friend bool operator==(const StripScroll&, const StripScroll&) = default;
};
StripScroll stripScroll(int stripLeft, int stripWidth, int viewportWidth);

// A slot's index in the strip (other 0, main 1, mouse 2).
constexpr int slotIndex(Devices device) { return device == Devices::other ? 0 : device == Devices::main ? 1 : 2; }

} // namespace kq
