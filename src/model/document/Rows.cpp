/*
 * Keeps a list of shared keys and a separate list of ids for each row, and builds the shown order
 * by matching the two on demand. Appending and inserting copy that ordered view, change the copy
 * and pass it to setOrderedKeys, which writes the ids and then the keys. The key write also
 * maintains the back links from keys to their block; both writes notify the change hub and, while
 * it records, add an undoable change. Building and decoding fill the storage directly instead,
 * without notices, and then link the keys.
 */
#include "model/document/Rows.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "model/Diagnostics.h"
#include "model/OrderedList.h"
#include "model/actions/KeyMetrics.h"

namespace kq {

namespace {

constexpr std::array<Field, kRowCount> kRowFields{Field{"_row1"}, Field{"_row2"}, Field{"_row3"},
                                                  Field{"_row4"}, Field{"_row5"}, Field{"_row6"}};
constexpr std::array<Field, kRowCount> kIDFields{Field{"idsInOrderRow1"}, Field{"idsInOrderRow2"},
                                                 Field{"idsInOrderRow3"}, Field{"idsInOrderRow4"},
                                                 Field{"idsInOrderRow5"}, Field{"idsInOrderRow6"}};
// The JSON key of each row's keys.
constexpr std::array<std::string_view, kRowCount> kRowKeys{"row1", "row2", "row3", "row4", "row5", "row6"};

// The arrow cluster counts as this many key units in the row that holds it.
constexpr double kArrowClusterUnits = 3.0;

// An arrow key is one unit wide and uses the ANSI region whatever region the block's other keys
// have.
Rows::Key makeArrowKey(FromKeycode::ArrowKeys code, KeyShape shape) {
    return std::make_shared<KeyboardKey>(FromKeycode(code), 1.0, shape, false, KeycodeRegion::ANSI);
}

} // namespace

std::shared_ptr<Rows> Rows::make(RowLists rows, bool enableArrowKeys, RowIndex rowIndex_arrow) {
    // The block must already be owned by a shared pointer here, because relink takes the weak
    // reference it gives the keys from that owner.
    auto block = std::make_shared<Rows>(Tag{});
    for (RowIndex row : kAllRowIndexes) {
        Row& stored = block->rows_[indexOf(row)];
        // The ids are read before the next line moves the key list away.
        stored.ids = idsOf(rows[indexOf(row)]);
        stored.keys = std::move(rows[indexOf(row)]);
        block->relink(row, {});
    }
    block->enableArrowKeys_ = enableArrowKeys;
    block->rowIndex_arrow_ = rowIndex_arrow;
    using Arrow = FromKeycode::ArrowKeys;
    block->arrow_left_ = makeArrowKey(Arrow::left_arrow, KeyShape::arrow_LR);
    block->arrow_up_ = makeArrowKey(Arrow::up_arrow, KeyShape::arrow_Up);
    block->arrow_down_ = makeArrowKey(Arrow::down_arrow, KeyShape::arrow_Down);
    block->arrow_right_ = makeArrowKey(Arrow::right_arrow, KeyShape::arrow_LR);
    return block;
}

// --- rows ---------------------------------------------------------------------------------------

Field Rows::rowKeysField(RowIndex row) { return kRowFields[indexOf(row)]; }
Field Rows::idsInOrderField(RowIndex row) { return kIDFields[indexOf(row)]; }

Rows::Keys Rows::orderedKeys(RowIndex row) const {
    const Row& stored = rows_[indexOf(row)];
    return orderedByIDs(stored.keys, stored.ids);
}

void Rows::setOrderedKeys(RowIndex row, Keys keys) {
    // Observers told of the new ids still see the old keys, since the second write has not
    // happened yet. The ids are also taken before the list is moved.
    setRowIDs(row, idsOf(keys));
    setRowKeys(row, std::move(keys));
}

// The binding holds the block and the row rather than a copy of the keys, so a read after another
// edit returns the new order.
Binding<Rows::Keys> Rows::orderedRowBinding(RowIndex row) {
    auto self = std::static_pointer_cast<Rows>(shared_from_this());
    return {
        [self, row] { return self->orderedKeys(row); },
        [self, row](Keys keys) { self->setOrderedKeys(row, std::move(keys)); },
    };
}

void Rows::append(Key key, RowIndex row) {
    // The edit starts from the ordered view, so a key that the order list leaves out does not
    // survive the write.
    Keys keys = orderedKeys(row);
    keys.push_back(std::move(key));
    setOrderedKeys(row, std::move(keys));
}

void Rows::insert(Key key, RowIndex row, std::ptrdiff_t position) {
    Keys keys = orderedKeys(row);
    // In a row of three keys, position -2 becomes 0 and position 9 becomes 3, which is the end.
    const auto at = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(keys.size()));
    keys.insert(keys.begin() + at, std::move(key));
    setOrderedKeys(row, std::move(keys));
}

