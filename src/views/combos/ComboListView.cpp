#include "model/document/KeyShape.h"
#include "views/combos/ComboListView.h"

#include <QAbstractButton>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/Contrast.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "platform/RgbColor.h"
#include "recorder/core/RecordingFlag.h"
#include "views/combos/ComboListModel.h"
#include "views/combos/ComboRowView.h"
#include "views/combos/core/ComboFacePlan.h"
#include "views/combos/core/ComboListRules.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapViews.h"
#include "views/widgets/FocusMarkedListView.h"
#include "views/widgets/ScrolledHover.h"
#include "views/widgets/ShownTextLimit.h"
#include "views/widgets/SwitchButton.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

// The "Add Combo" cell: a grey one-unit square cap at the fixed size 65 with a white plus, and the
// recorder's marker while a new combo's key is awaited. The grey is as dark as it takes for the
// plus to read as a legend does.
class AddComboButton : public QAbstractButton {
public:
    AddComboButton(std::shared_ptr<RecordingFlag> marker, QWidget* parent)
        : QAbstractButton(parent), marker_(std::move(marker)) {
        setAccessibleName(QStringLiteral("Add Combo"));
        setToolTip(QStringLiteral("Add Combo"));
        setFixedSize(qRound(kComboKeySize), qRound(kComboKeySize * key_design::kCellHeight / key_design::kUnit));
        subscription_ = marker_->subscribe([this](bool) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double margin = kComboKeySize * key_design::kKeytopMargin / key_design::kUnit;
        const QRectF face(margin, margin, kComboKeySize * 169.0 / key_design::kUnit,
                          kComboKeySize * 164.0 / key_design::kUnit);
        const double radius = kComboKeySize * key_design::kCornerRadius / key_design::kUnit;
        QPainterPath path;
        path.addRoundedRect(face, radius, radius);
        // Dimmed while the configuration holds all the combos it may.
        static const QColor grey = toQColor(legibleOn(Rgb{142, 142, 147}, Rgb{255, 255, 255}, kTextContrast));
        const QColor cap = !isEnabled() ? QColor(142, 142, 147, 90) : isDown() ? grey.darker(115) : grey;
        painter.fillPath(path, cap);
        const RecordingIndicatorView marker{KeyMetrics{1.0, kComboKeySize}, KeyShape::square};
        if (marker_->value()) marker.paint(painter, face, 1.0);
        // plus.circle.fill, white, at 65 × 50 / 190.
        const double d = kComboKeySize * 50.0 / key_design::kUnit;
        const QRectF circle(face.center().x() - d / 2, face.center().y() - d / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.setPen(QPen(cap, d / 8, Qt::SolidLine, Qt::RoundCap));
        const double arm = d * 0.28;
        painter.drawLine(QPointF(circle.center().x() - arm, circle.center().y()),
                         QPointF(circle.center().x() + arm, circle.center().y()));
        painter.drawLine(QPointF(circle.center().x(), circle.center().y() - arm),
                         QPointF(circle.center().x(), circle.center().y() + arm));
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accentColor(), 2.0));
            painter.drawRoundedRect(face.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        }
    }

private:
    std::shared_ptr<RecordingFlag> marker_;
    RecordingFlag::Subscription subscription_;
};

