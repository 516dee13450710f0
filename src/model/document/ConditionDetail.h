#pragma once

// The condition slots of a configuration: each slot's name, restriction and switch, and the
// collection of all ten.

#include <memory>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/document/ConditionType.h"
#include "model/document/ConditionSlot.h"

namespace kq {

// The prefix of the placeholder bundle identifier of a slot nobody has set up yet.
inline constexpr std::string_view kPlaceholderBundlePrefix = "com.example.";

class ConditionDetail : public ModelObject {
public:
    // The default slot is "Default", the input source "ja", switched on; every other slot is
    // named after itself, restricted to a placeholder application and switched off.
    explicit ConditionDetail(SpecificCondition condition);
    ConditionDetail(std::string name, ConditionType type, std::string value, bool isEnabled)
        : name_(std::move(name)), type_(type), value_(std::move(value)), isEnabled_(isEnabled) {}

    // {"name", "type", "value", "isEnabled"}: always written, all required.
    Json toJson() const;
    static std::shared_ptr<ConditionDetail> fromJson(const Json& value, const CodingPath& path = {});

    KQ_SHOWN_TEXT_PROPERTY(name, setName);
    KQ_PROPERTY(ConditionType, type, setType);
    KQ_SHOWN_TEXT_PROPERTY(value, setValue);
    KQ_PROPERTY(bool, isEnabled, setIsEnabled) = false;
};

class ConditionDetailCollection : public ModelObject {
public:
    using Pointer = std::shared_ptr<ConditionDetail>;

    // The ten default slots.
    ConditionDetailCollection();

    // The slot of the same number; never empty.
    const Pointer& conditionDetail(SpecificCondition condition) const;
    void setConditionDetail(SpecificCondition condition, Pointer detail);

    // {"condition0": {...}, ..., "condition9": {...}}: always written, all required.
    Json toJson() const;
    static std::shared_ptr<ConditionDetailCollection> fromJson(const Json& value,
                                                               const CodingPath& path = {});

    KQ_CONDITION_SLOT_PROPERTIES(Pointer);

private:
    struct DecodeTag {
        explicit DecodeTag() = default;
    };
    static Pointer ConditionDetailCollection::* const kSlots[kConditionCount];

public:
    explicit ConditionDetailCollection(DecodeTag) {}
};

} // namespace kq
