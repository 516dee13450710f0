#pragma once

// Colour values between core (Rgb, 0 to 255 a channel) and Qt.

#include <QColor>

#include "model/Contrast.h"

namespace kq {

inline QColor toQColor(const Rgb& rgb) {
    return QColor::fromRgbF(float(rgb.r / 255.0), float(rgb.g / 255.0), float(rgb.b / 255.0));
}

inline Rgb toRgb(const QColor& color) {
    const QColor c = color.toRgb();
    return {c.redF() * 255.0, c.greenF() * 255.0, c.blueF() * 255.0};
}

} // namespace kq
