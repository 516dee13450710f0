#pragma once

// Palette items: one key of a source-key palette (CustomizeKey_from) or of a target-key palette
// (CustomizeKey_to). Plain objects shared by reference and identified by `id`; the palettes build
// them once and never change them. They travel inside drag payloads and are applied to the model
// by the drop operations of FromDetail, ToDetail, ToDetail_multi and ToDetail_macro.

#include <memory>
#include <optional>
#include <string>

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "coding/Coding.h"
#include "model/Uuid.h"
#include "model/document/KeyShape.h"
#include "keycodes/Layer.h"

namespace kq {

// Fields in JSON order. `unitSize` is kept as read; whoever sizes a cell with it clamps it
// (KeyMetrics::clampedUnitSize).
class CustomizeKey_from {
public:
    CustomizeKey_from(FromKeycode output, std::string display, bool isUsingSFSymbol, double unitSize = 1.0,
                      KeyShape keyShape = KeyShape::square)
        : unitSize(unitSize), keyShape(keyShape), output(output), display(std::move(display)),
          isUsingSFSymbol(isUsingSFSymbol) {}

    Uuid id = Uuid::random();
    bool isCustomized = true;
    double unitSize;   // the cell's width in key units
    KeyShape keyShape; // the cell's outline
    FromKeycode output;
    std::string display;  // a text, or the name of a symbol image
    bool isUsingSFSymbol; // `display` names a symbol image
    std::optional<std::string> helpText;

    // "id", "isCustomized", "unitSize", "keyShape", "output", "display", "isUsingSFSymbol", then
    // "helpText" only when present.
    Json toJson() const;
    // All but "helpText" required; the id is kept. Throws DecodingError only.
    static std::shared_ptr<CustomizeKey_from> fromJson(const Json& value, const CodingPath& path = {});
};

class CustomizeKey_to {
public:
    CustomizeKey_to(ToKeycode output, std::string display, bool isUsingSFSymbol,
                    std::optional<Layer> layerKeyNumber = std::nullopt, double unitSize = 1.0,
                    KeyShape keyShape = KeyShape::square)
        : unitSize(unitSize), keyShape(keyShape), output(output), display(std::move(display)),
          isUsingSFSymbol(isUsingSFSymbol), layerKeyNumber(layerKeyNumber) {}

    Uuid id = Uuid::random();
    bool isCustomized = true;
    double unitSize;
    KeyShape keyShape;
    ToKeycode output;
    std::string display;
    bool isUsingSFSymbol;
    // The layer a layer key switches; absent for every other key.
    std::optional<Layer> layerKeyNumber;
    std::optional<std::string> helpText;

    // The layer a drop writes into an output record: the item's layer, else layer0.
    Layer layerKey() const { return layerKeyNumber.value_or(Layer::layer0); }

    // As CustomizeKey_from, with "layerKeyNumber" (only when present) before "helpText".
    Json toJson() const;
    // "layerKeyNumber" and "helpText" optional; the id is kept. Throws DecodingError only.
    static std::shared_ptr<CustomizeKey_to> fromJson(const Json& value, const CodingPath& path = {});
};

} // namespace kq
