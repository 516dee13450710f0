#include "views/keycap/core/KeycapInks.h"

namespace kq {

KeycapFace canvasFace(bool isSelected) {
    return isSelected ? KeycapFace{{80, 80, 70}, {50, 50, 70}} : KeycapFace{{51, 49, 42}, {18, 18, 38}};
}

// Opaque, so the legends read the same on any window: white reaches 6:1 or more, the layer colours
// 4.5:1, drawn a little lighter where they need to.
KeycapFace sourcePaletteFace() { return {{84, 84, 90}, {84, 84, 90}}; }
KeycapFace targetPaletteFace() { return {{96, 96, 96}, {60, 60, 60}}; }

Rgb legendInk(Rgb color, double opacity, const KeycapFace& face) {
    // A faded legend is as faint as its opacity makes it on the lighter stop, and no fainter than
    // legible.
    const Rgb shown = blend(color, face.top, opacity);
    const Rgb grounds[] = {face.top, face.bottom};
    return legibleOn(shown, grounds, 2);
}

} // namespace kq
