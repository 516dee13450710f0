#include "views/macros/UserMacrosListView.h"

#include <QAbstractItemModel>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "platform/SymbolImage.h"
#include "views/macros/core/MacroListEdits.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {
constexpr int kListWidth = 150;
} // namespace

UserMacrosListView::UserMacrosListView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), search_(new QLineEdit), clear_(new QToolButton), add_(new QPushButton),
      list_(new QListWidget) {
    setObjectName(QStringLiteral("UserMacrosListView"));
    setFixedWidth(kListWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(2);
    search_->setObjectName(QStringLiteral("searchMacro"));
    search_->setPlaceholderText(QStringLiteral("Search Macro"));
    search_->setFrame(false);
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
    add_->setFixedWidth(add_->fontMetrics().horizontalAdvance(add_->text()) + 20);
    header->addWidget(search_, 1);
    header->addWidget(clear_);
    header->addWidget(add_);
    layout->addLayout(header);

    list_->setObjectName(QStringLiteral("macroList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSpacing(2);
    list_->setStyleSheet(QStringLiteral("QListWidget { border-radius: 5px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(list_);
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, int(0.33 * 255)));
    list_->setGraphicsEffect(shadow);
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] {
        clear_->setVisible(!search_->text().isEmpty());
        rebuildRows();
    });
    connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
    connect(add_, &QPushButton::clicked, this, &UserMacrosListView::addMacro);
    connect(list_, &QListWidget::itemSelectionChanged, this, &UserMacrosListView::selectionPicked);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = list_->row(list_->itemAt(at));
        if (row < 0 || row >= int(shown_.size())) return;
        QMenu* menu = buildRowMenu(shown_[std::size_t(row)], this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(at));
    });
    // A row dragged within the list: the same move on the stored list (offsets are stored
    // offsets, since dragging is only on without a search text).
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int row) {
                if (rebuilding_) return;
                std::set<std::size_t> offsets;
                for (int i = start; i <= end; ++i) offsets.insert(std::size_t(i));
                moveMacros(offsets, std::size_t(row));
            });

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
    std::erase_if(macros, [&](const auto& macro) {
        return !QString::fromStdString(macro->name()).contains(text, Qt::CaseInsensitive);
    });
    return macros;
}

void UserMacrosListView::addMacro() {
    if (context_.viewModel.isPlaceholder()) return;
    addUserMacro(*context_.viewModel.configuration());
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
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteMacro"));
    std::weak_ptr<Macro> weak = macro;
    connect(remove, &QAction::triggered, this, [this, weak] {
        if (auto macro = weak.lock()) deleteMacro(macro);
    });
    return menu;
}

void UserMacrosListView::follow() {
    context_.watcher.unwatch(this);
    if (const auto& configuration = context_.viewModel.configuration())
        context_.watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch&) { refresh(); });
    rebuildRows();
}

void UserMacrosListView::refresh() {
    const auto& configuration = context_.viewModel.configuration();
    const auto selected = configuration ? configuration->selections()->macro() : nullptr;
    if (filteredMacros() != shown_ || selected != shownSelection_) {
        rebuildRows();
        return;
    }
    // Same rows: only the names may have changed. The rename field keeps its cursor and focus.
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const QString name = QString::fromStdString(shown_[i]->name());
        if (shown_[i] == shownSelection_ && rename_) {
            if (rename_->text() != name) rename_->setText(name);
        } else if (QListWidgetItem* item = list_->item(int(i)); item && item->text() != name) {
            item->setText(name);
        }
    }
}

void UserMacrosListView::rebuildRows() {
    rebuilding_ = true;
    const auto& configuration = context_.viewModel.configuration();
    shown_ = filteredMacros();
    shownSelection_ = configuration ? configuration->selections()->macro() : nullptr;
    const bool renameHadFocus = rename_ && rename_->hasFocus();
    list_->clear();
    rename_ = nullptr;
    list_->setDragDropMode(reorderEnabled() ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    for (const auto& macro : shown_) {
        auto* item = new QListWidgetItem(list_);
        if (macro == shownSelection_) {
            auto* field = new QLineEdit(QString::fromStdString(macro->name()));
            field->setObjectName(QStringLiteral("macroName"));
            field->setPlaceholderText(QStringLiteral("macro name"));
            field->setFrame(false);
            // The selected row stays marked while its name is edited in place.
            field->setStyleSheet(QStringLiteral("QLineEdit { background: palette(highlight); color: palette(highlighted-text); }"));
            std::weak_ptr<Macro> weak = macro;
            // Every edit is the new name at once; names are neither trimmed nor checked.
            connect(field, &QLineEdit::textEdited, this, [weak](const QString& text) {
                if (auto macro = weak.lock()) macro->setName(text.toStdString());
            });
            list_->setItemWidget(item, field);
            item->setSelected(true);
            rename_ = field;
            if (renameHadFocus) field->setFocus();
        } else {
            item->setText(QString::fromStdString(macro->name()));
        }
    }
    rebuilding_ = false;
}

void UserMacrosListView::selectionPicked() {
    if (rebuilding_ || context_.viewModel.isPlaceholder()) return;
    const auto items = list_->selectedItems();
    // The list offers no way to clear the selection.
    if (items.isEmpty()) return;
    const int row = list_->row(items.front());
    if (row < 0 || row >= int(shown_.size())) return;
    auto& selections = *context_.viewModel.configuration()->selections();
    if (selections.macro() != shown_[std::size_t(row)]) selections.setMacro(shown_[std::size_t(row)]);
}

} // namespace kq
