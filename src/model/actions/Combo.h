#pragma once

// Combos: keys of the drawn keyboard pressed together, with the target that such a press sends
// and the options that decide when a press counts as simultaneous.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/OrderedList.h"
#include "model/Uuid.h"
#include "model/actions/ToDetail.h"
#include "model/document/CustomUUID.h"

#define KQ_ORDER_TYPES(X) X(strict) X(strict_inverse) X(insensitive)

namespace kq {

// The key order a combo asks for when its keys go down or up. JSON form: the raw value string.
enum class OrderType : std::uint8_t { KQ_ORDER_TYPES(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(OrderType, "OrderType", KQ_ORDER_TYPES)

constexpr std::array<OrderType, 3> allOrderTypes() { return allMembers<OrderType>(); }

class ComboArray;

// `array()` (from ListMember) is the combo list that holds the combo. Combos compare by address.
class Combo : public ModelObject, public ListMember<ComboArray> {
public:
    // A new id, no keys, every option off, the threshold 50 ms, and the given target.
    explicit Combo(std::shared_ptr<ToDetail> toDetail) : toDetail_(std::move(toDetail)) {}

    // The shared combo that stands for "no combo selected", built on first use. Only this object
    // counts as the empty selection, not a combo with its id or its values.
    static const std::shared_ptr<Combo>& placeholder();

    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    // The ids of the combo's keys, in the order they were added.
    KQ_PROPERTY(std::vector<CustomUUID>, simultaneouses, setSimultaneouses);
    KQ_PROPERTY(bool, isThresholdEnabled, setIsThresholdEnabled) = false;
    // Milliseconds; counts only while isThresholdEnabled is set.
    KQ_PROPERTY(double, comboThreshold, setComboThreshold) = 50.0;
    KQ_PROPERTY(std::shared_ptr<ToDetail>, toDetail, setToDetail);
    // Raised by the key recorder while it records this combo's target.
    KQ_PROPERTY(bool, indicator, setIndicator) = false;
    KQ_PROPERTY(bool, detect_key_down_uninterruptedly, setDetect_key_down_uninterruptedly) = false;
    KQ_PROPERTY(OrderType, key_down_order, setKey_down_order) = OrderType::insensitive;
    KQ_PROPERTY(OrderType, key_up_order, setKey_up_order) = OrderType::insensitive;
    KQ_PROPERTY(bool, key_up_when_all_keys_up, setKey_up_when_all_keys_up) = false;

public:
    // "id" and "toDetail" always; every other member only when it differs from a new combo's.
    // The recording marker is never written.
    Json toJson(JsonForm form = JsonForm::file) const;
    // Only "toDetail" is required; a missing "id" gives one drawn from `path`, the combo's
    // place in the document, the same at every reading. A loaded combo is never marked as recording.
    static std::shared_ptr<Combo> fromJson(const Json& value, const CodingPath& path = {});

private:
    friend struct StoredMembers<Combo>;
    // The id of a combo that a file gives none, drawn from its place in the document.
    static Uuid idOfPlace(const CodingPath& path);
};

// What a combo stores, in the coding's order: "id" and "toDetail" always, every other member only
// when it differs from a new combo's. The recording marker is never written.
template <>
struct StoredMembers<Combo> {
    using T = Combo;
    static constexpr auto list = std::tuple{
        persist::value("id", &T::id_, &T::setId, persist::Required{}, persist::Always{}).readOrElse(&T::idOfPlace),
        persist::list("simultaneouses", &T::simultaneouses_, &T::setSimultaneouses),
        persist::value("isThresholdEnabled", &T::isThresholdEnabled_, &T::setIsThresholdEnabled, false),
        persist::value("comboThreshold", &T::comboThreshold_, &T::setComboThreshold, 50.0),
        persist::object("toDetail", &T::toDetail_, &T::setToDetail, persist::Always{}, persist::Required{}),
        persist::value("detect_key_down_uninterruptedly", &T::detect_key_down_uninterruptedly_,
                       &T::setDetect_key_down_uninterruptedly, false),
        persist::enumeration("key_down_order", &T::key_down_order_, &T::setKey_down_order, OrderType::insensitive),
        persist::enumeration("key_up_order", &T::key_up_order_, &T::setKey_up_order, OrderType::insensitive),
        persist::value("key_up_when_all_keys_up", &T::key_up_when_all_keys_up_, &T::setKey_up_when_all_keys_up, false),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::indicator_, "the recording marker, up while the recorder records this combo: a "
                                           "loaded combo is never recording"),
    };
};

} // namespace kq
