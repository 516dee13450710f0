#pragma once

// The size inputs of every key drawing: a key's width in key units and the length of one key unit
// in points. Both come from configuration files, so whoever sizes something with them goes through
// the clamps below; the stored values themselves stay as read.

#include <algorithm>
#include <cmath>

namespace kq {

struct KeyMetrics {
    double unitSize = 1.0;   // the key's width in key units
    double baseSizeX = 65.0; // points per key unit (the configuration's displayKeySize)

    // Usable ranges. A hostile file must not make the canvas allocate absurd sizes.
    static constexpr double kMinKeySize = 16.0;
    static constexpr double kMaxKeySize = 256.0;
    static constexpr double kDefaultKeySize = 65.0;
    static constexpr double kMinUnitSize = 0.25;
    static constexpr double kMaxUnitSize = 20.0;

    // A key size in points fit to draw with: finite and within 16…256; NaN gives the default.
    static double clampedKeySize(double points) {
        if (std::isnan(points)) return kDefaultKeySize;
        return std::clamp(points, kMinKeySize, kMaxKeySize);
    }
    // A width in key units fit to draw with: finite and within 0.25…20; NaN gives one unit.
    static double clampedUnitSize(double units) {
        if (std::isnan(units)) return 1.0;
        return std::clamp(units, kMinUnitSize, kMaxUnitSize);
    }

    // These metrics with both values clamped.
    KeyMetrics clamped() const { return {clampedUnitSize(unitSize), clampedKeySize(baseSizeX)}; }

    friend bool operator==(const KeyMetrics&, const KeyMetrics&) = default;
};

} // namespace kq
