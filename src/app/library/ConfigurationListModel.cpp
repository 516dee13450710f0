/*
 * Presents the configuration library to Qt views as a tree: one row for each configuration, then a
 * Sample row with the sample groups beneath it. The library holds the entries and their order,
 * while the model announces row changes to the views through callbacks that receive the affected
 * row. A rename goes the long way round: setData writes to the configuration, the watcher reports
 * the change, and follow refreshes the entry's name and moves its row. Code that changes the list
 * has to go through this model, since views are not told of changes made directly in the library.
 */
#include "app/library/ConfigurationListModel.h"

#include <QLocale>
#include <QMimeData>

#include <utility>

#include "app/HostedViews.h"
#include "app/support/DisplayText.h"
#include "app/support/UndoBridge.h"
#include "platform/DragPayload.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"
#include "viewstate/ModelWatcher.h"

namespace kq {
namespace {

// Internal ids: top-level rows carry 0, the sample groups (children of the sample row) 1.
constexpr quintptr topLevel = 0;
// The id is what tells the levels apart, since row 0 exists on both, and parent() needs nothing
// more to find the way up.
constexpr quintptr inSamples = 1;

// A row takes a dragged macro: alone under its own type, or inside the drag record.
const QStringList& rowDropTypes() {
    static const QStringList types{QString::fromLatin1(mime::kMacro), QString::fromLatin1(mime::kDragClass)};
    return types;
}

} // namespace

// Builds the comparison that sorts names for the reader's language. Copies of the returned
// function share one collator through the shared pointer.
ConfigurationLibrary::NameLess ConfigurationListModel::displayOrder() {
    auto collator = std::make_shared<QCollator>([] {
        // The C locale's collation orders by code point; names are then ordered as in English.
        QLocale locale;
        return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    }());
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Layout 2" comes before "Layout 10". As case is ignored too,
    // "basic" and "Basic" count as equal and neither sorts before the other.
    collator->setNumericMode(true);
    collator->setIgnorePunctuation(false);
    return [collator](std::string_view a, std::string_view b) {
        return collator->compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                                 QString::fromUtf8(b.data(), qsizetype(b.size()))) < 0;
    };
}

ConfigurationListModel::ConfigurationListModel(ConfigurationLibrary& library, ModelWatcher& watcher, QObject* parent)
    : QAbstractItemModel(parent), library_(library) {
    connect(&watcher, &ModelWatcher::changed, this, &ConfigurationListModel::modelChanged);
}

// A reset makes views drop their old indexes, and with them the selection. Save problems and the
// held row are kept by id, so they still apply to the reloaded entries.
void ConfigurationListModel::reload() {
    beginResetModel();
    library_.reload();
    endResetModel();
}

void ConfigurationListModel::insert(std::shared_ptr<Configuration> configuration) {
    // The end call has no condition, so this relies on the library running the callback whenever
    // insert returns normally.
    library_.insert(std::move(configuration), [this](std::size_t row) { beginInsertRows({}, int(row), int(row)); });
    endInsertRows();
}

void ConfigurationListModel::remove(const Uuid& id) {
    if (library_.remove(id, [this](std::size_t row) { beginRemoveRows({}, int(row), int(row)); })) endRemoveRows();
}

// Removes the entry and hands it to the caller, in a form that restore accepts. The flag decides
// on the end call because Qt needs each begin matched by exactly one end, and an entry may come
// back without its row having been listed.
std::optional<ConfigurationLibrary::Entry> ConfigurationListModel::take(const Uuid& id) {
    bool announced = false;
    auto taken = library_.take(id, [this, &announced](std::size_t row) {
        beginRemoveRows({}, int(row), int(row));
        announced = true;
    });
    if (announced) endRemoveRows(); // nothing to announce when the row was not listed
    return taken;
}

void ConfigurationListModel::restore(ConfigurationLibrary::Entry&& entry) {
    // As with insert: an exception leaves before anything was announced.
    library_.restore(std::move(entry), [this](std::size_t row) { beginInsertRows({}, int(row), int(row)); });
    endInsertRows();
}

