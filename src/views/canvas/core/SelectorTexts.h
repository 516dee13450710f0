#pragma once

// What the layer buttons and the condition slot editor show: texts, fills and the slanted outline
// of a layer button.

#include <array>
#include <string>
#include <string_view>

#include "keycodes/Layer.h"
#include "model/Geometry.h"
#include "model/document/ConditionType.h"
#include "views/widgets/core/KeycapColor.h"

namespace kq {

// "Base", "Layer 1" … "Layer 8".
std::string layerButtonText(Layer layer);
// The fill of a selected button: white for the base layer, the layer's colour otherwise; every
// button that is not selected is grey.
KeycapColor layerButtonFill(Layer layer, Layer selected);

// Every layer button is 80 by 30 points whatever its text.
inline constexpr Size kLayerButtonSize{80.0, 30.0};

// The slanted outline of a layer button in a rectangle from (0, 0): the top edge shifted right by
// d = 0.15 of the width, the bottom edge ending d short of the right edge. Four corners, from the
// top left, clockwise.
std::array<Point, 4> parallelogram(Size size);

// The condition slot editor's texts for a slot type.
struct ConditionTypeTexts {
    std::string_view segment;     // the type picker's segment
    std::string_view valueLabel;  // beside the value field
    std::string_view placeholder; // of the value field
    std::string_view valueStep;   // the undo step of typing into the value field
};
ConditionTypeTexts conditionTypeTexts(ConditionType type);

} // namespace kq