// The key count's font: the caption size.
QFont countFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// Where a row's key count is painted: on the lower right corner of its cap, by the key size, in a
// small badge of its own that keeps it readable over the cap's edge and the fan behind it.
QRectF countLabelIn(const QRectF& row, const QString& text, const QFont& font, double keySize) {
    const QFontMetricsF metrics(countFont(font));
    const QSizeF size(std::max(metrics.horizontalAdvance(text) + 8, metrics.height()), metrics.height());
    const LabelOffset offset = comboCountLabelOffset(keySize);
    const QPointF centre = ComboRowView::keytopRectIn(row).center() + QPointF(offset.x, offset.y);
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

// Paints each row as the combo row draws it, with its key count, and marks the current row while
// the list has the keyboard focus.
class ComboRowDelegate : public QAbstractItemDelegate {
public:
    explicit ComboRowDelegate(ComboListView* list) : QAbstractItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto combo = list_->model()->combo(index);
        if (!combo) return;
        const auto& configuration = configurationOf(option.widget);
        const QRectF row(option.rect);
        ComboRowView::paintRow(*painter, row, *combo, configuration.get());
        const QString count = index.data(ComboListModel::KeyCountRole).toString();
        const QRectF label =
            countLabelIn(row, count, option.font, configuration ? configuration->displayKeySize() : 65.0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 0.8));
        painter->setBrush(option.palette.color(QPalette::Base));
        const qreal round = label.height() / 2;
        painter->drawRoundedRect(label.adjusted(0.4, 0.4, -0.4, -0.4), round, round);
        painter->setFont(countFont(option.font));
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(label, Qt::AlignCenter, count);
        if (option.state & QStyle::State_HasFocus) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(accentColor(), 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(row.adjusted(2, 2, -2, -2), 6, 6);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {qRound(kComboKeySize), ComboRowView::kRowHeight};
    }

    // A row widget follows its row: a row inserted while a layout is pending would otherwise stay
    // where it was made, over the first row, and take its clicks.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    std::shared_ptr<Configuration> configurationOf(const QWidget*) const { return list_->configuration(); }
    ComboListView* list_;
};

// The rows' item view, with the keys of a list (FocusMarked): Delete for the row's "delete" and the
// menu key for the row's menu.
class ComboRowsView : public FocusMarkedListView {
public:
    explicit ComboRowsView(QWidget* parent) : FocusMarkedListView(parent) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        // The cap's glow marks the selected combo; the view paints no highlight of its own.
        QPalette clear = palette();
        clear.setColor(QPalette::Highlight, Qt::transparent);
        setPalette(clear);
    }
};

} // namespace

ComboListView::ComboListView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), nextIndicator_(RecordingFlag::make()), model_(new ComboListModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Combo List"), this);
    QFont small = title->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    title->setFont(small);
    header->addWidget(title);
    header->addStretch();
    sortSwitch_ = new SwitchButton(QString(), this);
    sortSwitch_->setCheckable(true);
    sortSwitch_->setChecked(true);
    sortSwitch_->setToolTip(kSortHelp);
    // Screen readers hear what the switch does; its help text stays the tooltip.
    sortSwitch_->setAccessibleName(QStringLiteral("Sort by Key Count"));
    connect(sortSwitch_, &QAbstractButton::toggled, this, &ComboListView::setSorted);
    header->addWidget(sortSwitch_);
    layout->addLayout(header);

    view_ = new ComboRowsView(this);
    view_->setObjectName(QStringLiteral("comboRows"));
    view_->setAccessibleName(QStringLiteral("Combo List"));
    view_->setModel(model_);
    model_->setKeys([this] {
        const auto& configuration = context_.viewModel.configuration();
        return configuration && configuration->keymap() ? configuration->keymap()->enabledOrderedRows()
                                                        : Keymap::Keys{};
    });
    view_->setItemDelegate(new ComboRowDelegate(this));
    // A row the wheel scrolls away from under a resting pointer is left, as by a move: its pending
    // popover is called off, and the row scrolled under the pointer is entered.
    followPointerOnScroll(view_);
    view_->viewport()->setAcceptDrops(true);
    view_->viewport()->installEventFilter(this);
    layout->addWidget(view_, 1);
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { makeRowWidgets(first, last); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList picked = view_->selectionModel()->selectedIndexes();
        if (!picked.isEmpty()) currentPicked(picked.front());
    });
    auto* rowsView = static_cast<ComboRowsView*>(view_);
    rowsView->deleteRequested = [this](const QModelIndex& index) {
        if (auto combo = model_->combo(index)) deleteCombo(combo);
    };
    rowsView->menuRequested = [this](const QModelIndex& index, QPoint global) {
        const auto combo = model_->combo(index);
        if (!combo) return;
        QMenu* menu = rowMenu(combo, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    };

    // The footer stays below the rows, whole, however far they scroll.
    footer_ = new QWidget(this);
    footer_->setAcceptDrops(true);
    footer_->installEventFilter(this);
    auto* footerLayout = new QHBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 2, 0, 2);
    footerLayout->addStretch();
    addButton_ = new AddComboButton(nextIndicator_, footer_);
    connect(addButton_, &QAbstractButton::clicked, this, [this] { addCombo(); });
    footerLayout->addWidget(addButton_);
    footerLayout->addStretch();
    layout->addWidget(footer_);
    // The sort switch lies beside the rows' caps, above them: a row's popover, which opens right of
    // its cap, keeps clear of it where the window has room. (The "add" cap lies below the caps, left
    // of where a popover opens.)
    PopoverFrame::keepClear(sortSwitch_);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

