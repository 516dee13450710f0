#pragma once

#include <Qt>

namespace kq {

// Whether the focus came by the keyboard (Tab, Shift+Tab, a shortcut). Only such focus scrolls to
// its mark: focus given by a click, or given back when a menu or a window closes, leaves every
// scroll where the person left it.
constexpr bool isKeyboardFocus(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace kq
