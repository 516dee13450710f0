#include "app/library/ConfigurationListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include "app/support/AppResources.h"
#include "app/library/ConfigurationListModel.h"
#include "app/support/DisplayText.h"
#include "platform/AccessibleFocus.h"
#include "platform/FieldFocusStyle.h"
#include "views/widgets/InlineRename.h"
#include "views/widgets/ModelTextField.h"
#include "platform/SymbolImage.h"
#include "views/widgets/ShownTextLimit.h"

namespace kq {
namespace {

using RowKind = ConfigurationListModel::RowKind;

constexpr int kRowHeight = 30;
constexpr int kHeaderHeight = 30;
constexpr int kSideInset = 8; // between the list's edge and a row's highlight
constexpr int kIconSize = 16;
constexpr int kIconGap = 8;

// A row's text broken into lines of `width` at word boundaries, at most kMaxLines; what does not
// fit those is cut short with an ellipsis. A narrow sidebar shows a long name ("Layouts for
// Japanese and English") whole on two lines rather than cut after one.
constexpr int kMaxLines = 2;
QStringList rowLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    if (width <= 0 || metrics.horizontalAdvance(text) <= width) return {text};
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

RowKind kindOf(const QModelIndex& index) {
    return static_cast<RowKind>(index.data(ConfigurationListModel::KindRole).toInt());
}

QColor secondaryText(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55F);
    return color;
}

class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ConfigurationListView* view) : QStyledItemDelegate(view), view_(view) {}

    static QRect highlightRect(const QRect& row) { return row.adjusted(kSideInset, 1, -kSideInset, -1); }
    static QRect textRect(const QRect& row, bool withIcon) {
        const QRect box = highlightRect(row);
        const int left = box.left() + 8 + (withIcon ? kIconSize + kIconGap : 0);
        return {left, box.top(), box.right() - 6 - left, box.height()};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int width = option.rect.width() > 0 ? option.rect.width() : 180;
        if (kindOf(index) == RowKind::sampleHeader) return {width, kHeaderHeight};
        // A row of more lines than one is that many lines higher.
        const int lines = static_cast<int>(
            rowLines(displayLine(index.data(Qt::DisplayRole).toString(), 0), view_->font(), textWidth(index)).size());
        return {width, kRowHeight + (lines - 1) * QFontMetrics(view_->font()).lineSpacing()};
    }

    // The width a row's text has in the list as wide as it is now, its group's indent taken off.
    int textWidth(const QModelIndex& index) const {
        int depth = 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) ++depth;
        const int row = view_->viewport()->width() - depth * view_->indentation();
        return textRect(QRect(0, 0, row, kRowHeight), true).width();
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = option.palette;
        const RowKind kind = kindOf(index);
        const QString text = displayLine(index.data(Qt::DisplayRole).toString(), 0);

        if (kind == RowKind::sampleHeader) {
            // A disclosure row: chevron and a small bold title.
            const bool open = view_->isExpanded(index);
            const QRect box = highlightRect(option.rect);
            const QPointF c(box.left() + 12, box.center().y() + 0.5);
            QPainterPath chevron;
            if (open) {
                chevron.moveTo(c + QPointF(-4, -2));
                chevron.lineTo(c + QPointF(0, 2));
                chevron.lineTo(c + QPointF(4, -2));
            } else {
                chevron.moveTo(c + QPointF(-2, -4));
                chevron.lineTo(c + QPointF(2, 0));
                chevron.lineTo(c + QPointF(-2, 4));
            }
            p->setPen(QPen(secondaryText(pal), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(chevron);
            QFont f = option.font;
            f.setWeight(QFont::DemiBold);
            f.setPointSizeF(f.pointSizeF() * 0.92);
            p->setFont(f);
            p->setPen(secondaryText(pal));
            p->drawText(box.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            p->restore();
            return;
        }

        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRect box = highlightRect(option.rect);
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.color(QPalette::Active, QPalette::Highlight));
            p->drawRoundedRect(QRectF(box), 6, 6);
        } else if (hovered) {
            QColor hover = pal.color(QPalette::WindowText);
            hover.setAlphaF(0.06F);
            p->setPen(Qt::NoPen);
            p->setBrush(hover);
            p->drawRoundedRect(QRectF(box), 6, 6);
        }

        const QColor ink =
            selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text);
        const QRect iconBox(box.left() + 8, box.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        if (kind == RowKind::configuration &&
            !index.data(ConfigurationListModel::SaveProblemRole).toString().isEmpty()) {
            // Its last save failed: the edits live only in memory until a save works.
            SymbolImage::paint(*p, QRectF(iconBox), QStringLiteral("exclamationmark.triangle.fill"),
                               selected ? ink : QColor(0xE0, 0x8A, 0x00));
        } else if (kind == RowKind::configuration) {
            applicationIcon().paint(p, iconBox);
        } else {
            const QColor iconInk = selected ? ink : pal.color(QPalette::Highlight);
            SymbolImage::paint(*p, QRectF(iconBox), QStringLiteral("square.grid.3x2"), iconInk);
        }

        // A row being renamed shows its name field instead of the text.
        if (!(kind == RowKind::configuration && view_->isPersistentEditorOpen(index))) {
            const QRect textBox = textRect(option.rect, true);
            p->setFont(option.font);
            p->setPen(ink);
            p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                        rowLines(text, option.font, textBox.width()).join(QLatin1Char('\n')));
        }
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (kindOf(index) != RowKind::configuration) return nullptr;
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("configurationName"));
        limitToShownText(field);
        field->setFrame(false);
        field->setPlaceholderText(QObject::tr("Configuration name"));
        field->setAccessibleName(QObject::tr("Configuration name"));
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette pal = field->palette();
        const QColor ink = pal.color(QPalette::Active, QPalette::HighlightedText);
        QColor placeholder = ink;
        placeholder.setAlphaF(0.65F);
        pal.setColor(QPalette::Text, ink);
        pal.setColor(QPalette::PlaceholderText, placeholder);
        pal.setColor(QPalette::Base, Qt::transparent);
        QColor marked = ink;
        marked.setAlphaF(0.3F);
        pal.setColor(QPalette::Highlight, marked);
        pal.setColor(QPalette::HighlightedText, ink);
        field->setPalette(pal);
        field->setAutoFillBackground(false);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }") +
                             inRowFieldFocusStyle(pal));
        // Every keystroke renames the configuration; Ctrl+Z undoes the rename in the window's
        // history, not in the field's own.
        QObject::connect(field, &QLineEdit::textEdited, this,
                         [this, field] { emit const_cast<RowDelegate*>(this)->commitData(field); });
        markEditsModel(field);
        // The field stands for the row: its menu is the row's menu.
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        QPersistentModelIndex row(index);
        QObject::connect(field, &QWidget::customContextMenuRequested, field, [this, field, row](const QPoint& pos) {
            if (!row.isValid()) return;
            QMenu* menu = view_->contextMenuFor(row, field);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(field->mapToGlobal(pos));
        });
        return field;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* field = qobject_cast<QLineEdit*>(editor);
        const QString name = index.data(Qt::EditRole).toString();
        // Leave the text (and the cursor) alone while it already says the same.
        if (field && field->text() != name) field->setText(name);
    }

    // The rename (InlineRename) ends the field: the item delegate would take Tab to rename the
    // next row, which selects another configuration.
    bool eventFilter(QObject* watched, QEvent* event) override { return QObject::eventFilter(watched, event); }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* field = qobject_cast<QLineEdit*>(editor)) model->setData(index, field->text(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QRect text = textRect(option.rect, true);
        editor->setGeometry(QRect(text.left(), text.center().y() - kRowHeight / 2 + 1, text.width(), kRowHeight)
                                .adjusted(-2, 3, 0, -3));
    }

private:
    ConfigurationListView* view_;
};

} // namespace

