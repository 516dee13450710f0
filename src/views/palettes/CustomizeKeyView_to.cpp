#include "views/palettes/CustomizeKeyView_to.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "platform/DragPayload.h"
#include "views/keycap/KeyTopView.h"
#include "views/keycap/KeycapPainter.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/keycap/core/KeytopOutline.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/widgets/Animations.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

constexpr qreal kHoverScale = 1.1;
constexpr int kHoverMs = 200;

QRectF toQRect(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

KeyMetrics cellMetrics(const CustomizeKeyView_to& cell) {
    return KeyMetrics{cell.customizeKey_to->unitSize, cell.displayKeySize}.clamped();
}

KeyCellLayout layoutOf(const CustomizeKeyView_to& cell) {
    return keyCellLayout(cell.customizeKey_to->keyShape, cellMetrics(cell), {cell.origin.x(), cell.origin.y()});
}

KeycapPlan legendPlan(const CustomizeKey_to& item, const KeyMetrics& metrics) {
    return labelledKeycap(item.keyShape, metrics, item.display, item.isUsingSFSymbol,
                          targetLegendColor(item.layerKeyNumber));
}

TargetKeySurface::DragRunner& dragRunner() {
    static TargetKeySurface::DragRunner runner = [](QDrag& drag) { drag.exec(Qt::CopyAction); };
    return runner;
}

} // namespace

// --- the cell ----------------------------------------------------------------------------------

CustomizeKeyView_to CustomizeKeyView_to::make(std::shared_ptr<CustomizeKey_to> item, double displayKeySize) {
    CustomizeKeyView_to cell;
    cell.drag = DragClass{.customizeKey = item};
    cell.customizeKey_to = std::move(item);
    cell.displayKeySize = displayKeySize;
    return cell;
}

QRectF CustomizeKeyView_to::cellRect() const { return toQRect(layoutOf(*this).cell); }

QRectF CustomizeKeyView_to::keytopRect() const { return toQRect(layoutOf(*this).keytop); }

bool CustomizeKeyView_to::hits(QPointF point) const {
    const KeyCellLayout layout = layoutOf(*this);
    return KeytopHitShape(customizeKey_to->keyShape, cellMetrics(*this), layout.keytop)
        .contains({point.x(), point.y()});
}

QString CustomizeKeyView_to::toolTip() const { return QString::fromStdString(targetKeyHelpText(*customizeKey_to)); }

QString CustomizeKeyView_to::accessibleName() const {
    return QString::fromStdString(customizeKey_to->display) + QStringLiteral(" (") +
           QString::fromStdString(describeTargetKey(customizeKey_to->output)) + QLatin1Char(')');
}

