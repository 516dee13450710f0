/*
 * Answers what a key editor asks about the model without touching a widget: how a width reads and
 * steps, what a new shape does to it, which block switches may change, and what to show for the
 * selected key. Only pickShape changes a key.
 */
#include "views/inspectors/core/DeviceEditRules.h"

#include <cmath>
#include <cstdio>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

std::string keyWidthLabel(double units) {
    std::string text;
    if (std::isfinite(units)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", units);
        text = buffer;
        // Up to two fraction digits: drop trailing zeros, then a bare point.
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
        // A small negative such as -0.001 prints as -0.00 and is trimmed to -0.
        if (text == "-0") text = "0";
    } else {
        text = std::isnan(units) ? "nan" : (units > 0 ? "inf" : "-inf");
    }
    return text + " u";
}

double incrementedWidth(double units) { return units + 0.25; }

// Tests the width before the step: 0.75 goes down to 0.5, and 0.5 stays.
double decrementedWidth(double units) { return units > 0.5 ? units - 0.25 : units; }

bool isWidthStepperEnabled(KeyShape shape) { return shape == KeyShape::square; }

double widthForShape(KeyShape shape, double currentWidth) {
    switch (shape) {
    case KeyShape::square: return currentWidth;
    case KeyShape::enter_JIS: return 1.5;
    default: return 1.0;
    }
}

void pickShape(KeyboardKey& key, KeyShape shape) {
    ActionScope scope("Key Shape");
    key.setKeyShape(shape);
    // A square keeps the width it finds, so going from a 1.5 enter_JIS back to square leaves 1.5.
    const double width = widthForShape(shape, key.unitSize());
    if (width != key.unitSize()) key.setUnitSize(width);
}

// Keeps at least one block on: the switch of the only block still on is disabled, while those of
// the others stay enabled.
bool isBlockSwitchEnabled(BlockFlags flags, Block block) {
    int othersOn = 0;
    for (Block other : kAllBlocks)
        if (other != block && flags.isOn(other)) ++othersOn;
    return !(flags.isOn(block) && othersOn == 0);
}

DeviceEditChoice deviceEditChoice(const Configuration& configuration) {
    DeviceEditChoice choice;
    choice.key = configuration.selections()->keyboardKey();
    // The placeholder key counts as no selection.
    if (!choice.key || choice.key == KeyboardKey::placeholder()) {
        choice.content = DeviceEditContent::hint;
        return choice;
    }
    const auto binding = configuration.keymap()->deviceRowsBinding(std::optional<Uuid>(choice.key->id()));
    if (!binding) {
        choice.content = DeviceEditContent::missingKey;
        return choice;
    }
    choice.content = DeviceEditContent::editor;
    choice.device = binding->get();
    return choice;
}

} // namespace kq
