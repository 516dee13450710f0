#pragma once

// The modifier flags sent with one output. `isWithModifier` is the master switch; the model does
// not tie it to the other five.

#include <memory>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"

namespace kq {

class WithModifier : public ModelObject {
public:
    WithModifier() = default;

    KQ_PROPERTY(bool, isWithModifier, setIsWithModifier) = false;
    KQ_PROPERTY(bool, isWithShift, setIsWithShift) = false;
    KQ_PROPERTY(bool, isWithControl, setIsWithControl) = false;
    KQ_PROPERTY(bool, isWithCommand, setIsWithCommand) = false;
    KQ_PROPERTY(bool, isWithOption, setIsWithOption) = false;
    KQ_PROPERTY(bool, isWithFunction, setIsWithFunction) = false;

public:
    // Takes the six flags of `from` through the setters, in declaration order (six notices, also
    // when `from` is this object).
    void copy(const WithModifier& from);

    // Whether all six flags are off, as in a new object.
    bool isAtDefaults() const;

    // Both forms: each flag only when true; all false is {}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // Sets the flags it reads through the setters (notified, not recorded: the object is new).
    static std::shared_ptr<WithModifier> fromJson(const Json& value, const CodingPath& path = {});

private:
    friend struct StoredMembers<WithModifier>;
};

// What a record of modifier flags stores: each flag where it is on, in declaration order.
template <>
struct StoredMembers<WithModifier> {
    using T = WithModifier;
    // Its decoders write the flags through the setters, so that a decoded record has notified
    // every flag, as a copied one has.
    static constexpr bool decodedThroughSetters = true;
    static constexpr auto list = std::tuple{
        persist::value("isWithModifier", &T::isWithModifier_, &T::setIsWithModifier, false),
        persist::value("isWithShift", &T::isWithShift_, &T::setIsWithShift, false),
        persist::value("isWithControl", &T::isWithControl_, &T::setIsWithControl, false),
        persist::value("isWithCommand", &T::isWithCommand_, &T::setIsWithCommand, false),
        persist::value("isWithOption", &T::isWithOption_, &T::setIsWithOption, false),
        persist::value("isWithFunction", &T::isWithFunction_, &T::setIsWithFunction, false),
    };
};

// Inline, as before: a target's defaults check asks both halves' records.
inline bool WithModifier::isAtDefaults() const { return storedAtDefaults(*this); }

} // namespace kq
