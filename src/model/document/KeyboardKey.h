#pragma once

// One key of a drawn layout: its width and outline, whether it is a gap, what physical key it is
// and what it sends in every condition slot and layer.

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "keycodes/FromKeycode.h"
#include "model/Binding.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyShape.h"
#include "model/document/RowIndex.h"
#include "model/document/ToDetailForEachCondition.h"

namespace kq {

class Rows;

class KeyboardKey : public ModelObject {
public:
    // A new id, the default keytop of `output` for the region, and a full matrix of 90 new
    // default targets.
    KeyboardKey(FromKeycode output, double unitSize, KeyShape keyShape, bool isSpacer, KeycodeRegion keycodeRegion);

    // The shared key that stands for "no key selected": the letter a, one unit, square, built on
    // first use.
    static const std::shared_ptr<KeyboardKey>& placeholder();

    // The target of one condition slot and layer, to write: a slot that shares the default target
    // is given one of its own first (see ToDetailForEachLayer::layer).
    const std::shared_ptr<ToDetail>& toDetail(SpecificCondition condition, Layer layer) {
        return toDetailCollection_->condition(condition)->layer(layer);
    }
    // The same target to read; a slot that shares the default gives the shared default.
    std::shared_ptr<const ToDetail> toDetail(SpecificCondition condition, Layer layer) const {
        return std::as_const(*toDetailCollection_->condition(condition)).layer(layer);
    }
    // Puts another target into one slot (an observed write of the slot's row).
    void setToDetail(SpecificCondition condition, Layer layer, std::shared_ptr<ToDetail> target);
    // An accessor that addresses the slot afresh on every use; it keeps the key alive.
    Binding<std::shared_ptr<ToDetail>> toDetailBinding(SpecificCondition condition, Layer layer);

    // Resets the 90 targets in place, condition-major, as one undo step; they keep their objects
    // and ids. Slots that share the default target are at their defaults already and stay so.
    void resetAllToDetails();

    bool hasID(const Uuid& id) const { return id_ == id; }

    // The block whose row of that number lists this key; kept by the block, never coded.
    std::shared_ptr<Rows> row(RowIndex row) const { return rowOwners_[indexOf(row)].lock(); }
    std::shared_ptr<Rows> row1() const { return row(RowIndex::row1); }
    std::shared_ptr<Rows> row2() const { return row(RowIndex::row2); }
    std::shared_ptr<Rows> row3() const { return row(RowIndex::row3); }
    std::shared_ptr<Rows> row4() const { return row(RowIndex::row4); }
    std::shared_ptr<Rows> row5() const { return row(RowIndex::row5); }
    std::shared_ptr<Rows> row6() const { return row(RowIndex::row6); }

    // {"id", "unitSize" unless 1.0, "keyShape" unless square, "isSpacer" when true, "fromDetail",
    // "toDetailCollection"}. The recording marker is never written.
    Json toJson(JsonForm form = JsonForm::file) const;
    // The latest lastWrite() of this object and of every object its coding includes: both walk the
    // same description (StoredMembers below), so a cached coding misses no change.
    std::uint64_t lastWriteInTree() const;
    // Keeps the id read. "indicator" is ignored: a loaded key is never marked as recording.
    static std::shared_ptr<KeyboardKey> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(Uuid, id, setId);
    KQ_PROPERTY(double, unitSize, setUnitSize) = 1.0;
    KQ_PROPERTY(KeyShape, keyShape, setKeyShape) = KeyShape::square;
    KQ_PROPERTY(bool, isSpacer, setIsSpacer) = false;
    KQ_PROPERTY(std::shared_ptr<FromDetail>, fromDetail, setFromDetail);
    KQ_PROPERTY(std::shared_ptr<ToDetailForEachCondition>, toDetailCollection, setToDetailCollection);
    // Set by the key recorder while it waits for this key.
    KQ_PROPERTY(bool, indicator, setIndicator) = false;

private:
    friend class Rows;
    // The configuration reader builds keys straight from the text it reads, as fromJson does.
    friend class KeyEvents;
    friend struct StoredMembers<KeyboardKey>;
    std::array<std::weak_ptr<Rows>, kRowCount> rowOwners_;

    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    explicit KeyboardKey(DecodeTag) {}
};

// What a key stores, in the coding's order. The id, the source and the targets are always written
// and required; the recording marker is never written.
template <>
struct StoredMembers<KeyboardKey> {
    using T = KeyboardKey;
    static constexpr auto list = std::tuple{
        persist::value("id", &T::id_, &T::setId, persist::Required{}, persist::Always{}),
        persist::value("unitSize", &T::unitSize_, &T::setUnitSize, 1.0),
        persist::enumeration("keyShape", &T::keyShape_, &T::setKeyShape, KeyShape::square),
        persist::value("isSpacer", &T::isSpacer_, &T::setIsSpacer, false),
        persist::object("fromDetail", &T::fromDetail_, &T::setFromDetail, persist::Always{}, persist::Required{}),
        persist::object("toDetailCollection", &T::toDetailCollection_, &T::setToDetailCollection, persist::Always{},
                        persist::Required{}),
    };
    static constexpr auto notStored = std::tuple{
        persist::notStored(&T::indicator_, "the recording marker, up while the recorder records this key: a loaded "
                                           "key is never recording"),
    };
};

} // namespace kq
