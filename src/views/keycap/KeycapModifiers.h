#pragma once

// What a keycap does with the pointer: KeyTopShapeFrame gives a keycap exactly its keytop's size
// and lets only the keytop's outline take the pointer; SelectedOnHover opens the popover of the
// selected key when the pointer comes onto its keycap. OutlineHover turns a widget's pointer
// events into hover changes of the outline, for keycaps that are widgets of their own.

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

#include "model/Binding.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"

class QWidget;

namespace kq {

struct KeyTopShapeFrame {
    KeyShape keyShape = KeyShape::square;
    KeyMetrics keyMetrics;

    // keytopSize of the shape at the metrics.
    QSizeF size() const;
    // The keytop frame centred in the space a caller gives.
    QRectF frame(const QRectF& container) const;
    // The outline in that frame: the keycap's hit-test area.
    QPainterPath outline(const QRectF& container) const;
    // Whether a point of the container's coordinates falls on the keytop (not into the notch of an
    // enter key, not outside a rounded corner).
    bool contains(const QRectF& container, QPointF point) const;
};

// Applied to the keycap of a key: while the key is the selected one, the pointer coming onto the
// keycap sets showPopover to true; leaving it changes nothing here (the popover closes by itself
// once the pointer has left the keycap and the popover). A key that is not selected has no
// hover handler at all.
struct SelectedOnHover {
    bool isSelected = false;
    Binding<bool> showPopover;

    void hoverAction(bool hovering) const;
};

// Hover over a region of a widget (by default its keytop outline): watches the widget's pointer
// events and reports when the pointer comes onto or leaves the region. The widget gets mouse
// tracking; its own handlers still see every event.
class OutlineHover : public QObject {
    Q_OBJECT
public:
    // `region` answers the area in widget coordinates (read on every pointer move, so it follows
    // a changed shape or size).
    OutlineHover(QWidget* widget, std::function<QPainterPath()> region);

    bool isHovered() const { return hovered_; }

signals:
    void hoverChanged(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(bool hovering);

    QWidget* widget_;
    std::function<QPainterPath()> region_;
    bool hovered_ = false;
};

} // namespace kq
