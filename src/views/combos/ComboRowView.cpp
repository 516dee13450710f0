#include "model/document/KeyShape.h"
#include "views/combos/ComboRowView.h"

#include <QApplication>
#include <QRegion>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DragClass.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "recorder/core/RecordingFlag.h"
#include "views/canvas/PopoverView.h"
#include "views/combos/ComboListModel.h"
#include "views/combos/core/ComboFacePlan.h"
#include "views/combos/core/ComboListRules.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

constexpr double kCellHeight = kComboKeySize * key_design::kCellHeight / key_design::kUnit;

// The popover's content: the target editor.
QWidget* comboPopoverContent(const ViewContext& context, const std::shared_ptr<ToDetail>& target) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new PopoverToDetail(context, target, KeyShape::square, KeyMetrics{1.0, kComboKeySize}, content));
    return content;
}

} // namespace

ComboRowView::ComboRowView(const ViewContext& context, std::shared_ptr<Combo> combo,
                           std::shared_ptr<RecordingFlag> nextIndicator, QWidget* parent)
    : QWidget(parent), context_(context), combo_(std::move(combo)), nextIndicator_(std::move(nextIndicator)) {
    setAcceptDrops(true);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverDelayMs);
    // The timer is the row's own: it dies with the row, so it never reaches a row that is gone.
    connect(&hoverTimer_, &QTimer::timeout, this, &ComboRowView::openPopover);
    setMinimumHeight(kRowHeight);
    setMouseTracking(true); // the hover delay starts with the pointer's first move over the cap
    follow();
}

ComboRowView::~ComboRowView() {
    if (popover_) popover_->deleteLater();
}

QSize ComboRowView::sizeHint() const { return {int(kComboListWidth), kRowHeight}; }

QRectF ComboRowView::keytopRect() const { return keytopRectIn(QRectF(rect())); }

QRectF ComboRowView::keytopRectIn(const QRectF& row) {
    const KeyMetrics metrics{1.0, kComboKeySize};
    const QSizeF cell(kComboKeySize, kCellHeight);
    const QPointF origin(row.x() + (row.width() - cell.width()) / 2.0, row.y() + (row.height() - cell.height()) / 2.0);
    const Rect keytop =
        keytopFrame(KeyShape::square, metrics, Rect{origin.x(), origin.y(), cell.width(), cell.height()});
    return {keytop.x, keytop.y, keytop.width, keytop.height};
}

bool ComboRowView::isSelected() const {
    const auto& configuration = context_.viewModel.configuration();
    return configuration && configuration->selections() && configuration->selections()->combo() == combo_;
}

void ComboRowView::follow() {
    // Screen readers name the row by the keys it presses and what it sends.
    const auto& shown = context_.viewModel.configuration();
    setAccessibleName(comboAccessibleName(*combo_, shown && shown->keymap() ? shown->keymap()->enabledOrderedRows()
                                                                            : Keymap::Keys{}));
    context_.watcher.unwatch(this);
    std::vector<ModelWatcher::Target> targets{{combo_.get()}};
    if (const auto& target = combo_->toDetail()) {
        targets.push_back({target.get()});
        if (target->outputAndDisplay_tap()) targets.push_back({target->outputAndDisplay_tap().get()});
        if (target->outputAndDisplay_hold()) targets.push_back({target->outputAndDisplay_hold().get()});
        if (target->withModifier_tap()) targets.push_back({target->withModifier_tap().get()});
    }
    const auto& configuration = context_.viewModel.configuration();
    if (configuration && configuration->selections()) {
        targets.push_back({configuration->selections().get(), Selections::comboField});
        targets.push_back({configuration->selections().get(), Selections::layerField});
    }
    context_.watcher.watch(this, std::move(targets), [this] {
        follow();
        update();
    });
}

