#pragma once

// The faces keycaps are drawn on and the inks their legends take there. Every legend reaches a
// contrast of 4.5:1 on its face, a faded one too: a colour that falls short on a face is drawn
// lighter, as far as it takes, keeping its hue; one that reaches it is drawn as it is.

#include "model/Contrast.h"
#include "views/widgets/core/KeycapColor.h"

namespace kq {

// A face: a vertical gradient from `top` to `bottom`, opaque.
struct KeycapFace {
    Rgb top;
    Rgb bottom;
    friend bool operator==(const KeycapFace&, const KeycapFace&) = default;
};

// The key cells, popovers and inspector keycaps: a dark gradient, lighter while selected.
KeycapFace canvasFace(bool isSelected);
// The palettes' keys: grey, a little lighter than the canvas's keys; target keys with a gradient.
KeycapFace sourcePaletteFace();
KeycapFace targetPaletteFace();

// The ink of a legend of `color` at `opacity` on `face`: legible on both of the face's stops.
Rgb legendInk(Rgb color, double opacity, const KeycapFace& face);

} // namespace kq
