/*
 * Builds and codes a fixed set of condition records, one for each SpecificCondition. The
 * collection keeps every record in a member of its own, and kSlots maps a condition's number to
 * that member for construction, access and decoding alike. In JSON each record sits under its
 * condition's raw value, and loading asks for every one of those keys.
 */
#include "model/document/ConditionDetail.h"

namespace kq {

Json toJson(ConditionType type) { return std::string(rawValue(type)); }

ConditionType conditionTypeFromJson(const Json& value, const CodingPath& path) {
    // The cast takes the result as the enumerator's number, so the raw value table has to follow
    // the order of the enumerators.
    return static_cast<ConditionType>(json_read::rawValueCase(value, kConditionTypeRawValues, path, "ConditionType"));
}

ConditionDetail::ConditionDetail(SpecificCondition condition) : name_(displayName(condition)) {
    // Only condition0 starts enabled, as an input source with the value "ja". The others start
    // disabled with a placeholder that ends in their own raw value, so condition3 gets the prefix
    // followed by "condition3" and no two placeholders are equal.
    if (rawValue(condition) == "condition0") {
        type_ = ConditionType::input_source;
        value_ = "ja";
        isEnabled_ = true;
    } else {
        type_ = ConditionType::appllication;
        value_ = std::string(kPlaceholderBundlePrefix) + std::string(rawValue(condition));
        isEnabled_ = false;
    }
}

Json ConditionDetail::toJson() const {
    Json out = Json::object();
    writeStored(out, *this, JsonForm::file);
    return out;
}

std::shared_ptr<ConditionDetail> ConditionDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ConditionDetail");
    auto detail = std::make_shared<ConditionDetail>(DecodeTag{});
    readStored(*detail, value, path);
    return detail;
}

// The enumerator's value is the index, so entry 4 must point to condition4_. The order matters,
// and an entry left out at the end would be a null member pointer.
ConditionDetailCollection::Pointer ConditionDetailCollection::*const
    ConditionDetailCollection::kSlots[kConditionCount] = {
        &ConditionDetailCollection::condition0_, &ConditionDetailCollection::condition1_,
        &ConditionDetailCollection::condition2_, &ConditionDetailCollection::condition3_,
        &ConditionDetailCollection::condition4_, &ConditionDetailCollection::condition5_,
        &ConditionDetailCollection::condition6_, &ConditionDetailCollection::condition7_,
        &ConditionDetailCollection::condition8_, &ConditionDetailCollection::condition9_,
};

ConditionDetailCollection::ConditionDetailCollection() {
    for (SpecificCondition condition : allConditions())
        this->*kSlots[static_cast<std::size_t>(condition)] = std::make_shared<ConditionDetail>(condition);
}

const ConditionDetailCollection::Pointer&
ConditionDetailCollection::conditionDetail(SpecificCondition condition) const {
    return this->*kSlots[static_cast<std::size_t>(condition)];
}

void ConditionDetailCollection::setConditionDetail(SpecificCondition condition, Pointer detail) {
    // Goes through writeField with the condition's own field, whereas the constructor and the
    // decoder assign the slot directly because their object is still new.
    writeField(kSlots[static_cast<std::size_t>(condition)], std::move(detail), conditionField(condition));
}

Json ConditionDetailCollection::toJson() const {
    Json out = Json::object();
    // Each record is dereferenced unchecked, so every slot must hold one by now.
    for (SpecificCondition condition : allConditions())
        out[std::string(rawValue(condition))] = conditionDetail(condition)->toJson();
    return out;
}

std::shared_ptr<ConditionDetailCollection> ConditionDetailCollection::fromJson(const Json& value,
                                                                               const CodingPath& path) {
    json_read::object(value, path, "ConditionDetailCollection");
    auto out = std::make_shared<ConditionDetailCollection>(DecodeTag{});
    for (SpecificCondition condition : allConditions()) {
        // The same key that toJson writes; it also extends the path for errors inside the record.
        const std::string_view key = rawValue(condition);
        (*out).*kSlots[static_cast<std::size_t>(condition)] =
            ConditionDetail::fromJson(json_read::member(value, key, path), path / key);
    }
    return out;
}

} // namespace kq
