#pragma once

// The source-key cell: how the cells of every source palette behave on their surface. A tap
// labels the selected keyboard key with the cell's item and selects the next key (nothing while
// no key the keyboard draws is selected, and a tooltip beside the cell says why); a drag carries the cell's payload,
// drawn at the configuration's key size (30…65). Drawing, hover and tooltip are the surface's (PaletteSurface).

class QWidget;

namespace kq {

struct PaletteCell;
class PaletteSurface;
struct ViewContext;

namespace CustomizeKeyView_from {

// Gives the surface the tap and the drag image of source cells.
void attach(PaletteSurface& surface, const ViewContext& context);

// The tap: assignToSelectedKey on the configuration being edited, with the cell's own item (not
// the one inside its payload). False when it labels nothing.
bool assignToSelectedKey(const ViewContext& context, const PaletteCell& cell);

} // namespace CustomizeKeyView_from
} // namespace kq
