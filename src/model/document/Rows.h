#pragma once

// One block of a drawn keyboard: six rows of keys and an arrow cluster of four keys that follows
// one chosen row while it is switched on. Each row is an unordered list of keys plus an order
// list of their ids; the ordered view shows the keys in the order of the ids, and the ordered
// write sets both.

#include <array>
#include <memory>
#include <vector>

#include "model/Binding.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/document/CustomUUID.h"
#include "model/document/KeyboardKey.h"
#include "model/document/RowIndex.h"

namespace kq {

class Rows : public ModelObject {
public:
    using Key = std::shared_ptr<KeyboardKey>;
    using Keys = std::vector<Key>;
    using RowLists = std::array<Keys, kRowCount>;

    // A block whose rows show exactly the given lists, with four new arrow keys (left, up, down,
    // right). A block is made only this way or by the decoder, so that its keys can point back
    // at it.
    static std::shared_ptr<Rows> make(RowLists rows, bool enableArrowKeys, RowIndex rowIndex_arrow);

    // The stored sides of one row: its keys in stored order, and its order list.
    const Keys& rowKeys(RowIndex row) const { return this->*kKeysOf[indexOf(row)]; }
    const std::vector<CustomUUID>& idsInOrder(RowIndex row) const { return this->*kIdsOf[indexOf(row)]; }

    // The ordered view of one row, recomputed on every read.
    Keys orderedKeys(RowIndex row) const;
    // The ordered write: the order list first, then the keys, one notice each ("idsInOrderRowN",
    // then "_rowN"). Keys that leave the row lose their back reference; nothing is deleted.
    void setOrderedKeys(RowIndex row, Keys keys);
    // The field constants of one row's keys ("_rowN") and of its order list ("idsInOrderRowN").
    static Field rowKeysField(RowIndex row);
    static Field idsInOrderField(RowIndex row);
    // An accessor of one row that addresses this block on every use; it keeps the block alive.
    Binding<Keys> orderedRowBinding(RowIndex row);

    void append(Key key, RowIndex row);
    // Puts the key at `position` of the ordered row; a position outside the row goes to the
    // nearer end.
    void insert(Key key, RowIndex row, std::ptrdiff_t position);

    // All rows in order, the arrow cluster right after row rowIndex_arrow while it is on.
    Keys orderedRows() const;
    // The same without spacers; the arrow keys stay whatever their spacer flag.
    Keys orderedRowsWithoutSpacers() const;

    // A row (row2 … row6) holds keys or the arrow cluster.
    bool isRowInUse(RowIndex row) const;
    bool hasNonEmptyRow(RowIndex after) const;
    // The number of the last row in use, 1 when none of rows 2 … 6 is.
    double rowCount() const;
    // Sum of the key widths (spacers included), plus 3 units for the arrow cluster.
    double rowWidthInUnits(RowIndex row) const;
    double maxRowWidthInUnits() const;

    // The 18 members, always: "row1" … "row6" (keys in stored order), "idsInOrderRow1" …
    // "idsInOrderRow6", "enableArrowKeys", "rowIndex_arrow", then the four arrow keys.
    Json toJson(JsonForm form = JsonForm::file) const;
    // All 18 members required; the order lists are kept as read. Keys that their row's order list
    // leaves out stay hidden and are reported in the log.
    static std::shared_ptr<Rows> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(bool, enableArrowKeys, setEnableArrowKeys) = false;
    KQ_PROPERTY(RowIndex, rowIndex_arrow, setRowIndex_arrow) = RowIndex::row6;
    KQ_PROPERTY(Key, arrow_left, setArrow_left);
    KQ_PROPERTY(Key, arrow_up, setArrow_up);
    KQ_PROPERTY(Key, arrow_down, setArrow_down);
    KQ_PROPERTY(Key, arrow_right, setArrow_right);

private:
    friend struct StoredMembers<Rows>;