void CustomizeKeyView_to::paint(QPainter& painter, qreal scale) const {
    const KeyMetrics metrics = cellMetrics(*this);
    const QRectF keytop = keytopRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (scale != 1.0) {
        const QPointF centre = cellRect().center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    // Two greys from top to bottom, each at half opacity.
    QLinearGradient face(keytop.topLeft(), keytop.bottomLeft());
    face.setColorAt(0.0, QColor(150, 150, 150, 128));
    face.setColorAt(1.0, QColor(80, 80, 80, 128));
    painter.fillPath(keytopPath(customizeKey_to->keyShape, metrics, keytop), face);
    KeycapPainter::paintLegends(painter, keytop, legendPlan(*customizeKey_to, metrics));
    painter.restore();
}

QPixmap CustomizeKeyView_to::dragPreview(double configurationKeySize, qreal dpr) const {
    const KeyMetrics metrics = targetPreviewMetrics(configurationKeySize);
    const Size size = keytopSize(customizeKey_to->keyShape, metrics);
    QPixmap pixmap(QSize(int(std::ceil(size.width * dpr)), int(std::ceil(size.height * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF keytop(0, 0, size.width, size.height);
    painter.fillPath(keytopPath(customizeKey_to->keyShape, metrics, keytop), QColor(142, 142, 147, 128));
    KeycapPainter::paintLegends(painter, keytop, legendPlan(*customizeKey_to, metrics));
    return pixmap;
}

// --- the surface -------------------------------------------------------------------------------

TargetKeySurface::TargetKeySurface(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(kTargetLongPressMs);
    connect(&longPressTimer_, &QTimer::timeout, this, &TargetKeySurface::longPressed);
}

TargetKeySurface::~TargetKeySurface() = default;

void TargetKeySurface::setContent(std::vector<SurfaceHeader> headers, std::vector<CustomizeKeyView_to> cells,
                                  QSize size) {
    resetPress();
    for (auto& [cell, transition] : growth_) delete transition;
    growth_.clear();
    hovered_.reset();
    headers_ = std::move(headers);
    cells_ = std::move(cells);
    contentSize_ = size;
    setFixedHeight(size.height());
    setMinimumWidth(size.width());
    updateGeometry();
    update();
}

std::optional<std::size_t> TargetKeySurface::cellAt(QPointF point) const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].cellRect().contains(point) && cells_[i].hits(point)) return i;
    return std::nullopt;
}

qreal TargetKeySurface::scaleOf(std::size_t cell) const {
    const auto found = growth_.find(cell);
    return found == growth_.end() ? 1.0 : found->second->value();
}

TargetKeySurface::DragRunner TargetKeySurface::setDragRunner(DragRunner runner) {
    return std::exchange(dragRunner(), std::move(runner));
}

Transition& TargetKeySurface::growth(std::size_t cell) {
    auto& transition = growth_[cell];
    if (!transition) {
        transition = new Transition(1.0, this);
        connect(transition, &Transition::valueChanged, this, qOverload<>(&QWidget::update));
    }
    return *transition;
}

void TargetKeySurface::setHovered(std::optional<std::size_t> cell) {
    if (cell == hovered_) return;
    if (hovered_) growth(*hovered_).setTarget(1.0, kHoverMs, QEasingCurve::InOutQuad);
    hovered_ = cell;
    if (hovered_) growth(*hovered_).setTarget(kHoverScale, kHoverMs, QEasingCurve::InOutQuad);
    update();
}

void TargetKeySurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont headerFont = font();
    headerFont.setBold(true);
    painter.setFont(headerFont);
    painter.setPen(secondaryForeground(palette()));
    for (const auto& header : headers_)
        if (header.rect.intersects(event->rect()))
            painter.drawText(header.rect, Qt::AlignLeft | Qt::AlignVCenter, header.title);

    // Grown cells last, over their neighbours.
    std::vector<std::size_t> grown;
    const QRectF dirty = QRectF(event->rect()).adjusted(-8, -8, 8, 8);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const qreal scale = scaleOf(i);
        if (scale != 1.0) {
            grown.push_back(i);
            continue;
        }
        if (cells_[i].cellRect().intersects(dirty)) cells_[i].paint(painter);
    }
    for (std::size_t i : grown) cells_[i].paint(painter, scaleOf(i));
}

void TargetKeySurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    resetPress();
    pressed_ = cellAt(event->position());
    if (!pressed_) return;
    pressPoint_ = event->position();
    if (targetKeyLongPressOffered(context_.viewModel.configuration()->selections()->tab())) longPressTimer_.start();
    event->accept();
}

void TargetKeySurface::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        setHovered(cellAt(event->position()));
        return;
    }
    if (!pressed_ || longPressFired_) return;
    const qreal distance = std::hypot(event->position().x() - pressPoint_.x(), event->position().y() - pressPoint_.y());
    if (distance > kTargetLongPressSlop) {
        // Moved too far for a long press or a click.
        longPressTimer_.stop();
        pressCancelled_ = true;
    }
    if (distance >= QApplication::startDragDistance()) {
        const std::size_t cell = *pressed_;
        resetPress();
        startDrag(cell);
    }
}

void TargetKeySurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const auto pressed = pressed_;
    const bool click = pressed && !longPressFired_ && !pressCancelled_ && cellAt(event->position()) == pressed;
    resetPress();
    if (!click || context_.viewModel.isPlaceholder()) return;
    tapTargetKey(*context_.viewModel.configuration(), *cells_[*pressed].customizeKey_to);
}

void TargetKeySurface::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

bool TargetKeySurface::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto cell = cellAt(help->pos())) {
            QToolTip::showText(help->globalPos(), cells_[*cell].toolTip(), this,
                               cells_[*cell].cellRect().toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void TargetKeySurface::longPressed() {
    if (!pressed_) return;
    // From here on the press is a long press only: its release neither clicks nor walks.
    longPressFired_ = true;
    if (context_.viewModel.isPlaceholder()) return;
    longPressTargetKey(*context_.viewModel.configuration(), *cells_[*pressed_].customizeKey_to);
}

void TargetKeySurface::startDrag(std::size_t cell) {
    auto* drag = new QDrag(this);
    drag->setMimeData(makeMimeData(cells_[cell].drag));
    const QPixmap preview =
        cells_[cell].dragPreview(context_.viewModel.configuration()->displayKeySize(), devicePixelRatioF());
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(int(preview.deviceIndependentSize().width() / 2),
                            int(preview.deviceIndependentSize().height() / 2)));
    dragRunner()(*drag);
    drag->deleteLater();
}

void TargetKeySurface::resetPress() {
    longPressTimer_.stop();
    pressed_.reset();
    longPressFired_ = false;
    pressCancelled_ = false;
}

} // namespace kq
