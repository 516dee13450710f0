#pragma once

// Colour values that core computes and the views paint, and how legible one is on another: the
// relative luminance and contrast ratio of WCAG 2 (sRGB), and the nearest colour that reaches a
// ratio. Channels are 0 to 255.

#include <cstdint>

namespace kq {

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The relative luminance, 0 (black) to 1 (white).
double relativeLuminance(Rgb color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black on white.
double contrastRatio(Rgb a, Rgb b);

// `over` at `alpha` (0 to 1) painted on `under`.
Rgb blend(Rgb over, Rgb under, double alpha);

// The WCAG minimums: text, and large text or the parts of a control.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kControlContrast = 3.0;

// `ink` as it is where it reaches `ratio` on every one of `grounds` (the stops of a gradient), else
// mixed toward white (on dark grounds) or black (on light ones) just as far as it takes: its hue
// stays, only lighter or darker. Where even white or black falls short, the one of the two that
// comes nearest. A colour it moves comes back in whole channel values.
Rgb legibleOn(Rgb ink, const Rgb* grounds, int count, double ratio = kTextContrast);
inline Rgb legibleOn(Rgb ink, Rgb ground, double ratio = kTextContrast) { return legibleOn(ink, &ground, 1, ratio); }

} // namespace kq
