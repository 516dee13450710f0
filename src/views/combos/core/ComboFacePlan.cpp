/*
 * Builds the plan of a combo row's front cap as data, which the row's painter then draws. The
 * fields that need no target are filled first, so a combo without one still gets its selection,
 * colour and recording marker. The hold legend is added before the tap legend or the "drop here"
 * text, and the places are worked out last, over the finished list.
 */
#include "model/document/KeyShape.h"
#include "views/combos/core/ComboFacePlan.h"

#include "model/actions/Combo.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "views/keycap/core/KeyCellLegends.h"
#include "views/sidebar/core/StepKeycapPlan.h"

namespace kq {

namespace {

// With no collection, as when a row is painted without a configuration, a red text takes the
// macro's place, so a macro half still gets a legend. Its size at key size 65 is 50 * 65 / 190,
// about 17.1.
MacroLegend macroOf(const MacroCollection* macros, const std::string& id, double keySize) {
    if (macros) return macroLegend(*macros, id, Layer::layer0, keySize);
    return {"Missing Macro", KeycapColor::red, 50.0 * keySize / key_design::kUnit, false};
}

} // namespace

KeycapPlan comboFacePlan(const Combo& combo, Layer selectedLayer, const MacroCollection* macros, bool isSelected) {
    KeycapPlan plan;
    plan.shape = KeyShape::square;
    plan.metrics = KeyMetrics{1.0, kComboKeySize};
    plan.isSelected = isSelected;
    plan.hilightColor = layerTableColor(selectedLayer);
    plan.showsMarker = true;
    plan.indicator = combo.indicator();
    plan.cautionColor = KeycapColor::red;

    const auto& target = combo.toDetail();
    if (!target) {
        // This legend keeps its default role and skips placeKeyCellLegends: there is no hold label
        // it would have to share the cap with.
        plan.legends.push_back(
            LegendItem::of(LegendPart::label(kComboDropHere, false, kCaptionFontSize, KeycapColor::gray)));
        return plan;
    }
    plan.caution = target->error();
    // As on a key cell, the tap label (or "drop here") and the hold label each keep a place of
    // their own: the tap above, the hold below it, never one over the other.
    const auto placed = [&plan] {
        // Has to run after the last legend is pushed, as it works on the list as it stands; both
        // returns below go through it.
        placeKeyCellLegends(plan);
        return plan;
    };

    // Both tests are needed: a hold half that was customised stays off the cap while tap/hold is
    // switched off.
    if (target->isTapHoldEnabled() && target->isCustomized_hold()) {
        const auto& output = target->outputAndDisplay_hold();
        LegendItem hold;
        hold.opacity = 0.5;
        hold.role = LegendRole::hold;
        if (target->isMacro_hold()) {
            hold.parts.push_back(LegendPart::macro(macroOf(macros, target->macro_id_hold(), kComboKeySize)));
        } else {
            // A missing output counts as layer0, so its "none" takes the edited layer's colour.
            hold.color = outputTint(output ? output->layerKey() : Layer::layer0, selectedLayer);
            hold.parts.push_back(LegendPart::label(output ? output->display() : std::string("none"),
                                                   output && output->isSFSymbol(),
                                                   120.0 * kComboKeySize / key_design::kUnit));
        }
        plan.legends.push_back(std::move(hold));
    }

    // An uncustomised tap ends here, with any hold legend already in the plan, so the cap can show
    // "drop here" and a hold label together.
    if (!target->isCustomized_tap()) {
        LegendItem dropHere =
            LegendItem::of(LegendPart::label(kComboDropHere, false, kCaptionFontSize, KeycapColor::gray));
        dropHere.role = LegendRole::middle;
        plan.legends.push_back(std::move(dropHere));
        return placed();
    }
    const auto& output = target->outputAndDisplay_tap();
    LegendItem tap;
    tap.role = LegendRole::middle;
    if (target->isMacro_tap()) {
        tap.parts.push_back(LegendPart::macro(macroOf(macros, target->macro_id_tap(), kComboKeySize)));
    } else {
        const KeycapColor tint = outputTint(output ? output->layerKey() : Layer::layer0, selectedLayer);
        tap.color = tint;
        const auto& modifiers = target->withModifier_tap();
        const ModifierFlags flags = modifiers ? ModifierFlags::of(*modifiers) : ModifierFlags{};
        // The modifier block goes in ahead of the label and only when a flag shows, so a plain key
        // has the label as its single part.
        if (flags.showsAny()) tap.parts.push_back(LegendPart::modifierBlock(flags, kComboKeySize, tint));
        tap.parts.push_back(LegendPart::label(output ? output->display() : std::string("none"),
                                              output && output->isSFSymbol(), 50.0 * kComboKeySize / key_design::kUnit,
                                              tint));
    }
    plan.legends.push_back(std::move(tap));
    return placed();
}

} // namespace kq
