#pragma once

// The target-key cell: how the cells of every target palette behave on their surface. A click
// fills what the editor tab has selected and walks on (the next key, combo or macro step); a
// press held 0.5 s fills the hold half in the remap and combo tabs and never also clicks; in the
// other tabs a held press is just a click. A drag carries the cell's own item, drawn one unit wide
// at the configuration's key size (30…65). Drawing, hover and tooltip are the surface's.

#include <memory>

class QWidget;

namespace kq {

struct PaletteCell;
class PaletteSurface;
struct TargetPaletteEntry;
struct ViewContext;

namespace CustomizeKeyView_to {

// A cell for a table entry: a new item, shared by the cell and its payload, its legend in the
// colour of the item's layer.
PaletteCell make(const TargetPaletteEntry& entry);

// Gives the surface the click, the long press and the drag image of target cells; a click or long
// press that fills nothing says why at its cell.
void attach(PaletteSurface& surface, const ViewContext& context);

// The click and the long press on the configuration being edited; whether they changed it.
bool performTap(const ViewContext& context, const PaletteCell& cell);
bool performLongPress(const ViewContext& context, const PaletteCell& cell);
// Tells, at the cell of the gesture running on `surface`, why it filled nothing.
void explainRefusal(const ViewContext& context, PaletteSurface& surface);

} // namespace CustomizeKeyView_to
} // namespace kq
