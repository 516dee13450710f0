#pragma once

// What a key does in a condition slot and layer, decided once for the key legends and the rule
// file alike, so that what the editor shows is what the file types.
//
// A slot's rules stand before the Default slot's, and in each slot the layers stand before the base
// layer, so a key held on a layer goes through, in turn: its own target there; for a slot other than
// Default, Default's target on the same layer; then, on a layer, the slot's base target, Default's
// base target, and finally the key itself.

#include <memory>
#include <vector>

#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class KeyboardKey;
class ToDetail;

// Multi-tap is on and has a step to type in the target's style (either half of a step counts with
// duration tap/hold on). Such a target types even when neither of its own halves is set.
bool hasMultiTapSteps(const ToDetail& target);
// Whether the target types anything of its own: a user JSON that is switched on, a half with an
// effect, or multi-tap steps.
bool takesEffect(const ToDetail& target);

struct EffectiveTarget {
    enum class Origin { own, defaultLayer, slotBase, defaultBase, keyItself };
    Origin origin = Origin::keyItself;
    // Where the target stands; meaningless for keyItself.
    SpecificCondition condition = SpecificCondition::condition0;
    Layer layer = Layer::layer0;
    // Null for keyItself.
    std::shared_ptr<const ToDetail> target;

    // The target stands on a layer other than the base layer: on that layer a base-layer key or combo
    // of the slot must stand aside for it.
    bool isLayerTarget() const {
        return (origin == Origin::own || origin == Origin::defaultLayer) && layer != Layer::layer0;
    }
};

EffectiveTarget effectiveTarget(const KeyboardKey& key, SpecificCondition condition, Layer layer);

// Whether a combo of these keys, set in slot `comboSlot` on layer `comboLayer`, types in slot `slot`
// with `layer` held (layer0: none). A slot's combos type only in that slot, Default's in every slot;
// a layer's combos only on that layer. A base-layer combo stands aside on each layer where one of
// its keys has a target of that layer (its own or Default's), so that the layer's key wins there.
// In a slot other than Default, one of Default's combos also stands aside wherever one of its keys
// has a target of the slot's own (on the layer, or the slot's base target under it): what the slot
// sets for a key is never taken by a combo the slot does not show.
bool comboStands(const std::vector<const KeyboardKey*>& keys, SpecificCondition comboSlot, Layer comboLayer,
                 SpecificCondition slot, Layer layer);

} // namespace kq
