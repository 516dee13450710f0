#pragma once

// The drawn target-key keyboard of the remap, combo and macro tabs: the full-size keyboard of the
// configuration's region at B = 40, laid out again at once when the region changes. Its cells are
// target-key cells: a cell and its drag payload share one item, and a click or a long press does
// what it does on every target palette.

#include "views/palettes/DrawnKeyboardPane.h"
#include "views/palettes/core/TargetKeyboardLayouts.h"

namespace kq {

class TargetKeyboardView : public DrawnKeyboardPane {
    Q_OBJECT
public:
    TargetKeyboardView(const ViewContext& context, QWidget* parent = nullptr);

    // The keyboard of the latest build; cell i of the surface is its key i.
    const TargetKeyboard& keyboard() const { return keyboard_; }

private:
    TargetKeyboard keyboard_;
};

} // namespace kq