void ComboRowView::paintRow(QPainter& painter, const QRectF& row, const Combo& combo,
                            const Configuration* configuration) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected =
        configuration && configuration->selections() && configuration->selections()->combo().get() == &combo;
    const Layer layer = configuration ? configuration->selections()->layer() : Layer::layer0;
    const KeycapPlan plan =
        comboFacePlan(combo, layer, configuration ? configuration->macroCollection().get() : nullptr, selected);
    const QRectF keytop = keytopRectIn(row);

    // The fan, farthest cap first; cap 0 lies under the face.
    const KeyTopView blank{selected, systemColor(plan.hilightColor), KeyShape::square, 1.0};
    for (const FanCap& cap : comboFan(combo.simultaneouses().size())) {
        if (cap.index == 0) continue;
        painter.save();
        painter.setOpacity(cap.opacity);
        painter.translate(keytop.center());
        painter.rotate(cap.rotationDegrees);
        painter.scale(cap.scale, cap.scale);
        painter.translate(-keytop.center());
        blank.paint(painter, keytop, kComboKeySize);
        painter.restore();
    }
    KeycapPainter::paint(painter, keytop, plan);
    painter.restore();
}

void ComboRowView::select() {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || isSelected()) return;
    configuration->selections()->setCombo(combo_); // view state: no undo step
}

void ComboRowView::mousePressEvent(QMouseEvent* event) {
    // A press is no rest: a pending popover (one that would cover the menu of a right click, or
    // open under a click) is called off.
    hoverTimer_.stop();
    awaitingMotion_ = false;
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressPos_ = event->position().toPoint();
}

void ComboRowView::mouseMoveEvent(QMouseEvent* event) {
    if (awaitingMotion_ && event->buttons() == Qt::NoButton && keytopRect().contains(event->position())) {
        awaitingMotion_ = false;
        hoverEntered();
    }
    if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        pressed_ = false;
        emit dragStarted(this);
    }
}

void ComboRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (keytopRect().contains(event->position())) select();
}

void ComboRowView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !keytopRect().contains(event->position())) return;
    pressed_ = false;
    // The recorder works on the selected combo, so this row's combo is selected first.
    select();
    printDiagnostic("double clicked");
    context_.keyboardMonitor().startMonitoring_Combo(nextIndicator_);
}

void ComboRowView::enterEvent(QEnterEvent*) {
    pointerInside_ = true;
    // The delay starts when the pointer moves over the cap, not when a row is laid out under a
    // resting pointer (as a new row is after "Add Combo"). Only an enter on the selected combo
    // counts, so a click that selects the row under the pointer opens nothing; nor does a drop
    // (the pointer rests where it let go) until the pointer has left the row.
    awaitingMotion_ = isSelected() && !quietUntilLeave_;
}

void ComboRowView::leaveEvent(QEvent*) {
    pointerInside_ = false;
    awaitingMotion_ = false;
    quietUntilLeave_ = false;
    // The popover, once open, closes by itself when the pointer has left the cap and the popover.
    hoverTimer_.stop();
}

void ComboRowView::hoverEntered() {
    if (!isSelected()) return;
    hoverTimer_.start();
}

void ComboRowView::openPopover() {
    // Only for a pointer still resting here, and never over an open menu.
    if (!pointerInside_ || QApplication::activePopupWidget() != nullptr) return;
    // Nor for a cap the list has scrolled (wholly or partly) out of sight meanwhile.
    if (!QRegion(keytopRect().toAlignedRect()).subtracted(visibleRegion()).isEmpty()) return;
    setShowPopover(true);
}

void ComboRowView::setShowPopover(bool show) {
    if (!show) {
        if (popover_) popover_->close();
        return;
    }
    if (showsPopover() || !combo_->toDetail()) return;
    if (popover_) popover_->deleteLater();
    popover_ = new PopoverFrame;
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    popover_->setContent(comboPopoverContent(context_, combo_->toDetail()));
    popover_->popup(this, keytopRect().toAlignedRect(), Qt::RightEdge);
}

void ComboRowView::dragEnterEvent(QDragEnterEvent* event) {
    quietUntilLeave_ = true;
    hoverTimer_.stop();
    awaitingMotion_ = false;
    if (hasDragPayload(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void ComboRowView::dragMoveEvent(QDragMoveEvent* event) {
    if (hasDragPayload(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void ComboRowView::dropEvent(QDropEvent* event) {
    const auto drag = decodeDrag(event->mimeData());
    if (!drag) return event->ignore();
    const auto& target = combo_->toDetail();
    if (target && drag->customizeKey) {
        printDiagnostic("customizeKey dropped!");
        ActionScope action("Drop");
        target->applyTap(*drag->customizeKey);
    } else if (target && drag->macro) {
        printDiagnostic("macro dropped!");
        ActionScope action("Drop");
        target->applyTap(*drag->macro);
    }
    event->acceptProposedAction();
}

} // namespace kq
