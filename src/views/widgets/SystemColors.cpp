/*
 * Turns keycap colour names into QColor values and takes the accent and dimmed text colours from
 * palettes, read afresh at each call.
 */
#include "views/widgets/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace kq {

QColor systemColor(KeycapColor color, const QColor& primary) {
    if (color == KeycapColor::primary) return primary;
    return toQColor(keycapRgb(color));
}


QColor accentColor() { return QApplication::palette().color(QPalette::Active, QPalette::Highlight); }

void paintKeyRing(QPainter& painter, const QRectF& rect) {
    // The pen is centred on the edge of `rect`, so the ring reaches 1.25 beyond it.
    painter.setPen(QPen(accentColor(), 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, 6, 6);
}

QColor secondaryForeground(const QPalette& palette) {
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(0.55F);
    return color;
}

} // namespace kq
