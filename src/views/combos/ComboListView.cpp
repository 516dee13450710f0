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
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "recorder/core/RecordingFlag.h"
#include "views/combos/ComboRowView.h"
#include "views/combos/core/ComboFacePlan.h"
#include "views/combos/core/ComboListRules.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapViews.h"
#include "views/widgets/SwitchButton.h"

namespace kq {

namespace {

// The "Add Combo" cell: a grey one-unit square cap at the fixed size 65 with a white plus, and the
// recorder's marker while a new combo's key is awaited.
class AddComboButton : public QAbstractButton {
public:
    AddComboButton(std::shared_ptr<RecordingFlag> marker, QWidget* parent)
        : QAbstractButton(parent), marker_(std::move(marker)) {
        setAccessibleName(QStringLiteral("Add Combo"));
        setToolTip(QStringLiteral("Add Combo"));
        setFixedSize(qRound(kComboKeySize), qRound(kComboKeySize * 185.0 / 190.0));
        subscription_ = marker_->subscribe([this](bool) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double margin = kComboKeySize * 10.5 / 190.0;
        const QRectF face(margin, margin, kComboKeySize * 169.0 / 190.0, kComboKeySize * 164.0 / 190.0);
        const double radius = kComboKeySize * 15.0 / 190.0;
        QPainterPath path;
        path.addRoundedRect(face, radius, radius);
        painter.fillPath(path, isDown() ? QColor(120, 120, 124) : QColor(142, 142, 147));
        const RecordingIndicatorView marker{KeyMetrics{1.0, kComboKeySize}, KeyShape::square};
        if (marker_->value()) marker.paint(painter, face, 1.0);
        // plus.circle.fill, white, at 65 × 50 / 190.
        const double d = kComboKeySize * 50.0 / 190.0;
        const QRectF circle(face.center().x() - d / 2, face.center().y() - d / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.setPen(QPen(QColor(142, 142, 147), d / 8, Qt::SolidLine, Qt::RoundCap));
        const double arm = d * 0.28;
        painter.drawLine(QPointF(circle.center().x() - arm, circle.center().y()),
                         QPointF(circle.center().x() + arm, circle.center().y()));
        painter.drawLine(QPointF(circle.center().x(), circle.center().y() - arm),
                         QPointF(circle.center().x(), circle.center().y() + arm));
    }

private:
    std::shared_ptr<RecordingFlag> marker_;
    RecordingFlag::Subscription subscription_;
};

} // namespace

ComboListView::ComboListView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), nextIndicator_(RecordingFlag::make()) {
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
    sortSwitch_->setAccessibleName(kSortHelp);
    connect(sortSwitch_, &QAbstractButton::toggled, this, &ComboListView::setSorted);
    header->addWidget(sortSwitch_);
    layout->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    rowsBox_ = new QWidget(content);
    rowsBox_->setAcceptDrops(true);
    rowsBox_->installEventFilter(this);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    contentLayout->addWidget(rowsBox_);

    footer_ = new QWidget(content);
    footer_->setAcceptDrops(true);
    footer_->installEventFilter(this);
    auto* footerLayout = new QHBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 4, 0, 4);
    footerLayout->addStretch();
    addButton_ = new AddComboButton(nextIndicator_, footer_);
    connect(addButton_, &QAbstractButton::clicked, this, [this] { addCombo(); });
    footerLayout->addWidget(addButton_);
    footerLayout->addStretch();
    contentLayout->addWidget(footer_);
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(&context_.viewModel, &ViewModel::configurationChanged, this, [this] { follow(); });
    follow();
}

QSize ComboListView::sizeHint() const { return {qRound(kComboListWidth), qRound(height_)}; }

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

void ComboListView::follow() {
    const auto& configuration = context_.viewModel.configuration();
    context_.watcher.unwatch(this);
    // Any change of the configuration may move the rows, their counts or the main device's
    // height; one pass per batch.
    if (configuration)
        context_.watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch&) { rebuild(); });
    rebuild();
}

