#pragma once

// The rows of the sidebar: one per stored configuration in name order, then the collapsible
// "Sample" row holding the sample groups. Wraps the ConfigurationLibrary, so every change of the
// list (insert, delete, rename) goes to the store through this model and reaches the view as
// the usual row signals.

#include <QAbstractItemModel>
#include <QCollator>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/ChangeHub.h"
#include "model/Uuid.h"
#include "store/ConfigurationLibrary.h"

class QMimeData;

namespace kq {

class Configuration;
class ModelWatcher;

class ConfigurationListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { configuration, sampleHeader, sampleGroup };
    enum Role { KindRole = Qt::UserRole + 1, IdRole, SampleGroupRole, SaveProblemRole };

    // Handles a drop of `data` on the configuration `target`; true when it was taken.
    using DropHandler = std::function<bool(const QMimeData* data, const Uuid& target)>;

    ConfigurationListModel(ConfigurationLibrary& library, ModelWatcher& watcher, QObject* parent = nullptr);

    // The order in which names are listed: the locale's collation, without regard to case, with
    // runs of digits compared by value.
    static ConfigurationLibrary::NameLess displayOrder();

    ConfigurationLibrary& library() { return library_; }
    void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

    // Reads the list from the store again.
    void reload();
    // Stores and lists a new configuration. Throws StoreError.
    void insert(std::shared_ptr<Configuration> configuration);
    // Deletes a configuration from the store and the list. Throws StoreError.
    void remove(const Uuid& id);
    // Deletes a configuration and hands back its whole row, to be restored later. Throws
    // StoreError.
    std::optional<ConfigurationLibrary::Entry> take(const Uuid& id);
    // Stores and lists a row taken before, under its own id. Throws StoreError.
    void restore(ConfigurationLibrary::Entry&& entry);
    // The configuration of a row, decoded on first use. One whose shown texts were shortened as
    // it was read (its row predates their limit) is due to be saved with them shortened; one
    // larger than the size budget is announced (openedTooLarge).
    ConfigurationLibrary::LoadResult load(const Uuid& id);

    // Keeps a configuration's row where it is while its name is typed in the list, so that the rows
    // do not move under the pointer and the keys; nothing lets it go to its place by its name.
    void holdInPlace(std::optional<Uuid> id);

    // Marks a configuration's row as not saved, saying why (SaveProblemRole, and its tooltip);
    // no problem clears the mark.
    void setSaveProblem(const Uuid& id, std::optional<QString> problem);

    QModelIndex indexOf(const Uuid& id) const;
    QModelIndex sampleHeaderIndex() const;
    QModelIndex sampleGroupIndex(int group) const;
    RowKind kind(const QModelIndex& index) const;
    std::optional<Uuid> idAt(const QModelIndex& index) const;
    int configurationCount() const { return int(library_.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A configuration was opened that differs from its row (see load()).
    void saveDue(const kq::Uuid& id);
    // A configuration was opened whose coding is larger than the size budget (its row was stored
    // before the budget was kept): `size` bytes. It is not saved until it is smaller.
    void openedTooLarge(const kq::Uuid& id, quint64 size);
    // A rename of the row was refused (the name is too long); `message` says why.
    void nameRefused(const QModelIndex& row, const QString& message);

private:
    void modelChanged(const std::vector<Notice>& batch);
    void follow(const Uuid& id);
    std::optional<Uuid> dropTarget(const QModelIndex& parent) const;

    ConfigurationLibrary& library_;
    DropHandler dropHandler_;
    std::map<Uuid, QString> saveProblems_;
    std::optional<Uuid> held_;
};

} // namespace kq
