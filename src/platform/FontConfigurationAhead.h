#pragma once

// The system's font configuration (fontconfig's files and font caches), loaded on a thread of its
// own while the application starts. Qt loads it at the first text a window measures, on the
// window's thread, before the first frame; begun before the QApplication is made, it is loaded
// meanwhile, mostly while that thread waits for the display server.

#include <thread>

namespace kq {

class FontConfigurationAhead {
public:
    // Begins the loading; does nothing where Qt's fonts are not fontconfig's.
    FontConfigurationAhead();
    ~FontConfigurationAhead(); // waits
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

    // Waits for the loading, when it still runs. Called before the window is made, which measures
    // text: Qt would otherwise load the configuration a second time beside this one.
    void wait();

private:
    std::thread thread_;
};

} // namespace kq
