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
    const Keys& rowKeys(RowIndex row) const { return rows_[indexOf(row)].keys; }
    const std::vector<CustomUUID>& idsInOrder(RowIndex row) const { return rows_[indexOf(row)].ids; }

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
    struct Row {
        Keys keys;
        std::vector<CustomUUID> ids;
    };

    // Observed writes of the two stored sides of a row, each undoable.
    void setRowKeys(RowIndex row, Keys keys);
    void setRowIDs(RowIndex row, std::vector<CustomUUID> ids);
    // Points the keys of a row at this block and clears the link of keys that left it.
    void relink(RowIndex row, const Keys& previous);
    // The four arrow keys in cluster order.
    std::array<Key, 4> arrowCluster() const { return {arrow_left_, arrow_up_, arrow_down_, arrow_right_}; }
    Keys flatten(bool withoutSpacers) const;

    std::array<Row, kRowCount> rows_;

    struct Tag {
        explicit Tag() = default;
    };

public:
    // Empty storage for make() and the decoder.
    explicit Rows(Tag) {}
};

} // namespace kq
