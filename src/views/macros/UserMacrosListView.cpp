#include "views/macros/UserMacrosListView.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QStyledItemDelegate>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "platform/AccessibleFocus.h"
#include "platform/FieldFocusStyle.h"
#include "platform/SymbolImage.h"
#include "views/macros/UserMacroListModel.h"
#include "views/macros/core/MacroListEdits.h"
#include "views/widgets/FocusMarkedListView.h"
#include "views/widgets/InlineRename.h"
#include "views/widgets/ModelTextField.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {
constexpr int kListWidth = 150;

// Paints the rows as the platform's list does; a row being renamed shows its rename field, opened
// as a persistent editor by InlineRename, which also ends it (the delegate's own key handling
// would move on to rename the next row at Tab).
class MacroRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("macroName"));
        limitToShownText(field);
        field->setPlaceholderText(QStringLiteral("macro name"));
        field->setAccessibleName(QStringLiteral("Macro Name"));
        field->setFrame(false);
        // The row stays marked as selected while its name is edited in place.
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: palette(highlight); color: palette(highlighted-text); }") +
            inRowFieldFocusStyle(field->palette()));
        field->setText(index.data(Qt::EditRole).toString());
        return field;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* field = static_cast<QLineEdit*>(editor);
        const QString name = index.data(Qt::EditRole).toString();
        if (field->text() != name) field->setText(name); // keeps the cursor while typing
    }
    // Names are written as they are typed; there is nothing to commit.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override { return QObject::eventFilter(object, event); }
};

// The rows' item view: the keys of a list (FocusMarked), and the menu of the row under the
// pointer.
class MacroRowsView : public FocusMarkedListView {
public:
    using FocusMarkedListView::FocusMarkedListView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (event->reason() == QContextMenuEvent::Keyboard || !menuRequested)
            return FocusMarkedListView::contextMenuEvent(event);
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        if (!index.isValid()) return;
        menuRequested(index, event->globalPos());
        event->accept();
    }
};
} // namespace

UserMacrosListView::UserMacrosListView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), search_(new QLineEdit), clear_(new QToolButton), add_(new QPushButton),
      model_(new UserMacroListModel(this)), list_(new MacroRowsView), rename_(new InlineRename(list_)) {
    setObjectName(QStringLiteral("UserMacrosListView"));
    setFixedWidth(kListWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(2);
    search_->setObjectName(QStringLiteral("searchMacro"));
    search_->setPlaceholderText(QStringLiteral("Search Macro"));
    search_->setAccessibleName(QStringLiteral("Search Macro"));
    // The frame carries the focus mark, as a search field's does.
    search_->addAction(SymbolImage::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    QColor clearGrey = systemColor(KeycapColor::gray);
    clearGrey.setAlphaF(0.7F);
    clear_->setIcon(SymbolImage::icon(QStringLiteral("xmark.circle.fill"), clearGrey));
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(QStringLiteral("clear search text"));
    clear_->setVisible(false);
    add_->setText(QStringLiteral("Add"));
    add_->setObjectName(QStringLiteral("addMacro"));
    add_->setAccessibleName(QStringLiteral("Add Macro"));
    add_->setFixedWidth(add_->fontMetrics().horizontalAdvance(add_->text()) + 20);
    header->addWidget(search_, 1);
    header->addWidget(clear_);
    header->addWidget(add_);
    layout->addLayout(header);

    list_->setObjectName(QStringLiteral("macroList"));
    list_->setAccessibleName(QStringLiteral("Macro List"));
    list_->setModel(model_);
    list_->setItemDelegate(new MacroRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setDragDropOverwriteMode(false);
    list_->setSpacing(2);
    // An edge of its own, as the combo list has, so the list reads as one panel with or without
    // the focus (whose ring is drawn inside it). A shade darker than the combo list's edge, as a
    // faint shadow under it would show: a shadow effect would redraw and blur the whole list for
    // any part of it painted, a row's hover or a slide's frame.
    list_->setStyleSheet(QStringLiteral("QListView { border: 2px solid rgba(0, 0, 0, 103); border-radius: 5px; }"));
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] {
        clear_->setVisible(!search_->text().isEmpty());
        rebuildRows();
    });
    connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
    connect(add_, &QPushButton::clicked, this, &UserMacrosListView::addMacro);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UserMacrosListView::selectionPicked);
    auto* rows = static_cast<MacroRowsView*>(list_);
    rows->deleteRequested = [this](const QModelIndex& index) {
        if (auto macro = model_->macro(index)) deleteMacro(macro);
    };
    rows->renameRequested = [this](const QModelIndex& index) {
        if (auto macro = model_->macro(index)) startRename(macro);
    };
    rows->menuRequested = [this](const QModelIndex& index, QPoint at) {
        auto macro = model_->macro(index);
        if (!macro) return;
        QMenu* menu = buildRowMenu(macro, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };

    // A macro renamed to a name the search text no longer finds leaves the rows once its rename
    // has ended (not inside the handler that ends it).
    connect(
        rename_, &InlineRename::finished, this, [this] { rebuildRows(); }, Qt::QueuedConnection);
    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

QString UserMacrosListView::searchText() const { return search_->text(); }
void UserMacrosListView::setSearchText(const QString& text) { search_->setText(text); }
bool UserMacrosListView::reorderEnabled() const { return search_->text().isEmpty(); }

std::vector<std::shared_ptr<Macro>> UserMacrosListView::filteredMacros() const {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration) return {};
    auto macros = configuration->macroCollection()->collection();
    const QString text = search_->text();
    if (text.isEmpty()) return macros;
    // The macro being renamed stays in sight until its rename ends, whatever its name is now.
    const auto renaming = rename_->isRenaming() ? model_->macro(rename_->row()) : nullptr;
    std::erase_if(macros, [&](const auto& macro) {
        return macro != renaming && !QString::fromStdString(macro->name()).contains(text, Qt::CaseInsensitive);
    });
    return macros;
}

void UserMacrosListView::addMacro() {
    if (context_.viewModel.isPlaceholder()) return;
    const auto added = addUserMacro(*context_.viewModel.configuration());
    if (!added) return;
    // The new macro is the one its steps and its name are given next: selected, and in sight (a
    // search that would hide it gives way).
    if (!QString::fromStdString(added->name()).contains(searchText(), Qt::CaseInsensitive)) setSearchText(QString());
    context_.viewModel.configuration()->selections()->setMacro(added);
    // The keyboard stays on the button: a reader hears what it did.
    announceOn(add_, QStringLiteral("Added %1").arg(QString::fromStdString(added->name())));
}

void UserMacrosListView::deleteMacro(const std::shared_ptr<Macro>& macro) {
    if (context_.viewModel.isPlaceholder()) return;
    deleteUserMacro(*context_.viewModel.configuration(), macro);
}

void UserMacrosListView::moveMacros(const std::set<std::size_t>& offsets, std::size_t destination) {
    // Filtered offsets are not stored offsets.
    if (!reorderEnabled() || context_.viewModel.isPlaceholder()) return;
    moveUserMacros(*context_.viewModel.configuration(), offsets, destination);
}

QMenu* UserMacrosListView::buildRowMenu(const std::shared_ptr<Macro>& macro, QWidget* parent) {
    auto* menu = new QMenu(parent);
    std::weak_ptr<Macro> weak = macro;
    QAction* rename = menu->addAction(QStringLiteral("Rename"));
    rename->setObjectName(QStringLiteral("renameMacro"));
    connect(rename, &QAction::triggered, this, [this, weak] {
        if (auto macro = weak.lock()) startRename(macro);
    });
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteMacro"));
    connect(remove, &QAction::triggered, this, [this, weak] {
        if (auto macro = weak.lock()) deleteMacro(macro);
    });
    return menu;
}

void UserMacrosListView::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watchConfiguration(this, configuration.get(),
                                            [this](const ModelWatcher::Batch& batch) { refresh(batch); });
    rebuildRows();
}

