#pragma once

// The target matrix of a key: ten condition slots (ToDetailForEachCondition), each a row of nine
// layers (ToDetailForEachLayer), each layer one ToDetail. Built eagerly and in full; written
// sparsely.

#include <array>
#include <memory>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/actions/ToDetail.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ToDetailForEachLayer : public ModelObject {
public:
    using Pointer = std::shared_ptr<ToDetail>;
    using Targets = std::array<Pointer, kLayerCount>;

    // Stores the nine targets as layer0 … layer8, in order.
    explicit ToDetailForEachLayer(Targets targets);
    // Nine new default targets.
    static std::shared_ptr<ToDetailForEachLayer> makeDefault();

    const Pointer& layer(Layer layer) const { return this->*kLayers[static_cast<std::size_t>(layer)]; }
    void setLayer(Layer layer, Pointer target);

    // Some layer's target has its tap or hold half customized; stops at the first one.
    bool isCustomized() const;

    // An object holding every layer whose target differs from a new one and writes a non-empty
    // object in `form`; a row without such a target is {}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes. Whatever
    // toJson writes must be reached here too, or a cached coding would miss a change.
    std::uint64_t lastWriteInTree() const;
    // "layer0" … "layer8" are optional (absent or null gives a new default target); other members
    // are ignored.
    static std::shared_ptr<ToDetailForEachLayer> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(Pointer, layer0, setLayer0);
    KQ_PROPERTY(Pointer, layer1, setLayer1);
    KQ_PROPERTY(Pointer, layer2, setLayer2);
    KQ_PROPERTY(Pointer, layer3, setLayer3);
    KQ_PROPERTY(Pointer, layer4, setLayer4);
    KQ_PROPERTY(Pointer, layer5, setLayer5);
    KQ_PROPERTY(Pointer, layer6, setLayer6);
    KQ_PROPERTY(Pointer, layer7, setLayer7);
    KQ_PROPERTY(Pointer, layer8, setLayer8);

public:
    // The field constant of a layer's property.
    static constexpr Field layerField(Layer layer) {
        const Field fields[] = {layer0Field, layer1Field, layer2Field, layer3Field, layer4Field,
                                layer5Field, layer6Field, layer7Field, layer8Field};
        return fields[static_cast<std::size_t>(layer)];
    }

private:
    static Pointer ToDetailForEachLayer::* const kLayers[kLayerCount];
};

class ToDetailForEachCondition : public ModelObject {
public:
    using Pointer = std::shared_ptr<ToDetailForEachLayer>;
    using Slots = std::array<Pointer, kConditionCount>;

    // Stores the ten rows as condition0 … condition9, in order.
    explicit ToDetailForEachCondition(Slots rows);
    // The full default matrix: for each slot in turn nine new targets and their row.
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
    // "condition0" … "condition9" are optional (absent or null gives a new default row); other
    // members are ignored.
    static std::shared_ptr<ToDetailForEachCondition> fromJson(const Json& value,
                                                              const CodingPath& path = {});

    KQ_CONDITION_SLOT_PROPERTIES(Pointer);

private:
    static Pointer ToDetailForEachCondition::* const kConditions[kConditionCount];
};

} // namespace kq
