#pragma once

// The target matrix of a key: ten condition slots (ToDetailForEachCondition), each a row of nine
// layers (ToDetailForEachLayer), each layer one ToDetail. Default targets share one immutable
// default until a slot's target is handed out to be written; written sparsely.

#include <array>
#include <memory>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/actions/ToDetail.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

// One layer's slot: the field constant, the getters (a writable target of the slot's own, or for
// reading one that may be the shared default) and the setter.
#define KQ_TARGET_LAYER_PROPERTY(n)                                                                                    \
public:                                                                                                                \
    static constexpr ::kq::Field layer##n##Field{"layer" #n};                                                          \
    const Pointer& layer##n() { return layer(Layer::layer##n); }                                                       \
    ConstPointer layer##n() const { return layer(Layer::layer##n); }                                                   \
    void setLayer##n(Pointer value) { setLayer(Layer::layer##n, std::move(value)); }                                   \
                                                                                                                       \
private:                                                                                                               \
    Pointer layer##n##_

class ToDetailForEachLayer : public ModelObject {
public:
    using Pointer = std::shared_ptr<ToDetail>;
    using ConstPointer = std::shared_ptr<const ToDetail>;
    using Targets = std::array<Pointer, kLayerCount>;

    // Stores the nine targets as layer0 … layer8, in order; a null target is a default one.
    explicit ToDetailForEachLayer(Targets targets);
    // Nine default targets (all sharing the one immutable default, see layer()).
    static std::shared_ptr<ToDetailForEachLayer> makeDefault();

    // A slot whose target is at its defaults and was never handed out shares one immutable default
    // target instead of holding a new one (most of a keyboard's 90 targets per key stay so). Read
    // through a const row, such a slot gives that shared default; the writable accessor gives the
    // slot a target of its own first, which it keeps from then on (no notice: what the slot holds
    // reads the same before and after).
    const Pointer& layer(Layer layer);
    ConstPointer layer(Layer layer) const;
    void setLayer(Layer layer, Pointer target);
    // The slot's own target, or null while it shares the default.
    const Pointer& ownLayer(Layer layer) const { return this->*kLayers[static_cast<std::size_t>(layer)]; }

    // Some layer's target has its tap or hold half customized; stops at the first one.
    bool isCustomized() const;

    // An object holding every layer whose target differs from a new one and writes a non-empty
    // object in `form`; a row without such a target is {}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes. Whatever
    // toJson writes must be reached here too, or a cached coding would miss a change.
    std::uint64_t lastWriteInTree() const;
    // "layer0" … "layer8" are optional (absent or null gives a default target); other members
    // are ignored. A target that reads as a default one shares the default.
    static std::shared_ptr<ToDetailForEachLayer> fromJson(const Json& value, const CodingPath& path = {});

    KQ_TARGET_LAYER_PROPERTY(0);
    KQ_TARGET_LAYER_PROPERTY(1);
    KQ_TARGET_LAYER_PROPERTY(2);
    KQ_TARGET_LAYER_PROPERTY(3);
    KQ_TARGET_LAYER_PROPERTY(4);
    KQ_TARGET_LAYER_PROPERTY(5);
    KQ_TARGET_LAYER_PROPERTY(6);
    KQ_TARGET_LAYER_PROPERTY(7);
    KQ_TARGET_LAYER_PROPERTY(8);

public:
    // The field constant of a layer's property.
    static constexpr Field layerField(Layer layer) {
        const Field fields[] = {layer0Field, layer1Field, layer2Field, layer3Field, layer4Field,
                                layer5Field, layer6Field, layer7Field, layer8Field};
        return fields[static_cast<std::size_t>(layer)];
    }

    // The immutable target every default slot shares.
    static const ConstPointer& sharedDefault();

private:
    static Pointer ToDetailForEachLayer::*const kLayers[kLayerCount];
};

#undef KQ_TARGET_LAYER_PROPERTY

class ToDetailForEachCondition : public ModelObject {
public:
    using Pointer = std::shared_ptr<ToDetailForEachLayer>;
    using Slots = std::array<Pointer, kConditionCount>;

    // Stores the ten rows as condition0 … condition9, in order.
    explicit ToDetailForEachCondition(Slots rows);
    // The full default matrix: for each slot in turn a row of nine default targets.
    static std::shared_ptr<ToDetailForEachCondition> makeDefault();

    const Pointer& condition(SpecificCondition condition) const {
        return this->*kConditions[static_cast<std::size_t>(condition)];
    }
    void setCondition(SpecificCondition condition, Pointer row);

    // An object holding every slot whose row writes a non-empty object; all default gives {}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes. Whatever
    // toJson writes must be reached here too, or a cached coding would miss a change.
    std::uint64_t lastWriteInTree() const;
    // "condition0" … "condition9" are optional (absent or null gives a default row); other
    // members are ignored.
    static std::shared_ptr<ToDetailForEachCondition> fromJson(const Json& value, const CodingPath& path = {});

    KQ_CONDITION_SLOT_PROPERTIES(Pointer);

private:
    static Pointer ToDetailForEachCondition::*const kConditions[kConditionCount];
};

} // namespace kq
