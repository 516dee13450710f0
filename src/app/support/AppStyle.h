#pragma once

// What the application sets for itself before it builds a window.

#include <QStyle>

#include <thread>

namespace kq {

// Fusion, with one difference no one sees: the arrow of a toolbar's or menu bar's overflow button
// is read when that button first shows, not while the window is built. Reading it at once loads
// every image format plugin before the first frame.
QStyle* makeApplicationStyle();

// Names the application and gives it the style above and its icon. Called by main() before the
// first window, and by the start-up benchmark, which times what main() does.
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
