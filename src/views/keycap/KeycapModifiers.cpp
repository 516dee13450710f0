/*
 * Centres a keytop's frame in a container for layout and hit tests, and turns a widget's pointer
 * events into hover changes. OutlineHover filters the events, tests the pointer's position against
 * a region it asks for afresh, and emits hoverChanged only when the answer flips.
 */
#include "views/keycap/KeycapModifiers.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "views/keycap/KeyTopView.h"
#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

QSizeF KeyTopShapeFrame::size() const {
    const Size s = keytopSize(keyShape, keyMetrics);
    return {s.width, s.height};
}

QRectF KeyTopShapeFrame::frame(const QRectF& container) const {
    QRectF rect(QPointF(0, 0), size());
    rect.moveCenter(container.center());
    return rect;
}

QPainterPath KeyTopShapeFrame::outline(const QRectF& container) const {
    return keytopPath(keyShape, keyMetrics, frame(container));
}

bool KeyTopShapeFrame::contains(const QRectF& container, QPointF point) const {
    const QRectF keytop = frame(container);
    // The plain rectangle test comes first, so a point outside it never costs building the outline
    // path.
    if (!keytop.contains(point)) return false;
    return outline(container).contains(point);
}

void SelectedOnHover::hoverAction(bool hovering) const {
    if (isSelected && hovering && showPopover.set) showPopover.set(true);
}

OutlineHover::OutlineHover(QWidget* widget, std::function<QPainterPath()> region)
    : QObject(widget), widget_(widget), region_(std::move(region)) {
    // Without tracking, mouse moves arrive only while a button is held.
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

bool OutlineHover::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::Enter: update(region_ && region_().contains(static_cast<QEnterEvent*>(event)->position())); break;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        if (event->type() == QEvent::MouseMove)
            update(region_ && region_().contains(static_cast<QMouseEvent*>(event)->position()));
        else update(region_ && region_().contains(static_cast<QHoverEvent*>(event)->position()));
        break;
    case QEvent::Leave:
    // A widget hidden under the pointer ends its hover as well.
    case QEvent::Hide: update(false); break;
    default: break;
    }
    return false;
}

void OutlineHover::update(bool hovering) {
    if (hovering == hovered_) return;
    // Stored before the signal, so a slot that asks isHovered() gets the new state.
    hovered_ = hovering;
    emit hoverChanged(hovering);
}

} // namespace kq
