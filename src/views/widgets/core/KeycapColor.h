#pragma once

// The colours keycaps are drawn in, named as the platform's standard colours; the views map each
// to a colour value. Also the layer colour table of the canvas and the tint of an output.

#include <cstdint>

#include "keycodes/Layer.h"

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