ConfigurationListView::ConfigurationListView(ConfigurationListModel& model, QWidget* parent)
    : QTreeView(parent), model_(model), rename_(new InlineRename(this)) {
    setObjectName(QStringLiteral("configurationList"));
    // The view and its selection model move the current row off a removed one by themselves;
    // that is no choice of the user's (the list's owner puts the selection right afterwards).
    // Connected before and after the model is set, so these run first and last.
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++removing_; });
    setModel(&model_);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { --removing_; });
    setItemDelegate(new RowDelegate(this));
    setHeaderHidden(true);
    setAccessibleName(tr("Configurations"));
    // A group opened or closed ("Sample") is told as its row's change of state.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { announceExpansion(this, index); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { announceExpansion(this, index); });
    setRootIsDecorated(false);
    setIndentation(14);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAllColumnsShowFocus(false);

    // Macros can be dropped on configuration rows; nothing is dragged out.
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::CopyAction);

    setTabKeyNavigation(false);

    // The sidebar sits on the window's ground, not on a white list.
    setStyleSheet(QStringLiteral("QTreeView#configurationList { background: transparent; border: none;"
                                 " show-decoration-selected: 0; }"
                                 "QTreeView#configurationList::item { border: none; }"));
    viewport()->setAutoFillBackground(false);

    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] {
        // The sample row moves down with every new configuration; keep its state.
        doItemsLayout();
    });
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { rename_->finish(); });
    // A renamed row goes to its place by its name once the rename ends.
    // A rename ended by a press on another row lets that press land on the row it was aimed at
    // (and a double-click's second press follow it, see pressedRow_) before the rows move.
    connect(rename_, &InlineRename::finished, this, [this] {
        if (!held_) return;
        held_.reset();
        QTimer::singleShot(0, this, [this] {
            if (!held_) model_.holdInPlace(std::nullopt);
        });
    });
    // A refused rename: the field shows the stored name again and says why.
    connect(&model_, &ConfigurationListModel::nameRefused, this,
            [this](const QModelIndex& row, const QString& message) {
                QWidget* field = nameField();
                if (!field || row != nameFieldRow()) return;
                itemDelegate()->setEditorData(field, nameFieldRow());
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message, field);
            });
    // A tree view drops data changes while a relayout is pending (after a row moved), so the name
    // field is brought up to date here (an undone rename, for one).
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const QModelIndex renamed = nameFieldRow();
                if (!renamed.isValid() || renamed.parent() != topLeft.parent()) return;
                if (renamed.row() < topLeft.row() || renamed.row() > bottomRight.row()) return;
                if (QWidget* field = nameField()) itemDelegate()->setEditorData(field, renamed);
            });
}

