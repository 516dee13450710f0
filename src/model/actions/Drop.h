#pragma once

// Where a decoded drag payload lands. Each function takes the receiving model object and the
// payload, tries the members that place uses in a fixed order (palette item, then macro, then the
// other key's definition), applies the first present one as one undo step, and returns whether
// the drop was taken. A payload with none of those members changes nothing and returns false, so
// the view can report the drop as refused.

#include "model/actions/DragClass.h"
#include "model/actions/TapHoldType.h"

namespace kq {

class FromDetail;
class MacroCollection;
class ToDetail;
class ToDetail_macro;
class ToDetail_multi;

// A key of the drawn keyboard in the remap tab, given its target for the current condition slot
// and layer: a palette key or a macro goes on the tap half; another key's target is copied.
bool dropOnRemapKey(ToDetail& target, const DragClass& drag);
// The keycap of a tap or hold half, or a combo (its target's tap half): a palette key or a macro.
bool dropOnTargetHalf(ToDetail& target, TapOrHold half, const DragClass& drag);
// The tap or hold keycap of a multi-tap step: a palette key or a macro.
bool dropOnMultiTapStep(ToDetail_multi& step, TapOrHold half, const DragClass& drag);
// A macro step: a target-palette key.
bool dropOnMacroStep(ToDetail_macro& step, const DragClass& drag);
// A key of the drawn keyboard in the device-edit tab, given its source definition: a
// source-palette key, else another key's source definition.
bool dropOnDeviceEditKey(FromDetail& source, const DragClass& drag);
// The keycap that shows a key's source definition: a source-palette key.
bool dropOnSourceKeycap(FromDetail& source, const DragClass& drag);
// A configuration row: a macro, appended as a user copy (MacroCollection::appendDropped).
bool dropOnMacroCollection(MacroCollection& macros, const DragClass& drag);

} // namespace kq
