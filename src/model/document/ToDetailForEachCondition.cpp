/*
 * Stores and codes a key's targets as ten condition rows of nine layers each. Member-pointer
 * tables turn an enum value into the matching field, so loops and setters share one path. A layer
 * slot may be null, which stands for the shared default target, while a condition slot must hold a
 * row. Writing leaves out what is at its defaults, and reading fills those gaps again, so the
 * sparse form gives back the same matrix. lastWriteInTree goes through the same objects as toJson
 * to date a cached coding.
 */
#include "model/document/ToDetailForEachCondition.h"

#include <algorithm>

namespace kq {

// --- ToDetailForEachLayer ---------------------------------------------------------------------

ToDetailForEachLayer::Pointer ToDetailForEachLayer::*const ToDetailForEachLayer::kLayers[kLayerCount] = {
    &ToDetailForEachLayer::layer0_, &ToDetailForEachLayer::layer1_, &ToDetailForEachLayer::layer2_,
    &ToDetailForEachLayer::layer3_, &ToDetailForEachLayer::layer4_, &ToDetailForEachLayer::layer5_,
    &ToDetailForEachLayer::layer6_, &ToDetailForEachLayer::layer7_, &ToDetailForEachLayer::layer8_,
};

// The position in the array is the layer number: targets[3] goes to kLayers[3], which is layer3_.
// The tables and the enum values must keep the same order.
ToDetailForEachLayer::ToDetailForEachLayer(Targets targets) {
    for (std::size_t i = 0; i < targets.size(); ++i) this->*kLayers[i] = std::move(targets[i]);
}

// Targets{} is nine null pointers, so a default row allocates no ToDetail.
std::shared_ptr<ToDetailForEachLayer> ToDetailForEachLayer::makeDefault() {
    return std::make_shared<ToDetailForEachLayer>(Targets{});
}

// Made on first use and shared by all rows. It is const because a write to it would show up in
// every slot that is still at its default.
const ToDetailForEachLayer::ConstPointer& ToDetailForEachLayer::sharedDefault() {
    static const ConstPointer target = std::make_shared<const ToDetail>();
    return target;
}

// The reference is to the slot itself, so a later setLayer for the same layer changes what it
// refers to. Code that only reads should go through a const row, as a call here allocates a target
// for an empty slot.
const ToDetailForEachLayer::Pointer& ToDetailForEachLayer::layer(Layer layer) {
    Pointer& slot = this->*kLayers[static_cast<std::size_t>(layer)];
    // Whoever asks for the writable target may write it: the slot stops sharing the default.
    if (!slot) slot = std::make_shared<ToDetail>();
    return slot;
}

ToDetailForEachLayer::ConstPointer ToDetailForEachLayer::layer(Layer layer) const {
    const Pointer& slot = ownLayer(layer);
    return slot ? ConstPointer(slot) : sharedDefault();
}

// A null target is allowed and puts the slot back to sharing the default.
void ToDetailForEachLayer::setLayer(Layer layer, Pointer target) {
    writeField(kLayers[static_cast<std::size_t>(layer)], std::move(target), layerField(layer));
}

bool ToDetailForEachLayer::isCustomized() const {
    // An empty slot counts as not customized, so the shared default is not looked at.
    for (auto member : kLayers)
        if (this->*member && (this->*member)->isCustomized()) return true;
    return false;
}

Json ToDetailForEachLayer::toJson(JsonForm form) const {
    Json out = Json::object();
    // A target is written whenever its own coding holds anything, not only when a half is
    // customized: user JSON or multi-tap steps alone are exported and must survive a reload.
    // Targets at their defaults read back the same from an absent member and are skipped.
    for (Layer layer : allLayers()) {
        const Pointer& own = ownLayer(layer);
        // The check for defaults comes first and saves coding the target at all; the check for an
        // empty object below catches a target that differs from a new one but writes nothing in
        // this form.
        if (!own || own->isAtDefaults()) continue;
        const ToDetail& target = *own;
        Json coded = target.toJson(form);
        if (!coded.empty()) out[std::string(rawValue(layer))] = std::move(coded);
    }
    return out;
}

std::uint64_t ToDetailForEachLayer::lastWriteInTree() const {
    std::uint64_t latest = lastWrite();
    // Empty slots add nothing: the default they share is immutable and has no later write to
    // report.
    for (auto member : kLayers)
        if (this->*member) latest = std::max(latest, (this->*member)->lastWriteInTree());
    return latest;
}

std::shared_ptr<ToDetailForEachLayer> ToDetailForEachLayer::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ToDetailForEachLayer");
    Targets targets;
    for (Layer layer : allLayers()) {
        const std::string_view key = rawValue(layer);
        const Json* member = json_read::optionalMember(value, key);
        if (!member) continue;
        auto target = ToDetail::fromJson(*member, path / key);
        // A target that reads as a default one is dropped and its slot left null, so a file that
        // spells out defaults takes no more memory than one that omits them.
        if (!target->isAtDefaults()) targets[static_cast<std::size_t>(layer)] = std::move(target);
    }
    return std::make_shared<ToDetailForEachLayer>(std::move(targets));
}

