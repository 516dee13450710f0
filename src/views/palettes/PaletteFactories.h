#pragma once

// Which widget the palette panel shows for each palette tab. Every tab starts with a titled
// placeholder (named after the palette it stands for); the owner of a palette swaps in the real
// one by setting its factory, in that owner's own add…() function and file:
//
//   addSourcePalettes   SourcePalettes.cpp          the source tabs but QWERTY
//   addTargetPalettes   TargetPaletteFactories.cpp  the target tabs but QWERTY
//   addDrawnKeyboards   DrawnKeyboardFactories.cpp  the QWERTY tabs of both sides
//   addMacroPalettes    macros/MacroPaletteFactories.cpp   the two macro tabs
//
// e.g. in addTargetPalettes:
//   factories.target(ToTab::mouse) = [](const ViewContext& context, QWidget* parent) -> QWidget* {
//       return new MouseKeysTab_to(context, parent);
//   };
//
// A factory makes a new palette each time the panel puts one in place (after a tab change, or when
// the editor tab moves the palette to another place); the panel deletes it when another palette
// takes its place, so a palette's own state (search text, keyboard size) starts afresh then. The
// panel gives each palette at most 300 points of height: a palette scrolls within that itself.

#include <QString>

#include <array>
#include <functional>

#include "model/document/PaletteTabs.h"
#include "viewstate/ViewContext.h"

class QWidget;

namespace kq {

struct PaletteFactories {
    using Make = std::function<QWidget*(const ViewContext&, QWidget* parent)>;

    std::array<Make, memberCount<FromTab>()> sources;
    std::array<Make, memberCount<ToTab>()> targets;
    std::array<Make, memberCount<MacroTab>()> macros;

    Make& source(FromTab tab) { return sources[static_cast<std::size_t>(tab)]; }
    Make& target(ToTab tab) { return targets[static_cast<std::size_t>(tab)]; }
    Make& macro(MacroTab tab) { return macros[static_cast<std::size_t>(tab)]; }
    const Make& source(FromTab tab) const { return sources[static_cast<std::size_t>(tab)]; }
    const Make& target(ToTab tab) const { return targets[static_cast<std::size_t>(tab)]; }
    const Make& macro(MacroTab tab) const { return macros[static_cast<std::size_t>(tab)]; }

    // The name of the palette that a tab shows ("ModifierKeys_from", "SymbolsTab_to", ...), which
    // is also its placeholder's title and the object name of the palette widget.
    static QString paletteName(FromTab tab);
    static QString paletteName(ToTab tab);
    static QString paletteName(MacroTab tab);

    // A titled placeholder for every tab.
    static PaletteFactories placeholders();
    // The placeholders with every real palette swapped in.
    static PaletteFactories standard();
};

// Each owner's swap (see above).
void addSourcePalettes(PaletteFactories& factories);
void addTargetPalettes(PaletteFactories& factories);
void addDrawnKeyboards(PaletteFactories& factories);
void addMacroPalettes(PaletteFactories& factories);

} // namespace kq
