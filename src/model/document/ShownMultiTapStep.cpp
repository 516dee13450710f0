/*
 * Finds a multi-tap step among those the current tab shows, together with the step after it. The
 * selections choose the target: the shown key's for the current condition and layer, or the shown
 * combo's. The target must then be one that shows its steps, and the step must be in its
 * collection. If a check fails the result is empty, so callers only need to test the step for
 * null.
 */
#include "model/document/ShownMultiTapStep.h"

#include <algorithm>

#include "model/actions/Combo.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/TapHoldType.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Selections.h"

namespace kq {

ShownMultiTapStep shownMultiTapStep(const Configuration& configuration, const ToDetail_multi* step) {
    if (!step || !configuration.selections()) return {};
    const Selections& selections = *configuration.selections();
    std::shared_ptr<ToDetail> target;
    if (selections.tab() == SelectedTab::remap) {
        if (const auto key = configuration.shownKeyboardKey(); key != KeyboardKey::placeholder())
            target = key->toDetail(selections.condition(), selections.layer());
    } else if (selections.tab() == SelectedTab::combo) {
        if (const auto combo = configuration.shownCombo(); combo != Combo::placeholder()) target = combo->toDetail();
    }
    if (!target || !target->isMultiTapHoldEnabled() || !target->multiTapHoldCollection()) return {};
    // The chord style counts only while tap-hold is on; a leftover chord type with tap-hold off
    // does not hide the steps.
    if (target->isTapHoldEnabled() && target->tapHoldType() == TapHoldType::chord) return {};
    const auto steps = target->multiTapHoldCollection()->collection();
    const auto at = std::ranges::find_if(steps, [step](const auto& shown) { return shown.get() == step; });
    if (at == steps.end()) return {};
    // With steps a, b and c, asking for b gives {b, c} and asking for c gives {c, null}.
    return {*at, std::next(at) == steps.end() ? nullptr : *std::next(at)};
}

} // namespace kq