// --- ToDetailForEachCondition -----------------------------------------------------------------

ToDetailForEachCondition::Pointer ToDetailForEachCondition::*const
    ToDetailForEachCondition::kConditions[kConditionCount] = {
        &ToDetailForEachCondition::condition0_, &ToDetailForEachCondition::condition1_,
        &ToDetailForEachCondition::condition2_, &ToDetailForEachCondition::condition3_,
        &ToDetailForEachCondition::condition4_, &ToDetailForEachCondition::condition5_,
        &ToDetailForEachCondition::condition6_, &ToDetailForEachCondition::condition7_,
        &ToDetailForEachCondition::condition8_, &ToDetailForEachCondition::condition9_,
};

// As with the layers, the position is the slot number: rows[7] becomes condition7_. No row may be
// null, because toJson and lastWriteInTree follow each one unchecked.
ToDetailForEachCondition::ToDetailForEachCondition(Slots rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) this->*kConditions[i] = std::move(rows[i]);
}

std::shared_ptr<ToDetailForEachCondition> ToDetailForEachCondition::makeDefault() {
    Slots rows;
    // Each slot gets a row object of its own, since rows are writable: with one row in all ten
    // slots, an edit under condition0 would appear under the other nine.
    for (auto& row : rows) row = ToDetailForEachLayer::makeDefault();
    return std::make_shared<ToDetailForEachCondition>(std::move(rows));
}

// The row must not be null; unlike a layer's target, there is no shared default to stand in for
// it.
void ToDetailForEachCondition::setCondition(SpecificCondition condition, Pointer row) {
    writeField(kConditions[static_cast<std::size_t>(condition)], std::move(row), conditionField(condition));
}

Json ToDetailForEachCondition::toJson(JsonForm form) const {
    Json out = Json::object();
    for (SpecificCondition slot : allConditions()) {
        Json row = condition(slot)->toJson(form);
        // A row of default targets codes to {} and is left out, so an untouched matrix is written
        // as {}.
        if (!row.empty()) out[std::string(rawValue(slot))] = std::move(row);
    }
    return out;
}

std::uint64_t ToDetailForEachCondition::lastWriteInTree() const {
    std::uint64_t latest = lastWrite();
    for (auto member : kConditions) latest = std::max(latest, (this->*member)->lastWriteInTree());
    return latest;
}

std::shared_ptr<ToDetailForEachCondition> ToDetailForEachCondition::fromJson(const Json& value,
                                                                             const CodingPath& path) {
    json_read::object(value, path, "ToDetailForEachCondition");
    Slots rows;
    for (SpecificCondition slot : allConditions()) {
        const std::string_view key = rawValue(slot);
        const Json* member = json_read::optionalMember(value, key);
        // An absent slot still gets a row, which keeps the rule that no condition slot is null.
        rows[static_cast<std::size_t>(slot)] =
            member ? ToDetailForEachLayer::fromJson(*member, path / key) : ToDetailForEachLayer::makeDefault();
    }
    return std::make_shared<ToDetailForEachCondition>(std::move(rows));
}

} // namespace kq
