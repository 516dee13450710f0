#include "views/widgets/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace kq {

QColor systemColor(KeycapColor color, const QColor& primary) {
    switch (color) {
    case KeycapColor::primary: return primary;
    case KeycapColor::white: return QColor(255, 255, 255);
    case KeycapColor::gray: return QColor(142, 142, 147);
    case KeycapColor::red: return QColor(255, 69, 58);
    case KeycapColor::yellow: return QColor(255, 214, 10);
    case KeycapColor::orange: return QColor(255, 159, 10);
    case KeycapColor::green: return QColor(48, 209, 88);
    case KeycapColor::purple: return QColor(191, 90, 242);
    case KeycapColor::blue: return QColor(10, 132, 255);
    case KeycapColor::cyan: return QColor(100, 210, 255);
    case KeycapColor::indigo: return QColor(94, 92, 230);
    }
    return primary;
}

QColor accentColor() { return QApplication::palette().color(QPalette::Active, QPalette::Highlight); }

void paintKeyRing(QPainter& painter, const QRectF& rect) {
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