void UserMacrosListView::refresh(const ModelWatcher::Batch& batch) {
    rebuildRows();
    // A renamed macro repaints its row (and its rename field) only.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (ModelWatcher::touches(batch, model_->objects()[std::size_t(row)].get())) model_->rowChanged(row);
}

// Brings the rows to the filtered macros by single-row changes; a name's edit repaints its row.
void UserMacrosListView::rebuildRows() {
    rebuilding_ = true;
    const auto& configuration = context_.viewModel.configuration();
    shown_ = filteredMacros();
    shownSelection_ = configuration ? configuration->selections()->macro() : nullptr;
    const bool reorder = reorderEnabled();
    if (reorder != model_->reorders()) {
        model_->setReorder(reorder ? std::function<void(const std::set<std::size_t>&, std::size_t)>(
                                         [this](const std::set<std::size_t>& offsets, std::size_t destination) {
                                             moveMacros(offsets, destination);
                                             rebuildRows();
                                         })
                                   : nullptr);
    }
    list_->setDragDropMode(reorder ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    model_->setObjects(shown_);
    const int selectedRow = model_->rowOf(shownSelection_);
    const QModelIndex selected = model_->index(selectedRow, 0);
    if (selected.isValid()) {
        if (list_->currentIndex() != selected || !list_->selectionModel()->isSelected(selected))
            list_->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        list_->selectionModel()->clearSelection();
    }
    // A rename ends when its macro is no longer the selected one.
    if (rename_->isRenaming() && rename_->row() != selected) rename_->finish();
    rebuilding_ = false;
}

QLineEdit* UserMacrosListView::renameField() const { return rename_->field(); }

void UserMacrosListView::startRename(const std::shared_ptr<Macro>& macro) {
    if (!macro || context_.viewModel.isPlaceholder()) return;
    auto& selections = *context_.viewModel.configuration()->selections();
    if (selections.macro() != macro) selections.setMacro(macro);
    const QModelIndex row = model_->index(model_->rowOf(macro), 0);
    if (!row.isValid()) return;
    if (list_->currentIndex() != row || !list_->selectionModel()->isSelected(row))
        list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    std::weak_ptr<Macro> weak = macro;
    const auto write = [weak](const QString& text) {
        if (auto macro = weak.lock()) macro->setName(text.toStdString());
    };
    const bool open = rename_->isRenaming() && rename_->row() == row;
    QLineEdit* field = rename_->start(row, [write](const QString& name) {
        ActionScope action(kMacroNameStep, ActionScope::Merge::inSession);
        write(name);
    });
    // Every edit is the new name at once; names are neither trimmed nor checked.
    if (field && !open) bindTextField(field, kMacroNameStep, write);
}

void UserMacrosListView::selectionPicked() {
    if (rebuilding_ || context_.viewModel.isPlaceholder()) return;
    const QModelIndexList picked = list_->selectionModel()->selectedIndexes();
    // The list offers no way to clear the selection.
    if (picked.isEmpty()) return;
    const auto macro = model_->macro(picked.front());
    if (!macro) return;
    auto& selections = *context_.viewModel.configuration()->selections();
    if (selections.macro() != macro) selections.setMacro(macro);
}

} // namespace kq
