/*
 * Works out stepped widths, the width a shape brings and the label text from plain values, without
 * touching a key.
 */
#include "views/canvas/core/KeyPopoverRules.h"

#include <cmath>
#include <cstdio>

namespace kq {

double widthSteppedUp(double width) { return width + kWidthStep; }

double widthSteppedDown(double width) { return width > kNarrowestSteppedWidth ? width - kWidthStep : width; }

double widthForShape(KeyShape shape, double currentWidth) {
    switch (shape) {
    case KeyShape::square: return currentWidth;
    case KeyShape::enter_JIS: return 1.5;
    default: return 1.0;
    }
}

std::string unitSizeLabel(double width) {
    std::string text;
    if (std::isfinite(width)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", width);
        // Trims zeros before the point, so "1.50" becomes "1.5" and "1.00" becomes "1." and then
        // "1"; -0.001 prints as "-0.00" and ends as "0".
        text = buffer;
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        if (text == "-0") text = "0";
    } else {
        text = std::isnan(width) ? "nan" : (width > 0 ? "inf" : "-inf");
    }
    return text + " u";
}

} // namespace kq
