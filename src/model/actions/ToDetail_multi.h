#pragma once

// One step of a multi-tap action: a tap half and a hold half, each an output with modifiers or a
// macro, and each marked when the user has set it.

#include <memory>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/actions/StoredHalf.h"
#include "model/OrderedList.h"
#include "model/Uuid.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/TapHoldType.h"
#include "model/actions/WithModifier.h"

namespace kq {

class CustomizeKey_to;
class Macro;
class MultiTapHoldCollection;
template <class Target>
struct TargetHalf;

// `array()` (from ListMember) is the collection that lists the step.
class ToDetail_multi : public ModelObject, public ListMember<MultiTapHoldCollection> {
    struct Bare {};
    friend struct StoredMembers<ToDetail_multi>;

public:
    // A new step: a new id, both halves not customized, with new default sub-objects and the
    // default macro's identifier.
    ToDetail_multi();
    // For the decoder: no sub-objects yet.
    explicit ToDetail_multi(Bare) {}

    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    KQ_PROPERTY(bool, isCustomized_tap, setIsCustomized_tap) = false;
    KQ_PROPERTY(std::shared_ptr<OutputAndDisplay>, outputAndDisplay_tap, setOutputAndDisplay_tap);
    KQ_PROPERTY(std::shared_ptr<WithModifier>, withModifier_tap, setWithModifier_tap);
    KQ_PROPERTY(bool, isMacro_tap, setIsMacro_tap) = false;
    KQ_PROPERTY(std::string, macro_id_tap, setMacro_id_tap);
    KQ_PROPERTY(bool, isCustomized_hold, setIsCustomized_hold) = false;
    KQ_PROPERTY(std::shared_ptr<OutputAndDisplay>, outputAndDisplay_hold, setOutputAndDisplay_hold);
    KQ_PROPERTY(std::shared_ptr<WithModifier>, withModifier_hold, setWithModifier_hold);
    KQ_PROPERTY(bool, isMacro_hold, setIsMacro_hold) = false;
    KQ_PROPERTY(std::string, macro_id_hold, setMacro_id_hold);

public:
    // Both halves back to a new step's values, each half in the order isCustomized, outputAndDisplay
    // (new object), withModifier (new object), isMacro, macro_id: ten notices, one undo step.
    void reset();
    // Whether the half holds a new step's values: resetting it would change nothing.
    bool isHalfAtDefaults(TapOrHold half) const;

    // Puts a recorded key into a half: marks it customized, switches its macro off (keeping the
    // macro identifier) and copies the values into the half's own sub-objects.
    void applyTap(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier);
    void applyHold(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier);

    // Drops on a half: as the same operations of ToDetail, without the error mark and the tap/hold
    // switch a step does not have. A palette key marks the half customized, switches its macro off
    // and writes output, label, symbol flag and layer; a macro marks it customized and playing the
    // macro's identifier. Modifiers stay.
    void applyTap(const CustomizeKey_to& customizeKey);
    void applyHold(const CustomizeKey_to& customizeKey);
    void applyTap(const Macro& macro);
    void applyHold(const Macro& macro);

    // File form: "id" always; a half's five members only when it is customized, its macro members
    // only when it also plays a macro. Lossless form: "id" always, and every other member that
    // differs from a new step's value.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes: both walk the
    // same description (StoredMembers below), so a cached coding misses no change.
    std::uint64_t lastWriteInTree() const;
    // "id" is required and kept; every other member is optional.
    static std::shared_ptr<ToDetail_multi> fromJson(const Json& value, const CodingPath& path = {});

private:
    // The halves, for what a step does with them as a target does (TargetHalf.h).
    static const TargetHalf<ToDetail_multi> tapHalf_;
    static const TargetHalf<ToDetail_multi> holdHalf_;
};

// What a step stores: "id" always (required on reading), then its two halves.
template <>
struct StoredMembers<ToDetail_multi> {
    using T = ToDetail_multi;
    static constexpr auto list = std::tuple{
        persist::value("id", &T::id_, &T::setId, persist::Required{}, persist::Always{}),
        KQ_STORED_HALF(T, tap),
        KQ_STORED_HALF(T, hold),
    };
};

} // namespace kq