int ComboListView::paneWidth(const QStyle& style) {
    return qRound(kComboListWidth) + style.pixelMetric(QStyle::PM_ScrollBarExtent);
}

int ComboListView::paneHeight(int rows) {
    // The margins and spacing, the header (the sort switch's line), the rows and the footer (the
    // "add" cap and its margins), as the constructor lays them out.
    constexpr int header = 21;
    const int footer = qRound(kComboKeySize * key_design::kCellHeight / key_design::kUnit) + 4;
    return 4 + header + 4 + rows * ComboRowView::kRowHeight + 4 + footer + 4;
}

QSize ComboListView::sizeHint() const { return {qRound(kComboListWidth), qRound(height_)}; }

QSize ComboListView::minimumSizeHint() const {
    // The header, one row and the footer.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int header = layout()->itemAt(0)->sizeHint().height();
    const int least = margins.top() + header + spacing + ComboRowView::kRowHeight + spacing +
                      footer_->sizeHint().height() + margins.bottom();
    return {qRound(kComboListWidth), std::min(least, qRound(height_))};
}

void ComboListView::setSorted(bool sorted) {
    if (sorted == isSorted_) return;
    isSorted_ = sorted;
    if (sortSwitch_->isChecked() != sorted) sortSwitch_->setChecked(sorted);
    rebuild();
}

ComboArray::Combos ComboListView::sortedCombos() const {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration) return {};
    return displayedCombos(configuration->currentComboArrayBinding().get(), isSorted_);
}

std::vector<ComboRowView*> ComboListView::rows() const {
    std::vector<ComboRowView*> rows;
    for (int row = 0; row < model_->rowCount(); ++row)
        rows.push_back(qobject_cast<ComboRowView*>(view_->indexWidget(model_->index(row))));
    return rows;
}

double ComboListView::keySize() const {
    const auto& configuration = context_.viewModel.configuration();
    return configuration ? configuration->displayKeySize() : 65.0;
}

QString ComboListView::countText(int row) const {
    return model_->index(row).data(ComboListModel::KeyCountRole).toString();
}

QRectF ComboListView::countLabelRect(int row) const {
    return countLabelIn(QRectF(view_->visualRect(model_->index(row))), countText(row), view_->font(), keySize());
}

void ComboListView::follow() {
    const auto& configuration = context_.viewModel.configuration();
    context_.watcher.unwatch(this);
    if (configuration)
        context_.watcher.watchConfiguration(this, configuration.get(),
                                            [this](const ModelWatcher::Batch& batch) { onBatch(batch); });
    rebuild();
    model_->allRowsChanged();
}

void ComboListView::onBatch(const ModelWatcher::Batch& batch) {
    const auto& configuration = context_.viewModel.configuration();
    const std::shared_ptr<Combo> selectedBefore =
        model_->rowCount() > 0 ? model_->combo(view_->currentIndex()) : nullptr;
    rebuild();
    // Only the rows an edit touched are painted again; the selection repaints its old and new row,
    // a new layer or key size every row.
    const auto* selections = configuration ? configuration->selections().get() : nullptr;
    if (!selections) return;
    if (ModelWatcher::touches(batch, selections, Selections::layerField) ||
        ModelWatcher::touches(batch, configuration.get(), Configuration::displayKeySizeField)) {
        model_->allRowsChanged();
        view_->viewport()->update();
        return;
    }
    model_->rowsTouched(batch);
    if (ModelWatcher::touches(batch, selections, Selections::comboField)) {
        model_->rowChanged(model_->rowOf(selectedBefore));
        model_->rowChanged(model_->rowOf(selections->combo()));
    }
}

