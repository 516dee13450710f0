#pragma once

// What the application sets for itself before it builds a window.

namespace kq {

// Names the application, on which the paths of its store and settings depend; may be called before
// the QApplication is made.
void nameApplication();

// Names the application and gives it its style (AppStyle) and its icon, which the windows get
// right after the first one's first frame. Called by main() before the first window, and by the
// start-up benchmark, which times what main() does.
void setUpApplication();

} // namespace kq
