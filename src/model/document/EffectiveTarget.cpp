/*
 * Finds which target a key uses in a slot and layer, and from that whether a combo may type there.
 * effectiveTarget tries the places in order and stops at the first target that takesEffect
 * accepts. comboStands asks it about the combo's keys in turn and judges by the origin it reports,
 * so a change to the search order or the origins changes combos too.
 */
#include "model/document/EffectiveTarget.h"

#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"
#include "model/document/KeyboardKey.h"

#include <optional>
#include <utility>

namespace kq {

bool hasMultiTapSteps(const ToDetail& target) {
    if (!target.isMultiTapHoldEnabled() || !target.multiTapHoldCollection()) return false;
    // A step with only its hold half customised counts just when duration tap/hold is on; with it
    // off, such a step does not make the target type.
    const bool holdStyle = target.isTapHoldEnabled() && target.tapHoldType() == TapHoldType::duration;
    for (const auto& step : target.multiTapHoldCollection()->collection())
        if (step && (step->isCustomized_tap() || (holdStyle && step->isCustomized_hold()))) return true;
    return false;
}

bool takesEffect(const ToDetail& target) {
    return target.isUserCustomJSONEnabled() || target.hasEffect() || hasMultiTapSteps(target);
}

EffectiveTarget effectiveTarget(const KeyboardKey& key, SpecificCondition condition, Layer layer) {
    using O = EffectiveTarget::Origin;
    constexpr SpecificCondition fallback = SpecificCondition::condition0;
    auto at = [&](O origin, SpecificCondition slot, Layer where) -> std::optional<EffectiveTarget> {
        const auto& collection = key.toDetailCollection();
        const auto& row = collection ? collection->condition(slot) : nullptr;
        auto target = row ? std::as_const(*row).layer(where) : nullptr;
        // A target that exists but types nothing is passed over like a missing one, so it does not
        // block the fallbacks.
        if (!target || !takesEffect(*target)) return std::nullopt;
        return EffectiveTarget{origin, slot, where, std::move(target)};
    };
    if (auto found = at(O::own, condition, layer)) return *found;
    // On the base layer, Default's target is already its base target, hence the choice of origin.
    if (condition != fallback)
        if (auto found = at(layer == Layer::layer0 ? O::defaultBase : O::defaultLayer, fallback, layer)) return *found;
    if (layer != Layer::layer0) {
        // In Default itself the slot's base is Default's base, so it is left to the next step,
        // which reports it as defaultBase.
        if (condition != fallback)
            if (auto found = at(O::slotBase, condition, Layer::layer0)) return *found;
        if (auto found = at(O::defaultBase, fallback, Layer::layer0)) return *found;
    }
    return {};
}

bool comboStands(const std::vector<const KeyboardKey*>& keys, SpecificCondition comboSlot, Layer comboLayer,
                 SpecificCondition slot, Layer layer) {
    using O = EffectiveTarget::Origin;
    constexpr SpecificCondition fallback = SpecificCondition::condition0;
    if (comboSlot != slot && comboSlot != fallback) return false;
    if (comboLayer != Layer::layer0 && comboLayer != layer) return false;
    const bool defaultsInAnother = comboSlot == fallback && slot != fallback;
    for (const KeyboardKey* key : keys) {
        // Null keys are skipped, so a list without keys stands wherever the slot and layer tests
        // pass.
        if (!key) continue;
        const EffectiveTarget effective = effectiveTarget(*key, slot, layer);
        // Take Default's base-layer combo, asked about another slot with a layer held. A key's
        // target on that layer, from the slot or from Default, stops it here; the slot's base
        // target stops it at the next test; Default's base target alone lets it stand.
        if (comboLayer == Layer::layer0 && effective.isLayerTarget()) return false;
        if (defaultsInAnother && (effective.origin == O::own || effective.origin == O::slotBase)) return false;
    }
    return true;
}

} // namespace kq
