#pragma once

// The macro cell: a grey keytop with the macro's name in white, drawn by a palette surface like
// every other palette key. A click puts the macro on the selected key's or combo's tap half and
// walks on; a held press (0.5 s, moving less than the drag distance) on the hold half; a drag
// carries the macro (DragClass{.macro}). A cell made without a macro shows the default macro's
// name and does nothing at all. See MacroKeyActions.h for what the gestures change.

#include <memory>

#include "views/palettes/PaletteCell.h"

namespace kq {

class Macro;
class PaletteSurface;
struct ViewContext;

namespace MacroKeyView {

// A cell for `macro`; without one it tells about it and stands for the default macro.
PaletteCell make(const std::shared_ptr<Macro>& macro);

// The cell's macro, or null for a cell without one.
std::shared_ptr<Macro> macroOf(const PaletteCell& cell);

// Runs a surface's taps, long presses and drag images as macro cells; a click or long press that
// fills nothing says why at its cell.
void attach(PaletteSurface& surface, const ViewContext& context);

// Whether the click or the long press changed the configuration.
bool performTap(const ViewContext& context, const PaletteCell& cell);
bool performLongPress(const ViewContext& context, const PaletteCell& cell);

} // namespace MacroKeyView
} // namespace kq
