/*
 * Turns one half of a multi-tap step into a keycap plan. The face is set up the same way for each
 * half, then exactly one legend is added: the placeholder, the macro, or modifiers with a label.
 * The half's values are picked once at the top, so the rest of the code hardly has to ask which
 * half it is drawing.
 */
#include "model/document/KeyShape.h"
#include "views/sidebar/core/StepKeycapPlan.h"

#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail_multi.h"
#include "model/actions/WithModifier.h"

namespace kq {

// The size grows in proportion to the key: at half of kUnit the tap label is 25 and the hold label
// 60.
double stepLabelSize(TapOrHold half, double keySize) {
    return (half == TapOrHold::tap ? 50.0 : 120.0) * keySize / key_design::kUnit;
}

KeycapPlan stepKeycapPlan(const ToDetail_multi& step, TapOrHold half, const KeyMetrics& metrics, Layer selectedLayer,
                          const MacroCollection& macros, bool indicator) {
    const bool tap = half == TapOrHold::tap;
    const bool customized = tap ? step.isCustomized_tap() : step.isCustomized_hold();
    const bool isMacro = tap ? step.isMacro_tap() : step.isMacro_hold();
    const auto& output = tap ? step.outputAndDisplay_tap() : step.outputAndDisplay_hold();
    const auto& modifiers = tap ? step.withModifier_tap() : step.withModifier_hold();

    KeycapPlan plan;
    plan.shape = KeyShape::square;
    // The width is fixed at one unit; only the base size comes from the caller's metrics.
    plan.metrics = KeyMetrics{1.0, metrics.baseSizeX};
    plan.isSelected = true;
    plan.hilightColor = layerTableColor(selectedLayer);
    plan.showsMarker = true;
    plan.indicator = indicator;

    const double keySize = metrics.baseSizeX;
    // Tested before the macro flag, so a macro still stored on a half that is not customized is
    // not drawn.
    if (!customized) {
        plan.legends.push_back(
            LegendItem::of(LegendPart::label(kDropHere, false, kCaptionFontSize, KeycapColor::white)));
        return plan;
    }
    if (isMacro) {
        const std::string& id = tap ? step.macro_id_tap() : step.macro_id_hold();
        plan.legends.push_back(LegendItem::of(LegendPart::macro(macroLegend(macros, id, Layer::layer0, keySize))));
        return plan;
    }
    // Output and modifiers may each be null: the tint then falls back to layer0, the label to
    // "none", and the modifier block is left out.
    const KeycapColor tint = outputTint(output ? output->layerKey() : Layer::layer0, selectedLayer);
    LegendItem item;
    item.color = tint;
    item.spacing = 8.0;
    const ModifierFlags flags = modifiers ? ModifierFlags::of(*modifiers) : ModifierFlags{};
    if (flags.showsAny()) item.parts.push_back(LegendPart::modifierBlock(flags, keySize, tint));
    item.parts.push_back(LegendPart::label(output ? output->display() : std::string("none"),
                                           output && output->isSFSymbol(), stepLabelSize(half, keySize), tint));
    plan.legends.push_back(std::move(item));
    return plan;
}

} // namespace kq
