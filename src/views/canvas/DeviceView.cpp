#include "views/canvas/DeviceView.h"
#include "views/canvas/DrawnKeySize.h"

#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/core/KeyCellLegends.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/PopoverFrame.h"
#include "views/widgets/SystemColors.h"
#include "runtime/SlideTransition.h"
#include "runtime/WorkAhead.h"

namespace kq {

namespace {

std::shared_ptr<Rows> rowsOf(const DeviceRows& device, Block block) {
    switch (block) {
    case Block::main: return device.mainRows();
    case Block::sub: return device.subRows();
    case Block::tenkey: break;
    }
    return device.tenkeyRows();
}

QPoint rounded(double x, double y) {
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

} // namespace

DeviceView::DeviceView(const ViewContext& context, Devices device, QWidget* parent, KeyCellFactory cells)
    : QWidget(parent), context_(context), device_(device), factory_(std::move(cells)) {
    // The plate shows no name; its place in the strip says which device it is.
    setAccessibleName(QString::fromUtf8(rawValue(device).data(), qsizetype(rawValue(device).size())));
    relayout();
    // The add strips of the deviceEdit tab are some hundred buttons on a large keyboard: made
    // while the window is idle, the tab's first showing does not wait for them.
    queueEditingControlsAhead();
}

std::shared_ptr<DeviceRows> DeviceView::deviceRows() const {
    return context_.viewModel.configuration()->keymap()->deviceRows(device_);
}

bool DeviceView::isDeviceEdit() const {
    return context_.viewModel.configuration()->selections()->tab() == SelectedTab::deviceEdit;
}

double DeviceView::padding() const {
    // Half a corner button, so the buttons centred on the plate's corners fit in the widget.
    return CanvasScale(drawnKeySize(this, *context_.viewModel.configuration())).plateButtonSize().width / 2 + 1;
}

QRectF DeviceView::plateRect() const { return QRectF(padding(), padding(), plate_.size.width, plate_.size.height); }

void DeviceView::relayout(StripChange stripChange) {
    const auto device = deviceRows();
    plate_ = kq::plateLayout(*device, drawnKeySize(this, *context_.viewModel.configuration()));
    const double pad = padding();

    for (Block block : kAllBlocks) {
        const std::size_t i = index(block);
        const auto rows = rowsOf(*device, block);
        const BlockPlace* place = blockPlace(block);
        // A block object replaced in the model gets new views; otherwise they are kept.
        if (rowsViews_[i] && rowsViews_[i]->rows() != rows) {
            rowsViews_[i]->deleteLater();
            rowsViews_[i] = nullptr;
        }
        if (addViews_[i] && addViews_[i]->rows() != rows) {
            addViews_[i]->deleteLater();
            addViews_[i] = nullptr;
        }
        if (!place) {
            if (rowsViews_[i]) rowsViews_[i]->hide();
            continue;
        }
        if (!rowsViews_[i]) rowsViews_[i] = new RowsView(context_, rows, this, factory_);
        else rowsViews_[i]->relayout();
        rowsViews_[i]->move(rounded(pad + place->frame.x, pad + place->frame.y));
        rowsViews_[i]->show();
    }
    placeEditingControls(stripChange);

    setFixedSize(static_cast<int>(std::ceil(plate_.size.width + 2 * pad)),
                 static_cast<int>(std::ceil(plate_.size.height + 2 * pad)));
    update();
}

const BlockPlace* DeviceView::blockPlace(Block block) const {
    for (const BlockPlace& place : plate_.blocks)
        if (place.block == block) return &place;
    return nullptr;
}

void DeviceView::placeEditingControls(StripChange stripChange) {
    const double b = drawnKeySize(this, *context_.viewModel.configuration());
    const bool editing = isDeviceEdit();
    const double pad = padding();
    const auto device = deviceRows();
    for (Block block : kAllBlocks) {
        const std::size_t i = index(block);
        const BlockPlace* place = blockPlace(block);
        const bool wanted = place && editing;
        const bool shown = addViews_[i] && !addViews_[i]->isHidden();
        // Once a change waits for the window's paint, a later one in the same turn waits with it (the
        // deviceEdit tab's keys refitted to its pane as it comes).
        if (wanted != shown && (stripChange == StripChange::afterPaint || stripsPosted_) && isVisible()) {
            // Strips leaving take no pointer meanwhile; they show nothing until it comes anyway.
            if (shown) addViews_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (!stripsPosted_) {
                stripsPosted_ = true;
                // Behind the window's paint; during a tab's slide, each plate's after a frame of its own.
                afterFrame(this, [this] {
                    stripsPosted_ = false;
                    placeEditingControls();
                });
            }
            continue;
        }
        if (!wanted) {
            if (addViews_[i]) addViews_[i]->hide();
            continue;
        }
        if (!addViews_[i]) addViews_[i] = new RowsAddButtonView(context_, rowsOf(*device, block), this);
        else addViews_[i]->relayout();
        addViews_[i]->move(rounded(pad + place->frame.x - addViews_[i]->originOffset(), pad + place->frame.y));
        addViews_[i]->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        addViews_[i]->show();
        addViews_[i]->raise();
    }

    // The corner buttons, sized from B: made again when B changes.
    if (minus_ && (!editing || buttonKeySize_ != b)) {
        // Not while the tab stays: the device popover, anchored at the gear, would close with it.
        if (!editing) corners_->hide();
        delete std::exchange(minus_, nullptr);
        delete std::exchange(gear_, nullptr);
    }
    if (editing && !minus_) {
        if (!corners_) {
            corners_ = new QWidget(this);
            corners_->setObjectName(QStringLiteral("plateCorners"));
            corners_->hide();
        }
        const CanvasScale scale(b);
        const QSizeF size(scale.plateButtonSize().width, scale.plateButtonSize().height);
        gear_ = new OnHoverButtonView(
            QStringLiteral("gear"), accentColor(), size, [this] { openDeviceDetail(); }, corners_);
        gear_->setAccessibleName(QStringLiteral("Device Settings"));
        minus_ = new OnHoverButtonView(
            QStringLiteral("minus"), systemColor(KeycapColor::red), size, [this] { removeDevice(); }, corners_);
        minus_->setAccessibleName(QStringLiteral("Remove Device"));
        buttonKeySize_ = b;
    }
    if (minus_) {
        // At the plate's origin, so the buttons' places are the plate's; it takes the pointer only
        // on them.
        corners_->setGeometry(0, 0, static_cast<int>(std::ceil(plate_.size.width + 2 * pad)),
                              static_cast<int>(std::ceil(plate_.size.height + 2 * pad)));
        minus_->move(rounded(pad + plate_.minusButton.x, pad + plate_.minusButton.y));
        gear_->move(rounded(pad + plate_.gearButton.x, pad + plate_.gearButton.y));
        minus_->show();
        gear_->show();
        corners_->setMask(QRegion(minus_->geometry()) + QRegion(gear_->geometry()));
        corners_->show();
        corners_->raise();
        // A gear made anew (another key size) takes the open popover's arrow along.
        if (popover_ && popover_->isVisible() && popover_->anchorWidget() != gear_) popover_->reanchor(gear_);
    }
    if (!editing && popover_) popover_->close();
}

void DeviceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The keyboard left with the deviceEdit tab (for the macro tab): its strips and corner buttons
    // go now, hidden with it at no cost, rather than show again with the next tab's keyboard, some
    // hundred widgets, only to go after its frame.
    if (!context_.viewModel.isPlaceholder() && isDeviceEdit()) return;
    for (RowsAddButtonView* adds : addViews_)
        if (adds) adds->hide();
    if (corners_) corners_->hide();
}

bool DeviceView::showingPopover() const { return popover_ && popover_->isVisible(); }

void DeviceView::removeDevice() {
    const Devices named = deviceRows()->sectionDetail()->section();
    kq::removeDevice(*context_.viewModel.configuration()->keymap(), named);
}

void DeviceView::openDeviceDetail(const QString& identifier) {
    if (popover_) popover_->close();
    // Opened by a click and holding text fields: it may take the keyboard. Its arrow points at the
    // gear that opened it.
    popover_ = new PopoverFrame(this, PopoverFrame::Opening::click);
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    auto* detail = new DeviceDetailView(context_, device_);
    QLineEdit* field = nullptr;
    for (DeviceIdentifier each : {DeviceIdentifier::vendor, DeviceIdentifier::product, DeviceIdentifier::location}) {
        if (identifierKeyName(each) != identifier) continue;
        IdentifierGroup* group = detail->identifierGroup(static_cast<int>(each));
        group->setExpanded(true);
        field = group->field();
    }
    popover_->setContent(detail);
    if (gear_) popover_->popup(gear_, {}, Qt::BottomEdge);
    else popover_->popup(this, plateRect().toAlignedRect(), Qt::BottomEdge);
    if (field) field->setFocus(Qt::OtherFocusReason);
}

void DeviceView::buildEditingControlsAhead() {
    if (isDeviceEdit()) return;
    const auto device = deviceRows();
    for (Block block : kAllBlocks) {
        const std::size_t i = index(block);
        if (addViews_[i] || !blockPlace(block)) continue;
        // As placeEditingControls() makes them, hidden until the deviceEdit tab shows them.
        addViews_[i] = new RowsAddButtonView(context_, rowsOf(*device, block), this);
        addViews_[i]->hide();
    }
}

void DeviceView::queueEditingControlsAhead() {
    if (editingAheadQueued_) return;
    editingAheadQueued_ = true;
    workAhead(this, [this] { buildEditingControlsAhead(); });
    // A piece for each tab: each keeps a click waiting no longer than it takes.
    for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::remap, SelectedTab::combo})
        workAhead(this, [this, tab] { drawKeycapsAhead(tab); });
}