void ComboListView::rebuild() {
    const auto& configuration = context_.viewModel.configuration();
    if (configuration && configuration->keymap() && configuration->keymap()->main()) {
        height_ = configuration->keymap()->main()->layoutSize(context_.viewModel.keyMetrics()).height;
        // As tall as the main device where the editor has the room; lower, its rows scroll
        // between the header and the footer, which stay in sight.
        setMaximumHeight(qRound(height_));
        updateGeometry();
    }
    setFixedWidth(qRound(kComboListWidth));
    // The view moves its current row off a removed row by itself; that is not a pick.
    showingSelection_ = true;
    model_->setCombos(sortedCombos());
    showingSelection_ = false;
    showSelection();
    showRoom();
}

void ComboListView::showRoom() {
    const auto& configuration = context_.viewModel.configuration();
    const bool room = !configuration || configuration->canAddCombos();
    addButton_->setEnabled(room);
    addButton_->setToolTip(room ? QStringLiteral("Add Combo") : comboLimitText());
}

QString ComboListView::comboLimitText() {
    return QString::fromStdString(countLimitText(maxConfigurationCombos, "combos"));
}

bool ComboListView::hasRoom() {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || configuration->canAddCombos()) return true;
    showLimitNotice(addButton_, comboLimitText());
    return false;
}

void ComboListView::makeRowWidgets(int first, int last) {
    for (int at = first; at <= last; ++at) {
        const QModelIndex index = model_->index(at);
        const auto combo = model_->combo(index);
        auto* row = new ComboRowView(context_, combo, nextIndicator_);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, combo](QPoint pos) {
            QMenu* menu = rowMenu(combo, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(pos));
        });
        connect(row, &ComboRowView::dragStarted, this, &ComboListView::startRowDrag);
        view_->setIndexWidget(index, row);
    }
}

// The view's current row follows Selections.combo; a row picked by the keyboard writes it.
void ComboListView::showSelection() {
    const auto& configuration = context_.viewModel.configuration();
    const int row = configuration ? model_->rowOf(configuration->selections()->combo()) : -1;
    const QModelIndex index = model_->index(row);
    if (index == view_->currentIndex() && view_->selectionModel()->isSelected(index)) return;
    showingSelection_ = true;
    if (index.isValid()) {
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(index);
    } else {
        // Nothing selected: the keys go on from the current row (the one beside a combo just
        // deleted), as in every list of the window, so a second Delete deletes it.
        view_->selectionModel()->clearSelection();
    }
    showingSelection_ = false;
}

void ComboListView::currentPicked(const QModelIndex& current) {
    if (showingSelection_) return;
    const auto combo = model_->combo(current);
    const auto& configuration = context_.viewModel.configuration();
    if (!combo || !configuration || configuration->selections()->combo() == combo) return;
    configuration->selections()->setCombo(combo); // view state: no undo step
}

std::shared_ptr<Combo> ComboListView::append(std::shared_ptr<Combo> combo) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration) return combo;
    auto binding = configuration->currentComboArrayBinding();
    auto combos = binding.get();
    combos.push_back(combo);
    binding.set(std::move(combos));
    configuration->selections()->setCombo(combo);
    return combo;
}

void ComboListView::addCombo() {
    if (!hasRoom()) return;
    ActionScope action("Add Combo");
    append(std::make_shared<Combo>(std::make_shared<ToDetail>()));
}

void ComboListView::addCombo(const CustomizeKey_to& customizeKey) {
    if (!hasRoom()) return;
    ActionScope action("Add Combo");
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    combo->toDetail()->applyTap(customizeKey);
    append(std::move(combo));
}

void ComboListView::deleteCombo(const std::shared_ptr<Combo>& combo) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration) return;
    // Through the list's binding, which moves the selection off a combo it drops.
    auto binding = configuration->currentComboArrayBinding();
    auto combos = binding.get();
    const auto found = std::ranges::find(combos, combo);
    if (found == combos.end()) return;
    ActionScope action("Delete Combo");
    combos.erase(found);
    binding.set(std::move(combos));
}

