#include "views/canvas/core/SelectorTexts.h"

namespace kq {

std::string layerButtonText(Layer layer) { return layerName(layer); }

KeycapColor layerButtonFill(Layer layer, Layer selected) {
    if (layer != selected) return KeycapColor::gray;
    const auto color = layerColor(layer);
    return color ? keycapColor(*color) : KeycapColor::white;
}

std::array<Point, 4> parallelogram(Size size) {
    const double d = 0.15 * size.width;
    return {Point{d, 0.0}, Point{size.width, 0.0}, Point{size.width - d, size.height}, Point{0.0, size.height}};
}

ConditionTypeTexts conditionTypeTexts(ConditionType type) {
    switch (type) {
    case ConditionType::appllication:
        return {rawValue(type), "identifier:", "com.example.TextEditor", "Condition Identifier"};
    case ConditionType::input_source: return {rawValue(type), "language:", "ja", "Condition Language"};
    // A number as the placeholder would read as a value the field holds.
    case ConditionType::finger_count: return {rawValue(type), "value:", "number of fingers", "Condition Value"};
    }
    return {"", "", "", ""}; // not a type: nothing to name, and no table to read past
}

} // namespace kq