// No value clears the problem. One set for an id that is not listed is stored without a signal and
// shows up if a row with that id appears.
void ConfigurationListModel::setSaveProblem(const Uuid& id, std::optional<QString> problem) {
    if (problem) saveProblems_[id] = *problem;
    else saveProblems_.erase(id);
    const QModelIndex at = indexOf(id);
    if (at.isValid()) emit dataChanged(at, at, {Qt::ToolTipRole, SaveProblemRole});
}

void ConfigurationListModel::modelChanged(const std::vector<Notice>& batch) {
    // The ids are gathered before any row is touched, because follow can move rows and a row
    // number looked up earlier could then mean another entry. Notices about configurations outside
    // the library are skipped.
    std::vector<Uuid> renamed;
    for (const Notice& notice : batch) {
        // A configuration's name is a field of its root object.
        if (notice.field != Configuration::nameField || notice.object != notice.configuration) continue;
        if (const auto row = library_.indexOf(notice.configuration)) renamed.push_back(library_.entries()[*row].id);
    }
    for (const Uuid& id : renamed) follow(id);
}

void ConfigurationListModel::holdInPlace(std::optional<Uuid> id) {
    if (held_ == id) return;
    // The new value is in place before follow runs, since follow compares held_ with the id. With
    // the old value still there, the released row would be treated as held and not move to its
    // sorted place.
    const std::optional<Uuid> released = std::exchange(held_, id);
    if (released && library_.indexOf(*released)) follow(*released);
}

// Brings a row up to date with its configuration's name, moving it when the order changes. The end
// call depends on beginMoveRows returning true, as Qt refuses a move that leads nowhere and an end
// without a begin would corrupt the views' indexes.
void ConfigurationListModel::follow(const Uuid& id) {
    bool moving = false;
    library_.refreshName(
        id,
        [this, &moving](const ConfigurationLibrary::Move& move) {
            // Moving row 1 to row 3 is announced with destination 4, and moving row 3 to row 1
            // with destination 1.
            const int from = int(move.from);
            const int to = int(move.to);
            // Qt counts the destination before the moved row is taken out.
            moving = beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        },
        held_ == id);
    if (moving) endMoveRows();
    // Looked up again, as the row may just have moved. The signal goes out even without a move,
    // because the text has to be repainted.
    const QModelIndex at = indexOf(id);
    if (at.isValid()) emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

QModelIndex ConfigurationListModel::indexOf(const Uuid& id) const {
    const auto row = library_.indexOf(id);
    return row ? createIndex(int(*row), 0, topLevel) : QModelIndex();
}

// The Sample row follows the last configuration: with 5 configurations in rows 0 to 4 it is row 5.
// It shifts with each insertion or removal, so it is computed on demand.
QModelIndex ConfigurationListModel::sampleHeaderIndex() const { return createIndex(configurationCount(), 0, topLevel); }

QModelIndex ConfigurationListModel::sampleGroupIndex(int group) const {
    if (group < 0 || group >= int(sampleGroups().size())) return {};
    return createIndex(group, 0, inSamples);
}

// Expects a valid index. An invalid one has row -1 and id 0 and would pass for a configuration, so
// callers check isValid() first.
ConfigurationListModel::RowKind ConfigurationListModel::kind(const QModelIndex& index) const {
    if (index.internalId() == inSamples) return RowKind::sampleGroup;
    return index.row() < configurationCount() ? RowKind::configuration : RowKind::sampleHeader;
}

std::optional<Uuid> ConfigurationListModel::idAt(const QModelIndex& index) const {
    if (!index.isValid() || kind(index) != RowKind::configuration) return std::nullopt;
    return library_.entries()[std::size_t(index.row())].id;
}

QModelIndex ConfigurationListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    // Only the Sample row has children, and rowCount gives 0 for other valid parents, so a valid
    // parent that gets this far must be the Sample row.
    return createIndex(row, 0, parent.isValid() ? inSamples : topLevel);
}

QModelIndex ConfigurationListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() != inSamples) return {};
    return sampleHeaderIndex();
}

int ConfigurationListModel::rowCount(const QModelIndex& parent) const {
    // The extra row is the Sample row, which is there even when the library is empty.
    if (!parent.isValid()) return configurationCount() + 1;
    if (parent.internalId() == topLevel && kind(parent) == RowKind::sampleHeader) return int(sampleGroups().size());
    return 0;
}

int ConfigurationListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ConfigurationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const RowKind rowKind = kind(index);
    // Answered before the switch so that every kind of row reports what it is.
    if (role == KindRole) return int(rowKind);
    switch (rowKind) {
    case RowKind::configuration: {
        const auto& entry = library_.entries()[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(entry.name);
        const auto problem = saveProblems_.find(entry.id);
        if (role == Qt::ToolTipRole) {
            // Only the tooltip shortens a long name; the display and edit roles give it whole, so
            // that an editor starts from the full text. A save problem is added as a second line.
            const QString name = displayLine(QString::fromStdString(entry.name), kToolTipTextLength);
            if (problem == saveProblems_.end()) return name;
            return name + QLatin1Char('\n') + tr("Not saved: %1").arg(problem->second);
        }
        if (role == SaveProblemRole) return problem == saveProblems_.end() ? QString() : problem->second;
        if (role == IdRole) return QString::fromStdString(entry.id.text());
        return {};
    }
    case RowKind::sampleHeader:
        if (role == Qt::DisplayRole) return tr("Sample");
        return {};
    case RowKind::sampleGroup:
        // The label is cut short in the narrow sidebar; the tooltip shows all of it.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return sampleGroups()[std::size_t(index.row())].label;
        if (role == SampleGroupRole) return index.row();
        return {};
    }
    return {};
}

// Passes the library's result on unchanged and tells listeners about two side effects: a load that
// brings a notice makes the configuration due for saving, and one over the budget is reported with
// its size but still returned.
ConfigurationLibrary::LoadResult ConfigurationListModel::load(const Uuid& id) {
    ConfigurationLibrary::LoadResult loaded = library_.load(id);
    if (!loaded.notice.empty()) emit saveDue(id);
    if (loaded.overBudget) emit openedTooLarge(id, quint64(*loaded.overBudget));
    return loaded;
}

bool ConfigurationListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    const auto id = idAt(index);
    if (!id) return false;
    // Only an opened configuration is renamed in place (the selected one).
    const auto& entry = library_.entries()[std::size_t(index.row())];
    if (!entry.configuration) return false;
    const std::string name = value.toString().toStdString();
    // An unchanged name counts as success but writes nothing, so closing an editor without a
    // change leaves no undo step. This comes before the name check, so a name already in use by
    // this configuration is not refused here.
    if (entry.configuration->name() == name) return true;
    if (const auto problem = nameProblem(name)) {
        emit nameRefused(index, QString::fromStdString(*problem));
        return false;
    }
    // Each keystroke is one write; the undo history merges those of one edit session into one
    // step, and the row moves to its place once the notice arrives.
    ActionScope scope(kRenameStep, ActionScope::Merge::inSession);
    // No dataChanged is sent here. data() reads the name kept in the library's entry, which stays
    // the old one until follow refreshes it and sends the signal.
    entry.configuration->setName(name);
    return true;
}

// The Sample row is enabled but cannot be selected, as it is only a heading. Configuration rows
// alone accept drops and edits, and setData still turns down an edit of one that is not opened.
Qt::ItemFlags ConfigurationListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    switch (kind(index)) {
    case RowKind::configuration:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    case RowKind::sampleHeader: return Qt::ItemIsEnabled;
    case RowKind::sampleGroup: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::NoItemFlags;
}

QStringList ConfigurationListModel::mimeTypes() const { return rowDropTypes(); }

Qt::DropActions ConfigurationListModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

std::optional<Uuid> ConfigurationListModel::dropTarget(const QModelIndex& parent) const { return idAt(parent); }

// The drop has to land on a configuration row. Between rows Qt passes the root as parent, which
// has no id, so such a drop is refused; the action, row and column play no part.
bool ConfigurationListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                             const QModelIndex& parent) const {
    if (!data || !dropTarget(parent)) return false;
    for (const QString& type : rowDropTypes())
        if (data->hasFormat(type)) return true;
    return false;
}

bool ConfigurationListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                          const QModelIndex& parent) {
    // The check is repeated here because the line below dereferences the target, which holds an id
    // only when the check succeeds. The model changes no rows itself: the handler does the work,
    // and its answer is what Qt gets.
    if (!canDropMimeData(data, action, row, column, parent) || !dropHandler_) return false;
    return dropHandler_(data, *dropTarget(parent));
}

} // namespace kq
