#pragma once

// What a click and a long press on a macro cell do to the document, by editor tab.
//
// A click puts the macro on the tap half of what the tab has selected and walks the selection on:
// the remap tab the next key of the keymap (none after the last key: the selection stays), the
// combo tab the next combo by descending key count (a new empty combo after the last). The macro
// and device-edit tabs only tell about the click. A long press (remap and combo, with something
// selected) puts the macro on the hold half and switches tap/hold on, as a long press on a palette
// key does; the selection stays where it is. Each click or long press that changes the document is one undo step.
//
// The shared default macro stands for "no macro": it is never put into a target, so a cell built
// without a macro does nothing at all.

#include "model/document/SelectedTab.h"

namespace kq {

class Configuration;
class Macro;

// Whether a click changed the document.
bool tapMacroKey(Configuration& configuration, const Macro& macro);

// Whether a long press changed the document.
bool longPressMacroKey(Configuration& configuration, const Macro& macro);

// Whether a held press is a long press now: only in the remap tab with a key selected and the
// combo tab with a combo selected. Elsewhere no long-press gesture exists.
bool macroLongPressOffered(const Configuration& configuration);

// Whether a macro may go into a target (every macro but the shared default one).
bool isAssignableMacro(const Macro* macro);

} // namespace kq