void Rows::setRowKeys(RowIndex row, Keys keys) {
    const std::size_t i = indexOf(row);
    // The new list has to be stored before relink runs, because relink reads the current keys from
    // storage and gets only the previous ones as an argument.
    Keys old = std::exchange(rows_[i].keys, std::move(keys));
    relink(row, old);
    ChangeHub& hub = ChangeHub::instance();
    hub.notify(*this, kRowFields[i]);
    // The notice goes out even for an equal list, but an undo change needs a real difference. The
    // lists are compared by key pointer, so editing a key in place does not count here.
    if (hub.recording() && old != rows_[i].keys) {
        recordChange(*this, kRowFields[i],
                     [this, row, old = std::move(old), now = rows_[i].keys](Change::Direction direction) {
                         // Undo and redo go through this same setter, so back links and notices
                         // follow as in a first edit. The captured lists are copied, which lets
                         // one change be replayed any number of times.
                         setRowKeys(row, direction == Change::Direction::undo ? old : now);
                     });
    }
}

void Rows::setRowIDs(RowIndex row, std::vector<CustomUUID> ids) {
    const std::size_t i = indexOf(row);
    std::vector<CustomUUID> old = std::exchange(rows_[i].ids, std::move(ids));
    ChangeHub& hub = ChangeHub::instance();
    hub.notify(*this, kIDFields[i]);
    // The same pattern as for the keys, without relinking, since ids carry no reference to the
    // block.
    if (hub.recording() && old != rows_[i].ids) {
        recordChange(*this, kIDFields[i],
                     [this, row, old = std::move(old), now = rows_[i].ids](Change::Direction direction) {
                         setRowIDs(row, direction == Change::Direction::undo ? old : now);
                     });
    }
}

// A key has one owner slot for each row index, and only slot i is touched here. Moving a key from
// row2 to row3 therefore clears slot 1 in one call and sets slot 2 in another, in either order.
void Rows::relink(RowIndex row, const Keys& previous) {
    const std::size_t i = indexOf(row);
    std::weak_ptr<Rows> self;
    if (auto owner = weak_from_this().lock()) self = std::static_pointer_cast<Rows>(owner);
    const Keys& current = rows_[i].keys;
    for (const Key& key : current) key->rowOwners_[i] = self;
    // A newly filled block passes an empty list, as no key can have left it.
    if (previous.empty()) return;
    std::unordered_set<const KeyboardKey*> kept;
    kept.reserve(current.size());
    for (const Key& key : current) kept.insert(key.get());
    for (const Key& key : previous) {
        if (kept.contains(key.get())) continue;
        // The slot is cleared only while it still names this block. A key already placed in the
        // same row of another block points there, and that link must stay.
        if (key->rowOwners_[i].lock().get() == this) key->rowOwners_[i].reset();
    }
}

// --- flat lists and measures --------------------------------------------------------------------

Rows::Keys Rows::flatten(bool withoutSpacers) const {
    Keys out;
    for (RowIndex row : kAllRowIndexes) {
        // orderedKeys returns a fresh list, so moving pointers out of it leaves the stored row
        // intact.
        for (Key& key : orderedKeys(row))
            if (!withoutSpacers || !key->isSpacer()) out.push_back(std::move(key));
        // The cluster is added even when its row has no keys of its own.
        if (enableArrowKeys_ && rowIndex_arrow_ == row)
            for (const Key& arrow : arrowCluster()) out.push_back(arrow);
    }
    return out;
}

Rows::Keys Rows::orderedRows() const { return flatten(false); }

Rows::Keys Rows::orderedRowsWithoutSpacers() const { return flatten(true); }

bool Rows::isRowInUse(RowIndex row) const {
    return !orderedKeys(row).empty() || (enableArrowKeys_ && rowIndex_arrow_ == row);
}

bool Rows::hasNonEmptyRow(RowIndex after) const {
    // The search starts below the given row, so row6 gives false.
    for (std::size_t i = indexOf(after) + 1; i < kRowCount; ++i)
        if (isRowInUse(static_cast<RowIndex>(i))) return true;
    return false;
}

double Rows::rowCount() const {
    // Runs from index 5 down to 1. If row5 is the last in use, i is 4 and the result is 5; row1 is
    // not tested because the fallback is 1 anyway.
    for (std::size_t i = kRowCount; i-- > 1;)
        if (isRowInUse(static_cast<RowIndex>(i))) return static_cast<double>(i + 1);
    return 1.0;
}

