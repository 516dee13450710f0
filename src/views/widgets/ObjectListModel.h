#pragma once

// A flat item model over a sequence of shared model objects, one row per object. Its owner hands
// it each new sequence; it reports only what changed (rows removed, moved up, inserted), never a
// reset, so a view keeps its current row, its row widgets and its scroll position.

#include <QAbstractListModel>

#include <algorithm>
#include <memory>
#include <vector>

namespace kq {

template <typename T>
class ObjectListModel : public QAbstractListModel {
public:
    using Objects = std::vector<std::shared_ptr<T>>;

    explicit ObjectListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(objects_.size());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!object(index)) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    const Objects& objects() const { return objects_; }
    std::shared_ptr<T> object(const QModelIndex& index) const {
        if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() != 0)
            return nullptr;
        return objects_[static_cast<std::size_t>(index.row())];
    }
    // The row of an object; -1 when it is not shown.
    int rowOf(const std::shared_ptr<T>& object) const {
        if (!object) return -1;
        const auto found = std::ranges::find(objects_, object);
        return found == objects_.end() ? -1 : static_cast<int>(found - objects_.begin());
    }

    void setObjects(const Objects& wanted) {
        if (wanted == objects_) return;
        for (int row = rowCount() - 1; row >= 0; --row) {
            if (std::ranges::find(wanted, objects_[std::size_t(row)]) != wanted.end()) continue;
            beginRemoveRows({}, row, row);
            objects_.erase(objects_.begin() + row);
            endRemoveRows();
        }
        for (std::size_t at = 0; at < wanted.size(); ++at) {
            if (at < objects_.size() && objects_[at] == wanted[at]) continue;
            const int row = static_cast<int>(at);
            const auto found = std::find(objects_.begin() + std::ptrdiff_t(at), objects_.end(), wanted[at]);
            if (found != objects_.end()) {
                const int from = static_cast<int>(found - objects_.begin());
                beginMoveRows({}, from, from, {}, row);
                auto moving = *found;
                objects_.erase(found);
                objects_.insert(objects_.begin() + row, std::move(moving));
                endMoveRows();
            } else {
                beginInsertRows({}, row, row);
                objects_.insert(objects_.begin() + row, wanted[at]);
                endInsertRows();
            }
        }
        // Only a sequence that names one object twice gets here with rows to spare.
        if (objects_.size() > wanted.size()) {
            beginRemoveRows({}, int(wanted.size()), rowCount() - 1);
            objects_.resize(wanted.size());
            endRemoveRows();
        }
    }

    // Reports one row (its object changed), or every row (something they all show changed).
    void rowChanged(int row) {
        if (row < 0 || row >= rowCount()) return;
        emit dataChanged(index(row), index(row));
    }
    void allRowsChanged() {
        if (objects_.empty()) return;
        emit dataChanged(index(0), index(rowCount() - 1));
    }

private:
    Objects objects_;
};

} // namespace kq