void ComboListView::replaceCombo(const std::shared_ptr<Combo>& combo, const std::shared_ptr<Combo>& with) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration) return;
    auto binding = configuration->currentComboArrayBinding();
    auto combos = binding.get();
    const auto found = std::ranges::find(combos, combo);
    if (found == combos.end()) return;
    *found = with;
    binding.set(std::move(combos));
}

void ComboListView::moveCombos(const std::set<std::size_t>& offsets, std::size_t destination) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || isSorted_) return;
    auto binding = configuration->currentComboArrayBinding();
    auto combos = binding.get();
    auto moved = movedElements(combos, offsets, destination);
    if (moved == combos) return;
    ActionScope action("Move Combo");
    binding.set(std::move(moved));
}

QMenu* ComboListView::rowMenu(const std::shared_ptr<Combo>& combo, QWidget* parent) {
    auto* menu = new QMenu(parent);
    std::weak_ptr<Combo> weak = combo;
    QPointer<ComboListView> self(this);
    // The keyboard's way to what a double-click on the row does: record this combo, then walk on.
    QAction* record = menu->addAction(QStringLiteral("Record Key"));
    connect(record, &QAction::triggered, menu, [self, weak] {
        if (auto combo = weak.lock(); combo && self) self->recordCombo(combo);
    });
    QAction* remove = menu->addAction(QStringLiteral("delete"));
    remove->setProperty("destructive", true);
    connect(remove, &QAction::triggered, menu, [self, weak] {
        if (auto combo = weak.lock(); combo && self) self->deleteCombo(combo);
    });
    return menu;
}

void ComboListView::recordCombo(const std::shared_ptr<Combo>& combo) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || context_.viewModel.isPlaceholder()) return;
    // The recorder works on the selected combo.
    configuration->selections()->setCombo(combo);
    context_.keyboardMonitor().startMonitoring_Combo(nextIndicator_, RecordingStart::command);
}

bool ComboListView::dropOnFooter(const QMimeData* data) {
    const auto drag = decodeDrag(data);
    if (!drag) return false;
    // Only a target-palette key makes a combo; anything else is taken and does nothing.
    if (!drag->customizeKey) return true;
    if (!hasRoom()) return false;
    addCombo(*drag->customizeKey);
    return true;
}

int ComboListView::rowIndexAt(QPoint pos) const {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (pos.y() < view_->visualRect(model_->index(row)).center().y()) return row;
    }
    return model_->rowCount();
}

void ComboListView::startRowDrag(ComboRowView* row) {
    if (isSorted_) return;
    const int at = model_->rowOf(row->combo());
    if (at < 0) return;
    auto* mime = new QMimeData;
    mime->setData(kRowMime, QByteArray::number(qint64(at)));
    auto* drag = new QDrag(row);
    drag->setMimeData(mime);
    drag->setPixmap(view_->viewport()->grab(view_->visualRect(model_->index(at))));
    drag->exec(Qt::MoveAction);
}

bool ComboListView::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (watched == footer_) {
        if (type == QEvent::Drop) {
            if (dropOnFooter(drop->mimeData())) drop->acceptProposedAction();
            else drop->ignore();
        } else if (hasDragPayload(drop->mimeData())) {
            drop->acceptProposedAction();
        } else {
            drop->ignore();
        }
        return true;
    }
    if (watched == view_->viewport()) {
        if (isSorted_ || !drop->mimeData()->hasFormat(kRowMime)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            bool ok = false;
            const auto from = drop->mimeData()->data(kRowMime).toLongLong(&ok);
            if (ok && from >= 0) moveCombos({std::size_t(from)}, std::size_t(rowIndexAt(drop->position().toPoint())));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ComboListView::paintEvent(QPaintEvent*) {
    // The list's rounded panel with its faint shadow.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    painter.setPen(QPen(QColor(0, 0, 0, 84), 2));
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.drawPath(path);
}

} // namespace kq
