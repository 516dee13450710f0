#pragma once

// One step of a multi-tap sequence turned into tap events, hold events and parameters.

#include <optional>

#include "export/TapHoldEvents.h"
#include "keycodes/KeycodeRegion.h"

namespace kq {

class MacroCollection;
class ToDetail;
class ToDetail_multi;

// Without a step number, the single-press form: the tap half's events without condition and a
// placeholder for the hold events. With step number n, each slot from its own half when
// customized and from the other half otherwise: tap events carry the condition on the owner's id
// and n, hold events the halt flag (and the lazy flag of the owner). The parameters are those of
// the owning target, with `comboThreshold` first when given; `context` names the owner's variables.
// Marks nothing.
TapHoldEventTexts multiActionEvents(const ToDetail& owner, const ToDetail_multi& step,
                                    const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                    std::optional<int> stepNumber, std::optional<double> comboThreshold,
                                    const ExportContext& context = ExportContext());

} // namespace kq
