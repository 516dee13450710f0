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

// The arrow cluster counts as this many key units in the row that holds it.
constexpr double kArrowClusterUnits = 3.0;

Rows::Key makeArrowKey(FromKeycode::ArrowKeys code, KeyShape shape) {
    return std::make_shared<KeyboardKey>(FromKeycode(code), 1.0, shape, false, KeycodeRegion::ANSI);
}

} // namespace

std::shared_ptr<Rows> Rows::make(RowLists rows, bool enableArrowKeys, RowIndex rowIndex_arrow) {
    auto block = std::make_shared<Rows>(Tag{});
    for (RowIndex row : kAllRowIndexes) {
        block->idsOf(row) = kq::idsOf(rows[indexOf(row)]);
        block->keysOf(row) = std::move(rows[indexOf(row)]);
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

Rows::Keys Rows::orderedKeys(RowIndex row) const { return orderedByIDs(rowKeys(row), idsInOrder(row)); }

void Rows::setOrderedKeys(RowIndex row, Keys keys) {
    setRowIDs(row, kq::idsOf(keys));
    setRowKeys(row, std::move(keys));
}

Binding<Rows::Keys> Rows::orderedRowBinding(RowIndex row) {
    auto self = std::static_pointer_cast<Rows>(shared_from_this());
    return {
        [self, row] { return self->orderedKeys(row); },
        [self, row](Keys keys) { self->setOrderedKeys(row, std::move(keys)); },
    };
}

void Rows::append(Key key, RowIndex row) {
    Keys keys = orderedKeys(row);
    keys.push_back(std::move(key));
    setOrderedKeys(row, std::move(keys));
}

void Rows::insert(Key key, RowIndex row, std::ptrdiff_t position) {
    Keys keys = orderedKeys(row);
    const auto at = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(keys.size()));
    keys.insert(keys.begin() + at, std::move(key));
    setOrderedKeys(row, std::move(keys));
}

void Rows::setRowKeys(RowIndex row, Keys keys) {
    const std::size_t i = indexOf(row);
    Keys old = std::exchange(keysOf(row), std::move(keys));
    relink(row, old);
    ChangeHub& hub = ChangeHub::instance();
    hub.notify(*this, kRowFields[i]);
    if (hub.recording() && old != keysOf(row)) {
        recordChange(*this, kRowFields[i],
                     [this, row, old = std::move(old), now = keysOf(row)](Change::Direction direction) {
                         setRowKeys(row, direction == Change::Direction::undo ? old : now);
                     });
    }
}

void Rows::setRowIDs(RowIndex row, std::vector<CustomUUID> ids) {
    const std::size_t i = indexOf(row);
    std::vector<CustomUUID> old = std::exchange(idsOf(row), std::move(ids));
    ChangeHub& hub = ChangeHub::instance();
    hub.notify(*this, kIDFields[i]);
    if (hub.recording() && old != idsOf(row)) {
        recordChange(*this, kIDFields[i],
                     [this, row, old = std::move(old), now = idsOf(row)](Change::Direction direction) {
                         setRowIDs(row, direction == Change::Direction::undo ? old : now);
                     });
    }
}

void Rows::relink(RowIndex row, const Keys& previous) {
    const std::size_t i = indexOf(row);
    std::weak_ptr<Rows> self;
    if (auto owner = weak_from_this().lock()) self = std::static_pointer_cast<Rows>(owner);
    const Keys& current = keysOf(row);
    for (const Key& key : current) key->rowOwners_[i] = self;
    if (previous.empty()) return;
    std::unordered_set<const KeyboardKey*> kept;
    kept.reserve(current.size());
    for (const Key& key : current) kept.insert(key.get());
    for (const Key& key : previous) {
        if (kept.contains(key.get())) continue;
        if (key->rowOwners_[i].lock().get() == this) key->rowOwners_[i].reset();
    }
}

// --- flat lists and measures --------------------------------------------------------------------

Rows::Keys Rows::flatten(bool withoutSpacers) const {
    Keys out;
    for (RowIndex row : kAllRowIndexes) {
        for (Key& key : orderedKeys(row))
            if (!withoutSpacers || !key->isSpacer()) out.push_back(std::move(key));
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
    for (std::size_t i = indexOf(after) + 1; i < kRowCount; ++i)
        if (isRowInUse(static_cast<RowIndex>(i))) return true;
    return false;
}

double Rows::rowCount() const {
    for (std::size_t i = kRowCount; i-- > 1;)
        if (isRowInUse(static_cast<RowIndex>(i))) return static_cast<double>(i + 1);
    return 1.0;
}

double Rows::rowWidthInUnits(RowIndex row) const {
    double width = 0.0;
    // Widths read from a file are clamped here, where they size the drawing.
    for (const Key& key : orderedKeys(row)) width += KeyMetrics::clampedUnitSize(key->unitSize());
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
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<Rows> Rows::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Rows");
    auto block = std::make_shared<Rows>(Tag{});
    readStored(*block, value, path);
    for (RowIndex row : kAllRowIndexes) block->relink(row, {});

    // A key that its row's order list leaves out is kept but not shown; say so.
    for (RowIndex row : kAllRowIndexes) {
        std::unordered_set<const KeyboardKey*> shown;
        for (const Key& key : block->orderedKeys(row)) shown.insert(key.get());
        std::string hidden;
        std::size_t count = 0;
        for (const Key& key : block->rowKeys(row)) {
            if (shown.contains(key.get())) continue;
            hidden += (count++ ? ", " : "") + key->id().text();
        }
        if (count > 0)
            printDiagnostic("Rows: " + std::to_string(count) + " key(s) of " + std::string(rawValue(row)) +
                            (path.text().empty() ? std::string() : " at " + path.text()) +
                            " missing from its order list stay hidden: " + hidden);
    }
    return block;
}

} // namespace kq
