#pragma once

// What the application sets for itself before it builds a window.

#include <QStyle>

namespace kq {

// Fusion, with one difference no one sees: the arrow of a toolbar's or menu bar's overflow button
// is read when that button first shows, not while the window is built. Reading it at once loads
// every image format plugin before the first frame.
QStyle* makeApplicationStyle();

// Names the application and gives it the style above and its icon. Called by main() before the
// first window, and by the start-up benchmark, which times what main() does.
void setUpApplication();

} // namespace kq