double Rows::rowWidthInUnits(RowIndex row) const {
    double width = 0.0;
    // Widths read from a file are clamped here, where they size the drawing.
    for (const Key& key : orderedKeys(row)) width += KeyMetrics::clampedUnitSize(key->unitSize());
    // Keys that add up to 12 units give 15 in the row that holds the cluster.
    if (enableArrowKeys_ && rowIndex_arrow_ == row) width += kArrowClusterUnits;
    return width;
}

double Rows::maxRowWidthInUnits() const {
    double widest = 0.0;
    for (RowIndex row : kAllRowIndexes) widest = std::max(widest, rowWidthInUnits(row));
    return widest;
}

// --- coding -------------------------------------------------------------------------------------

Json Rows::toJson(JsonForm form) const {
    Json out = Json::object();
    for (RowIndex row : kAllRowIndexes) {
        Json keys = Json::array();
        // Writes the stored list, not the ordered view, so hidden keys are saved as well.
        for (const Key& key : rows_[indexOf(row)].keys) keys.push_back(key->toJson(form));
        out[std::string(kRowKeys[indexOf(row)])] = std::move(keys);
    }
    for (RowIndex row : kAllRowIndexes) {
        Json ids = Json::array();
        for (const CustomUUID& entry : rows_[indexOf(row)].ids) ids.push_back(entry.toJson());
        out[std::string(kIDFields[indexOf(row)])] = std::move(ids);
    }
    out["enableArrowKeys"] = enableArrowKeys_;
    out["rowIndex_arrow"] = kq::toJson(rowIndex_arrow_);
    out["arrow_left"] = arrow_left_->toJson(form);
    out["arrow_up"] = arrow_up_->toJson(form);
    out["arrow_down"] = arrow_down_->toJson(form);
    out["arrow_right"] = arrow_right_->toJson(form);
    return out;
}

std::shared_ptr<Rows> Rows::fromJson(const Json& value, const CodingPath& path) {
    using namespace json_read;
    object(value, path, "Rows");
    auto block = std::make_shared<Rows>(Tag{});
    for (RowIndex row : kAllRowIndexes) {
        const std::string_view name = kRowKeys[indexOf(row)];
        const CodingPath at = path / name;
        const Json& list = array(member(value, name, path), at);
        Keys keys;
        keys.reserve(list.size());
        // The index is added to the path, so it names the exact element being decoded.
        for (std::size_t i = 0; i < list.size(); ++i) keys.push_back(KeyboardKey::fromJson(list[i], at / i));
        block->rows_[indexOf(row)].keys = std::move(keys);
        block->relink(row, {});
    }
    for (RowIndex row : kAllRowIndexes) {
        const std::string_view name = kIDFields[indexOf(row)];
        const CodingPath at = path / name;
        const Json& list = array(member(value, name, path), at);
        std::vector<CustomUUID> ids;
        ids.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) ids.push_back(CustomUUID::fromJson(list[i], at / i));
        // The ids are not checked against the keys, so the lists can disagree after reading; the
        // loop at the end reports keys left out.
        block->rows_[indexOf(row)].ids = std::move(ids);
    }
    block->enableArrowKeys_ = boolMember(value, "enableArrowKeys", path);
    block->rowIndex_arrow_ = rowIndexFromJson(member(value, "rowIndex_arrow", path), path / "rowIndex_arrow");
    block->arrow_left_ = KeyboardKey::fromJson(member(value, "arrow_left", path), path / "arrow_left");
    block->arrow_up_ = KeyboardKey::fromJson(member(value, "arrow_up", path), path / "arrow_up");
    block->arrow_down_ = KeyboardKey::fromJson(member(value, "arrow_down", path), path / "arrow_down");
    block->arrow_right_ = KeyboardKey::fromJson(member(value, "arrow_right", path), path / "arrow_right");

    // A key that its row's order list leaves out is kept but not shown; say so.
    for (RowIndex row : kAllRowIndexes) {
        const Row& stored = block->rows_[indexOf(row)];
        std::unordered_set<const KeyboardKey*> shown;
        // Keys are compared by address rather than id, so two keys with the same id are judged
        // separately.
        for (const Key& key : orderedByIDs(stored.keys, stored.ids)) shown.insert(key.get());
        std::string hidden;
        std::size_t count = 0;
        for (const Key& key : stored.keys) {
            if (shown.contains(key.get())) continue;
            hidden += (count++ ? ", " : "") + key->id().text();
        }
        if (count > 0)
            printDiagnostic("Rows: " + std::to_string(count) + " key(s) of " + std::string(kRowKeys[indexOf(row)]) +
                            (path.text().empty() ? std::string() : " at " + path.text()) +
                            " missing from its order list stay hidden: " + hidden);
    }
    return block;
}

} // namespace kq
