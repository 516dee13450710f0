#pragma once

// What a click and a long press on a target-key cell do to the document, by editor tab.
//
// A click fills what the tab has selected and walks the selection on, so repeated clicks fill a
// sequence: the remap tab the selected key's tap half, then the next key of the keymap; the combo
// tab the selected combo's tap half, then the next combo by descending key count (a new empty
// combo after the last); the macro tab the selected step, then the next step (a new "?" step
// after the last). A long press (remap and combo only) fills the hold half, switches tap/hold on
// and leaves the selection where it is.
//
// The selected combo and step are looked up in the document by id before anything is written: a
// selection that the document no longer holds writes nothing. A step is filled only when it is a
// step of the selected macro, and only a macro of the configuration's own (built-in macros are
// shared by every configuration and never edited). Each click or long press is one undo step.

#include "model/document/SelectedTab.h"

namespace kq {

class Configuration;
class CustomizeKey_to;

// Whether a click changed the document.
bool tapTargetKey(Configuration& configuration, const CustomizeKey_to& item);

// Whether a long press changed the document; in the macro and device-edit tabs it never does.
bool longPressTargetKey(Configuration& configuration, const CustomizeKey_to& item);

// A cell offers the long press only in these tabs; elsewhere a press is just a click.
constexpr bool targetKeyLongPressOffered(SelectedTab tab) {
    return tab == SelectedTab::remap || tab == SelectedTab::combo;
}

// Whether a long press would set a hold now: in those tabs, with a key or a combo selected.
bool targetKeyHoldOffered(const Configuration& configuration);

// How far a press may move and still count as a long press (how long it lasts is KeyRepeats').
inline constexpr double kTargetLongPressSlop = 10.0;

} // namespace kq