void DeviceView::drawKeycapsAhead(SelectedTab tab) {
    const auto& configuration = context_.viewModel.configuration();
    if (!configuration || configuration->selections()->tab() == tab) return;
    KeyCellContext shownIn = KeyCellContext::of(*configuration);
    shownIn.tab = tab;
    // At the key size that tab fits the keys to, which may not be this one's.
    shownIn.keySize = drawnKeySizeIn(this, *configuration, tab);
    const QSize sight = window()->size();
    const qreal ratio = devicePixelRatioF();
    QImage scratch;
    for (KeyboardKeyView* cell : findChildren<KeyboardKeyView*>()) {
        const auto& key = cell->keyboardKey();
        if (!key || KeyboardKeyView::isGapIn(*key, tab)) continue;
        // The keys a window of this size shows from the keyboard's start, where each tab opens it.
        const QPoint at = cell->mapTo(parentWidget() ? parentWidget() : this, QPoint(0, 0));
        if (at.x() >= sight.width() || at.y() >= sight.height()) continue;
        const Rect face = keyCellLayout(key->keyShape(), KeyMetrics{key->unitSize(), shownIn.keySize}.clamped()).keytop;
        const QRectF keytop(face.x, face.y, face.width, face.height);
        const QSize pixels = (keytop.size() * ratio).toSize();
        if (pixels.isEmpty()) continue;
        if (scratch.width() < pixels.width() || scratch.height() < pixels.height()) {
            scratch = QImage(pixels.expandedTo(scratch.size()), QImage::Format_ARGB32_Premultiplied);
            scratch.setDevicePixelRatio(ratio);
        }
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        KeycapPainter::paint(painter, keytop, keyCellPlan(*key, shownIn, false));
    }
}

void DeviceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = plateRect();
    // A device without blocks is smaller than its corner radius allows: keep the corners round.
    const double radius = std::min(plate_.cornerRadius, std::min(plate.width(), plate.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(plate, radius, radius);
    QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
    gradient.setColorAt(0.0, QColor(200, 200, 190));
    gradient.setColorAt(1.0, QColor(150, 150, 160));
    painter.fillPath(path, gradient);
}

} // namespace kq