    // Each row's keys in stored order and its order list, a member each so that each is described
    // as one; reached by row through the tables below.
    Keys row1_, row2_, row3_, row4_, row5_, row6_;
    std::vector<CustomUUID> idsInOrderRow1_, idsInOrderRow2_, idsInOrderRow3_, idsInOrderRow4_, idsInOrderRow5_,
        idsInOrderRow6_;
    static constexpr std::array<Keys Rows::*, kRowCount> kKeysOf{&Rows::row1_, &Rows::row2_, &Rows::row3_,
                                                                 &Rows::row4_, &Rows::row5_, &Rows::row6_};
    static constexpr std::array<std::vector<CustomUUID> Rows::*, kRowCount> kIdsOf{
        &Rows::idsInOrderRow1_, &Rows::idsInOrderRow2_, &Rows::idsInOrderRow3_,
        &Rows::idsInOrderRow4_, &Rows::idsInOrderRow5_, &Rows::idsInOrderRow6_};
    Keys& keysOf(RowIndex row) { return this->*kKeysOf[indexOf(row)]; }
    std::vector<CustomUUID>& idsOf(RowIndex row) { return this->*kIdsOf[indexOf(row)]; }
    // The writes of one row's two sides as the description names them.
    template <RowIndex R>
    void setKeysOf(Keys keys) {
        setRowKeys(R, std::move(keys));
    }
    template <RowIndex R>
    void setIdsOf(std::vector<CustomUUID> ids) {
        setRowIDs(R, std::move(ids));
    }

    // Observed writes of the two stored sides of a row, each undoable.
    void setRowKeys(RowIndex row, Keys keys);
    void setRowIDs(RowIndex row, std::vector<CustomUUID> ids);
    // Points the keys of a row at this block and clears the link of keys that left it.
    void relink(RowIndex row, const Keys& previous);
    // The four arrow keys in cluster order.
    std::array<Key, 4> arrowCluster() const { return {arrow_left_, arrow_up_, arrow_down_, arrow_right_}; }
    Keys flatten(bool withoutSpacers) const;

    struct Tag {
        explicit Tag() = default;
    };

public:
    // Empty storage for make() and the decoder.
    explicit Rows(Tag) {}
};

// What a block stores: every member always written and required on reading. The rows' keys are
// read as keys of their own by the streaming reader and kept apart by the coding cache, which
// both find them here by their type.
template <>
struct StoredMembers<Rows> {
    using T = Rows;
    using R = RowIndex;
    static constexpr auto list = std::tuple{
        persist::requiredList("row1", T::kKeysOf[0], &T::setKeysOf<R::row1>),
        persist::requiredList("row2", T::kKeysOf[1], &T::setKeysOf<R::row2>),
        persist::requiredList("row3", T::kKeysOf[2], &T::setKeysOf<R::row3>),
        persist::requiredList("row4", T::kKeysOf[3], &T::setKeysOf<R::row4>),
        persist::requiredList("row5", T::kKeysOf[4], &T::setKeysOf<R::row5>),
        persist::requiredList("row6", T::kKeysOf[5], &T::setKeysOf<R::row6>),
        persist::requiredList("idsInOrderRow1", T::kIdsOf[0], &T::setIdsOf<R::row1>),
        persist::requiredList("idsInOrderRow2", T::kIdsOf[1], &T::setIdsOf<R::row2>),
        persist::requiredList("idsInOrderRow3", T::kIdsOf[2], &T::setIdsOf<R::row3>),
        persist::requiredList("idsInOrderRow4", T::kIdsOf[3], &T::setIdsOf<R::row4>),
        persist::requiredList("idsInOrderRow5", T::kIdsOf[4], &T::setIdsOf<R::row5>),
        persist::requiredList("idsInOrderRow6", T::kIdsOf[5], &T::setIdsOf<R::row6>),
        persist::value("enableArrowKeys", &T::enableArrowKeys_, &T::setEnableArrowKeys, persist::Required{},
                       persist::Always{}),
        persist::keyedCase("rowIndex_arrow", &T::rowIndex_arrow_, &T::setRowIndex_arrow, persist::Required{},
                           persist::Always{}),
        persist::requiredObject("arrow_left", &T::arrow_left_, &T::setArrow_left),
        persist::requiredObject("arrow_up", &T::arrow_up_, &T::setArrow_up),
        persist::requiredObject("arrow_down", &T::arrow_down_, &T::setArrow_down),
        persist::requiredObject("arrow_right", &T::arrow_right_, &T::setArrow_right),
    };
};

} // namespace kq
