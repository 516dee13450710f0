#pragma once

// The platform's named colours as colour values. The vivid variants suit both the dark keycaps
// and the window's light or dark controls.

#include <QColor>

#include "platform/RgbColor.h"
#include "views/widgets/core/KeycapColor.h"

class QPainter;
class QPalette;
class QRectF;

namespace kq {

// A named colour; `primary` stands for the surrounding foreground and is returned as given.
QColor systemColor(KeycapColor color, const QColor& primary = QColor(Qt::white));

// The accent colour of the window (its palette's highlight).
QColor accentColor();
// The ring that marks the key the keyboard is at, drawn around `rect`.
void paintKeyRing(QPainter& painter, const QRectF& rect);
// A dimmed foreground for secondary content in `palette`.
QColor secondaryForeground(const QPalette& palette);

} // namespace kq
