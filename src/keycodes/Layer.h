#pragma once

// The nine layers of the target matrix: layer0 is the base layer. JSON form: the raw value string
// ("layer3"), through rawValueJson / rawValueFromJson of model/EnumCoding.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keycodes/MemberEnum.h"

// clang-format off
#define KQ_LAYERS(X) X(layer0) X(layer1) X(layer2) X(layer3) X(layer4) X(layer5) X(layer6) X(layer7) X(layer8)
// clang-format on

namespace kq {

enum class Layer : std::uint8_t { KQ_LAYERS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(Layer, "Layer", KQ_LAYERS)

inline constexpr int kLayerCount = 9;

// The standard named colours that layer-related items are tinted with; the views map them to
// their own colour values.
enum class NamedColor : std::uint8_t { orange, green, purple, blue, yellow, red, cyan, indigo };

// In case order, layer0 first.
constexpr std::array<Layer, kLayerCount> allLayers() { return allMembers<Layer>(); }

// What the editor calls a layer: "Base", "Layer 1" … "Layer 8".
inline std::string layerName(Layer layer) {
    const auto number = static_cast<int>(layer);
    return number == 0 ? std::string("Base") : "Layer " + std::to_string(number);
}

// The tint of a layer; none for layer0 (callers fall back to a colour of their own).
constexpr std::optional<NamedColor> layerColor(Layer layer) {
    if (layer == Layer::layer0) return std::nullopt;
    return static_cast<NamedColor>(static_cast<int>(layer) - 1);
}

} // namespace kq
