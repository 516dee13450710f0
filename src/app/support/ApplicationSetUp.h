#pragma once

// What the application sets for itself before it builds a window.

#include <thread>

namespace kq {

// Names the application, on which the paths of its store and settings depend; may be called before
// the QApplication is made.
void nameApplication();

// Names the application and gives it its style (AppStyle) and its icon, which the windows get
// right after the first one's first frame. Called by main() before the first window, and by the
// start-up benchmark, which times what main() does.
void setUpApplication();

// Reads the system's list of fonts on a thread of its own, from construction, so that this
// happens while the store is opened and the window is built rather than when the window first
// measures text. Waits for the thread when destroyed; make it after the QApplication.
class FontListReader {
public:
    FontListReader();
    ~FontListReader();
    FontListReader(const FontListReader&) = delete;
    FontListReader& operator=(const FontListReader&) = delete;

private:
    std::thread thread_;
};

} // namespace kq
