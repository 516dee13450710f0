#pragma once

// The target-key palettes as data: which keys each palette offers, in which sections, rows and
// groups, with which legend. The widgets lay these tables out; every cell gets a new palette item
// (makeTargetKeyItem) each time its palette is built, shared by the cell and its drag payload.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/Layer.h"
#include "keycodes/ToKeycode.h"

namespace kq {

class CustomizeKey_to;

// One cell of a target palette.
struct TargetPaletteEntry {
    ToKeycode output;
    std::string display; // a text, or the name of a symbol image
    bool isSFSymbol = false;
    std::optional<Layer> layerKeyNumber;
    // The legend was asked of the catalogue rather than written out.
    bool fromCatalogue = false;
};

enum class TargetSectionArrangement {
    rows,        // each row a line of touching cells
    speedGroups, // each "row" one group of four (up, left, down, right) set out as an inverted T
};

struct TargetPaletteSection {
    std::string title;
    TargetSectionArrangement arrangement = TargetSectionArrangement::rows;
    std::vector<std::vector<TargetPaletteEntry>> rows;

    std::size_t cellCount() const;
};

using TargetPalette = std::vector<TargetPaletteSection>;

// The palettes of the target tabs "Layer and Modifiers", "Contorols", "Mouse" and "Symbols".
// Built once; the tables never change.
const TargetPalette& layerAndModifierPalette();
const TargetPalette& targetControlPalette();
const TargetPalette& targetMousePalette();
const TargetPalette& symbolsPalette();

std::size_t cellCount(const TargetPalette& palette);

// The entry of a key as the catalogue shows it: its keytop and, for a layer key, its layer.
TargetPaletteEntry catalogueEntry(ToKeycode key);

// The keys of the "All" grid: every target key but not_customized, in catalogue order, narrowed
// to those whose keytop text contains `searchText` (containsIgnoringCase: letter case is ignored,
// accents are not). An empty
// text keeps all; a blank is a character like any other.
std::vector<ToKeycode> filteredTargetKeys(std::string_view searchText);

// A new palette item for an entry: a new id, customized, one unit, square, no help text.
std::shared_ptr<CustomizeKey_to> makeTargetKeyItem(const TargetPaletteEntry& entry);

} // namespace kq