QWidget* ConfigurationListView::nameField() const { return rename_->field(); }

QModelIndex ConfigurationListView::nameFieldRow() const { return rename_->row(); }

void ConfigurationListView::startRename(const QModelIndex& index) {
    if (!index.isValid() || model_.kind(index) != RowKind::configuration) return;
    // Only the chosen configuration is renamed: choose the row first.
    if (!selectionModel()->isSelected(index)) {
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (!selectionModel()->isSelected(index)) return;
    }
    QPersistentModelIndex row(index);
    rename_->start(index, [this, row](const QString& name) {
        if (row.isValid()) model_.setData(row, name, Qt::EditRole);
    });
    if (rename_->isRenaming()) {
        held_ = model_.idAt(index);
        model_.holdInPlace(held_);
    }
    viewport()->update();
}

void ConfigurationListView::showSelection(const std::optional<Uuid>& id) {
    const QModelIndex row = id ? model_.indexOf(*id) : QModelIndex();
    quiet_ = true;
    if (row.isValid()) {
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(row);
    } else {
        // Keep a chosen sample group selected; clear a configuration. The current row stays (a
        // deleted one's neighbour, say): the keys go on from there.
        const QModelIndex current = selectionModel()->currentIndex();
        if (!current.isValid() || model_.kind(current) != RowKind::sampleGroup) selectionModel()->clearSelection();
    }
    quiet_ = false;
    // A rename ends when its configuration is no longer the chosen one.
    if (rename_->isRenaming() && rename_->row() != row) rename_->finish();
}

void ConfigurationListView::showCurrent(const Uuid& id) {
    const QModelIndex row = model_.indexOf(id);
    if (!row.isValid()) return;
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    scrollTo(row);
    viewport()->update();
}

QMenu* ConfigurationListView::contextMenuFor(const QModelIndex& index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const auto id = model_.idAt(index);
    if (!id) return menu;
    QAction* rename = menu->addAction(tr("Rename"));
    rename->setObjectName(QStringLiteral("renameConfiguration"));
    connect(rename, &QAction::triggered, this, [this, row = QPersistentModelIndex(index)] {
        if (row.isValid()) startRename(row);
    });
    QAction* remove = menu->addAction(tr("delete"));
    remove->setObjectName(QStringLiteral("deleteConfiguration"));
    const Uuid target = *id;
    connect(remove, &QAction::triggered, this, [this, target] { emit deleteRequested(target); });
    return menu;
}

void ConfigurationListView::showContextMenu(const QModelIndex& index, const QPoint& globalPos) {
    if (!model_.idAt(index)) return;
    QMenu* menu = contextMenuFor(index, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void ConfigurationListView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the menu key, Shift+F10) the menu opens on the current row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        showContextMenu(current, viewport()->mapToGlobal(visualRect(current).bottomLeft()));
        return;
    }
    const QPoint pos = viewport()->mapFromGlobal(event->globalPos());
    showContextMenu(indexAt(pos), event->globalPos());
}

