#pragma once

// The source-key palettes as data: each palette is a list of titled sections, each section one
// or more rows, each row its keys in order. A key is what its cell shows and what a tap or a drop
// makes a keyboard key's source: output, label (a text, or a symbol image's name) and symbol flag;
// palette keys are always one unit wide and square.
//
// Labels come from the tables themselves, from the catalogue for the region ANSI (whatever region
// the configuration uses), or from the case name with "_" made a blank, as each palette says.
//
// The widgets turn every key into a cell with sourceCellItems() each time they build a palette, so
// two builds never share an item id.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/FromKeycode.h"
#include "model/actions/DragClass.h"
#include "model/document/KeyShape.h"

namespace kq {

class Configuration;
class CustomizeKey_from;

struct SourceKeyEntry {
    FromKeycode output;
    std::string display;
    bool isUsingSFSymbol = false;
    double unitSize = 1.0;
    KeyShape keyShape = KeyShape::square;

    friend bool operator==(const SourceKeyEntry&, const SourceKeyEntry&) = default;
};

// A titled section of a palette's list and its rows (shared with the target palettes through the
// key type).
template <class Key>
struct PaletteSectionOf {
    std::string title;
    std::vector<std::vector<Key>> rows;
};

using SourceSection = PaletteSectionOf<SourceKeyEntry>;
using SourcePaletteTable = std::vector<SourceSection>;

// A key labelled by the catalogue for the region ANSI.
SourceKeyEntry catalogueSourceKey(FromKeycode key);
// A key labelled by its case name with every "_" made a blank, never a symbol.
SourceKeyEntry caseNameSourceKey(FromKeycode key);

// "Modifiers": one row of nine, left key before right, the function key last (as the globe).
SourcePaletteTable modifierSourcePalette();
// "Symbols": one row of thirteen punctuation keys with fixed labels.
SourcePaletteTable symbolSourcePalette();
// "Mouse buttons": rows of 10, 10 and 12 buttons.
SourcePaletteTable mouseSourcePalette();
// The twelve sections of the control-key palette, from "Text Control" to "Others".
SourcePaletteTable controlSourcePalette();

// The two items of one source cell: the item the cell shows and taps, and the payload of its drag,
// which carries a second item equal in everything but its new id.
struct SourceCellItems {
    std::shared_ptr<CustomizeKey_from> shown;
    DragClass drag;
};
SourceCellItems sourceCellItems(const SourceKeyEntry& key);

// The keys the "All" palette offers for a search text, in catalogue order: all of them for an
// empty text; otherwise those whose label for `region` contains the text, ignoring case (a symbol's
// name is searched as text). The cells still show the ANSI labels.
std::vector<FromKeycode> filterSourceKeys(std::span<const FromKeycode> keys, std::string_view searchText,
                                          KeycodeRegion region);

// A tap on a source cell: nothing while no keyboard key is selected or the keyboard does not draw
// the selected one (false; paletteTapRefusal says why). Otherwise prints
// "ontapped", gives the selected key's source the item's output, label and symbol flag, and
// selects the key after it when there is one; all one undo step named kAssignSourceStep.
inline constexpr char kAssignSourceStep[] = "Set Source Key";
bool assignToSelectedKey(Configuration& configuration, const CustomizeKey_from& item);

} // namespace kq
