#pragma once

// The bare keycap face: the keytop outline filled with a dark vertical gradient, lighter while
// selected, with a glow of the highlight colour around a selected face.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include "model/Geometry.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"

class QPainter;

namespace kq {

// An outline of core as a painter path, moved to `origin`.
QPainterPath painterPath(const KeyOutline& outline, QPointF origin = {});
// The outline of a keytop filling `rect` (its size gives the outline, its origin the place).
QPainterPath keytopPath(KeyShape shape, const KeyMetrics& metrics, const QRectF& rect);

// A keytop's face without glow: the outline filled with a vertical gradient from `top` to
// `bottom`. Drawn from a kept picture where one blit gives the same pixels (see devicePlacement),
// else filled in place.
void paintKeytopFace(QPainter& painter, const QRectF& keytop, KeyShape shape, const KeyMetrics& metrics,
                     const QColor& top, const QColor& bottom);

struct KeyTopView {
    bool isSelected = false;
    QColor hilightColor = QColor(Qt::white);
    KeyShape keyShape = KeyShape::square;
    double unitSize = 1.0;

    // The gradient's two colours, top and bottom.
    static QColor topColor(bool isSelected);
    static QColor bottomColor(bool isSelected);

    // Paints the face into `keytop` (normally the keytop frame of the shape at B = keySize). The
    // glow reaches up to 1.5·m outside it, inside the gap between two keys.
    void paint(QPainter& painter, const QRectF& keytop, double keySize) const;
};

} // namespace kq
