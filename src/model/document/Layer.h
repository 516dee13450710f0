#pragma once

#include <cstdint>

namespace kq {

// The nine layers: layer0 is the base layer.
enum class Layer : std::uint8_t { layer0, layer1, layer2, layer3, layer4, layer5, layer6, layer7, layer8 };

inline constexpr int kLayerCount = 9;

} // namespace kq
