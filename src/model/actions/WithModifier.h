#pragma once

// The modifier flags sent with one output. `isWithModifier` is the master switch; the model does
// not tie it to the other five.

#include <memory>

#include "coding/Coding.h"
#include "model/ModelObject.h"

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
    bool isAtDefaults() const {
        return !isWithModifier_ && !isWithShift_ && !isWithControl_ && !isWithCommand_ && !isWithOption_ &&
               !isWithFunction_;
    }

    // Both forms: each flag only when true; all false is {}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // Sets the flags it reads through the setters (notified, not recorded: the object is new).
    static std::shared_ptr<WithModifier> fromJson(const Json& value, const CodingPath& path = {});
    // An optional member of `object`: decoded when present, a new default object when missing or
    // null.
    static std::shared_ptr<WithModifier> fromMemberOrNew(const Json& object, std::string_view key,
                                                         const CodingPath& path);
};

} // namespace kq
