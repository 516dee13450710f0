#pragma once

// The condition slots of a configuration: each slot's name, restriction and switch, and the
// collection of all ten.

#include <memory>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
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

private:
    friend struct StoredMembers<ConditionDetail>;
    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    explicit ConditionDetail(DecodeTag) {}
};

// A restriction's kind is coded by its raw value, the condition editor's label.
template <>
struct StoredCoding<ConditionType> {
    static Json toJson(ConditionType type) { return kq::toJson(type); }
    static ConditionType fromJson(const Json& value, const CodingPath& path) {
        return conditionTypeFromJson(value, path);
    }
};

// What a slot stores: every member always written and required on reading.
template <>
struct StoredMembers<ConditionDetail> {
    using T = ConditionDetail;
    static constexpr auto list = std::tuple{
        persist::value("name", &T::name_, &T::setName, persist::Required{}, persist::Always{})
            .limited(StoredText::shown),
        persist::value("type", &T::type_, &T::setType, persist::Required{}, persist::Always{}),
        persist::value("value", &T::value_, &T::setValue, persist::Required{}, persist::Always{})
            .limited(StoredText::shown),
        persist::value("isEnabled", &T::isEnabled_, &T::setIsEnabled, persist::Required{}, persist::Always{}),
    };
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
    static std::shared_ptr<ConditionDetailCollection> fromJson(const Json& value, const CodingPath& path = {});

    KQ_CONDITION_SLOT_PROPERTIES(Pointer);

private:
    struct DecodeTag {
        explicit DecodeTag() = default;
    };
    static Pointer ConditionDetailCollection::*const kSlots[kConditionCount];

public:
    explicit ConditionDetailCollection(DecodeTag) {}
};

} // namespace kq
