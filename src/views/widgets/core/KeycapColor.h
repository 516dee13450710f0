#pragma once

// The colours keycaps are drawn in, named as the platform's standard colours; the views map each
// to a colour value. Also the layer colour table of the canvas and the tint of an output.

#include <cstdint>

#include "keycodes/Layer.h"
#include "model/Contrast.h"

namespace kq {

enum class KeycapColor : std::uint8_t {
    primary, // the surrounding foreground colour (what a legend without a colour of its own takes)
    white,
    gray,
    red,
    yellow,
    orange,
    green,
    purple,
    blue,
    cyan,
    indigo,
};

constexpr KeycapColor keycapColor(NamedColor color) {
    switch (color) {
    case NamedColor::orange: return KeycapColor::orange;
    case NamedColor::green: return KeycapColor::green;
    case NamedColor::purple: return KeycapColor::purple;
    case NamedColor::blue: return KeycapColor::blue;
    case NamedColor::yellow: return KeycapColor::yellow;
    case NamedColor::red: return KeycapColor::red;
    case NamedColor::cyan: return KeycapColor::cyan;
    case NamedColor::indigo: return KeycapColor::indigo;
    }
    return KeycapColor::white;
}

// The value of a named colour (the platform's vivid variant, which suits the dark keycaps);
// `primary` takes `primary`.
constexpr Rgb keycapRgb(KeycapColor color, Rgb primary = {255, 255, 255}) {
    switch (color) {
    case KeycapColor::primary: return primary;
    case KeycapColor::white: return {255, 255, 255};
    case KeycapColor::gray: return {142, 142, 147};
    case KeycapColor::red: return {255, 69, 58};
    case KeycapColor::yellow: return {255, 214, 10};
    case KeycapColor::orange: return {255, 159, 10};
    case KeycapColor::green: return {48, 209, 88};
    case KeycapColor::purple: return {191, 90, 242};
    case KeycapColor::blue: return {10, 132, 255};
    case KeycapColor::cyan: return {100, 210, 255};
    case KeycapColor::indigo: return {94, 92, 230};
    }
    return primary;
}

// The canvas's table: layer0 white, then orange, green, purple, blue, yellow, red, cyan, indigo.
constexpr KeycapColor layerTableColor(Layer layer) {
    const auto named = layerColor(layer);
    return named ? keycapColor(*named) : KeycapColor::white;
}

// The tint of an output: the colour of the layer it switches to (layerKey 1 to 8), otherwise the
// table's colour of the layer being edited.
constexpr KeycapColor outputTint(Layer layerKey, Layer selectedLayer) {
    const auto named = layerColor(layerKey);
    return named ? keycapColor(*named) : layerTableColor(selectedLayer);
}

} // namespace kq
