#pragma once

// The places an ExportError names, made from what the rule walkers hold, in the words the editor
// shows: a key's legend and its device's name, a combo's keys, the condition slot's name and the
// layer's.

#include "export/ExportError.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class Combo;
class ConditionDetail;
class FromDetail;
class KeyboardSectionDetail;
class Keymap;

// A key's legend in words (see labelInWords).
std::string keyLegend(const FromDetail& fromDetail);

// A key of the device `section` (its name, or the device's kind where it has none).
ExportPlace keyPlace(const FromDetail& fromDetail, const KeyboardSectionDetail& section,
                     const ConditionDetail& conditionDetail, SpecificCondition condition, Layer layer);

// A combo, named by the legends of those of its keys the keymap holds.
ExportPlace comboPlace(const Combo& combo, const Keymap& keymap, const ConditionDetail& conditionDetail,
                       SpecificCondition condition, Layer layer);

} // namespace kq