void ComboListView::rebuild() {
    const auto& configuration = context_.viewModel.configuration();
    const ComboArray::Combos combos = sortedCombos();
    const double keySize = configuration ? configuration->displayKeySize() : 65.0;
    if (configuration && configuration->keymap() && configuration->keymap()->main()) {
        height_ = configuration->keymap()->main()->layoutSize(context_.viewModel.keyMetrics()).height;
        setFixedHeight(qRound(height_));
    }
    setFixedWidth(qRound(kComboListWidth));

    // Rows are kept per combo and only put in their new order; new combos get new rows.
    std::vector<ComboRowView*> rows;
    std::vector<QLabel*> labels;
    std::vector<ComboRowView*> old = rows_;
    std::vector<QLabel*> oldLabels = counts_;
    for (const auto& combo : combos) {
        const auto found = std::ranges::find_if(old, [&](ComboRowView* r) { return r && r->combo() == combo; });
        if (found != old.end()) {
            const auto at = std::size_t(found - old.begin());
            rows.push_back(*found);
            labels.push_back(oldLabels[at]);
            *found = nullptr;
            continue;
        }
        auto* row = new ComboRowView(context_, combo, nextIndicator_, rowsBox_);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, combo](QPoint pos) {
            QMenu* menu = rowMenu(combo, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(pos));
        });
        connect(row, &ComboRowView::dragStarted, this, &ComboListView::startRowDrag);
        auto* count = new QLabel(row);
        QFont caption = count->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        count->setFont(caption);
        count->setForegroundRole(QPalette::PlaceholderText);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        rows.push_back(row);
        labels.push_back(count);
    }
    for (auto* row : old) {
        if (!row) continue;
        row->hide();
        row->deleteLater();
    }
    if (rows != rows_) {
        for (auto* row : rows) rowsLayout_->removeWidget(row);
        for (auto* row : rows) {
            rowsLayout_->addWidget(row);
            row->show();
        }
    }
    rows_ = std::move(rows);
    counts_ = std::move(labels);
    shown_ = combos;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QString text = QString::number(combos[i]->simultaneouses().size());
        if (counts_[i]->text() != text) {
            counts_[i]->setText(text);
            counts_[i]->adjustSize();
        }
        rows_[i]->update();
    }
    // The count labels sit towards the lower right of each cap, by the configuration's key size.
    const LabelOffset offset = comboCountLabelOffset(keySize);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ComboRowView* row = rows_[i];
        QLabel* count = counts_[i];
        const QPointF centre(row->sizeHint().width() / 2.0, row->sizeHint().height() / 2.0);
        const QPointF at = centre + QPointF(offset.x, offset.y) - QPointF(count->width() / 2.0, count->height() / 2.0);
        count->move(at.toPoint());
        count->raise();
    }
    update();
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
    ActionScope action("Add Combo");
    append(std::make_shared<Combo>(std::make_shared<ToDetail>()));
}

void ComboListView::addCombo(const CustomizeKey_to& customizeKey) {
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
    QAction* remove = menu->addAction(QStringLiteral("delete"));
    remove->setProperty("destructive", true);
    std::weak_ptr<Combo> weak = combo;
    QPointer<ComboListView> self(this);
    connect(remove, &QAction::triggered, menu, [self, weak] {
        if (auto combo = weak.lock(); combo && self) self->deleteCombo(combo);
    });
    return menu;
}

bool ComboListView::dropOnFooter(const QMimeData* data) {
    const auto drag = decodeDrag(data);
    if (!drag) return false;
    // Only a target-palette key makes a combo; anything else is taken and does nothing.
    if (drag->customizeKey) addCombo(*drag->customizeKey);
    return true;
}

int ComboListView::rowIndexAt(QPoint pos) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRect r = rows_[i]->geometry();
        if (pos.y() < r.center().y()) return int(i);
    }
    return int(rows_.size());
}

void ComboListView::startRowDrag(ComboRowView* row) {
    if (isSorted_) return;
    const auto found = std::ranges::find(rows_, row);
    if (found == rows_.end()) return;
    auto* mime = new QMimeData;
    mime->setData(kRowMime, QByteArray::number(qint64(found - rows_.begin())));
    auto* drag = new QDrag(row);
    drag->setMimeData(mime);
    drag->setPixmap(row->grab());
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
    if (watched == rowsBox_) {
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