void ConfigurationListView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {
    // The rows draw their own disclosure chevron and highlight; the indentation of the sample
    // groups stays the sidebar's ground, also while one of them is selected.
}

void ConfigurationListView::dropEvent(QDropEvent* event) {
    // The list model hands the drop to the handler of the list it landed on (every window has
    // its own list over the one model).
    model_.setDropHandler(dropHandler_);
    QTreeView::dropEvent(event);
    model_.setDropHandler({});
}

void ConfigurationListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QPersistentModelIndex index = indexAt(event->position().toPoint());
    if (pressedRow_.isValid()) index = pressedRow_;
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && model_.kind(index) == RowKind::configuration)
        startRename(index);
}

void ConfigurationListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    pressedRow_ = index;
    if (index.isValid() && model_.kind(index) == RowKind::sampleHeader) {
        if (event->button() == Qt::LeftButton) setExpanded(index, !isExpanded(index));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ConfigurationListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const int key = event->key();
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (current.isValid() && model_.kind(current) == RowKind::sampleHeader &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        setExpanded(current, !isExpanded(current));
        return;
    }
    if (plain && current.isValid()) {
        // Delete does what the row's "delete" does.
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && model_.kind(current) == RowKind::configuration) {
            emit deleteRequested(*model_.idAt(current));
            return;
        }
        // Return chooses the row the keys are at, as Space does; on the chosen row it renames it,
        // as F2 does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!selectionModel()->isSelected(current))
                selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else if (!event->isAutoRepeat()) startRename(current);
            return;
        }
        if (key == Qt::Key_F2 && model_.kind(current) == RowKind::configuration) {
            if (!event->isAutoRepeat()) startRename(current);
            return;
        }
    }
    // The row the keys move to is only marked; it shows where the list shows its rows.
    keyMoving_ = true;
    QTreeView::keyPressEvent(event);
    keyMoving_ = false;
}

// The arrows, Home, End and the page keys move the row the keys are at, marked, without opening
// it: opening each configuration passed over would be slow and would close the editor on the way
// past "Sample". Space, Return and a click open the marked row.
QItemSelectionModel::SelectionFlags ConfigurationListView::selectionCommand(const QModelIndex& index,
                                                                            const QEvent* event) const {
    if (event && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return QItemSelectionModel::NoUpdate;
    }
    return QTreeView::selectionCommand(index, event);
}

bool ConfigurationListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == QAbstractItemView::CurrentChanged && keyMoving_) return false;
    return QTreeView::edit(index, trigger, event);
}

void ConfigurationListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    viewport()->update();
    if (quiet_ || removing_ > 0) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        emit nothingChosen();
        return;
    }
    const QModelIndex row = rows.front();
    switch (model_.kind(row)) {
    case RowKind::configuration: emit configurationChosen(*model_.idAt(row)); break;
    case RowKind::sampleGroup: emit sampleGroupChosen(row.row()); break;
    case RowKind::sampleHeader: break;
    }
}

void ConfigurationListView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!hasFocus()) return;
    // The list's focus mark: its rows' own marks hide under the selection.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 5, 5);
    // The row the keys go on from, while it is not the selected one (when the list first takes
    // the focus, say).
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5, Qt::DotLine));
        painter.drawRoundedRect(QRectF(RowDelegate::highlightRect(visualRect(current))).adjusted(0.5, 0.5, -0.5, -0.5),
                                6, 6);
    }
}

void ConfigurationListView::focusInEvent(QFocusEvent* event) {
    // The row the keys start from, where the list picks it now, is heard once, below.
    focusingIn_ = true;
    QTreeView::focusInEvent(event);
    focusingIn_ = false;
    viewport()->update();
    // Screen readers hear the row the keys go on from, after the list.
    announceCurrentRowSoon(this);
}

void ConfigurationListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Qt's tree announces a new current row as focused even while the list lacks the keyboard (a
    // configuration imported or added by a sheet): only a list that has it does.
    if (hasFocus() && !focusingIn_) QTreeView::currentChanged(current, previous);
    else QAbstractItemView::currentChanged(current, previous);
}

void ConfigurationListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // The rows' heights follow the width: a name wraps onto a second line where it must.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
}

void ConfigurationListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace kq
