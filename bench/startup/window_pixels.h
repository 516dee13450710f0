#pragma once

// Reading a window's pixels and counting their colours, for the start-up observer and its poller
// alike: both decide by the same count whether a frame shows content, on a screen made ready the
// same way.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace keyquilt_startup {

// Milliseconds of the monotonic clock.
inline double clockMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Windows of the program may be gone by the time they are asked about.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// A window with no background of its own shows what was on the screen before it (the last
// program's window) until it draws: the screen is cleared to one colour first, so such a window
// does not pass for content.
inline void clearScreen(Display* display) {
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XSync(display, False);
}

// Ahead of the program on a busy machine, where allowed, so that frames are read as they come; the
// program, started after, runs as it would have. Under a real-time policy already (chrt), both keep it.
inline void runAheadOfTheProgram() {
    if (sched_getscheduler(0) != SCHED_OTHER) return;
    sched_param priority{};
    priority.sched_priority = 1;
    sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority);
}

inline void writePicture(XImage& image, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(&image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>((pixel >> 16) & 0xff),
                                          static_cast<unsigned char>((pixel >> 8) & 0xff),
                                          static_cast<unsigned char>(pixel & 0xff)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    std::fclose(out);
}

// The window's pixels, read through shared memory when the server offers it (a read of a large
// window over the socket takes long enough to slow the program's own drawing). The memory, as large
// as the screen, is attached before the program starts, so no read waits for that.
class PixelReader {
public:
    explicit PixelReader(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        const std::size_t bytes =
            std::size_t(DisplayWidth(display, screen)) * std::size_t(DisplayHeight(display, screen)) * 4;
        if (!XShmQueryExtension(display)) return;
        info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (info_.shmid < 0) return;
        void* memory = shmat(info_.shmid, nullptr, 0);
        shmctl(info_.shmid, IPC_RMID, nullptr); // gone once both sides let go of it
        if (memory == reinterpret_cast<void*>(-1)) return;
        std::memset(memory, 0, bytes); // its pages are there before the first read
        info_.shmaddr = static_cast<char*>(memory);
        info_.readOnly = False;
        attached_ = XShmAttach(display, &info_);
        XSync(display, False);
        // The server's first write into the memory costs it a fault a page: done now, not in the
        // first read of the window.
        if (attached_) {
            XImage* screenImage =
                XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                ZPixmap, info_.shmaddr, &info_, unsigned(DisplayWidth(display, screen)),
                                unsigned(DisplayHeight(display, screen)));
            if (screenImage) {
                XShmGetImage(display, DefaultRootWindow(display), screenImage, 0, 0, AllPlanes);
                screenImage->data = nullptr;
                XDestroyImage(screenImage);
            }
        }
    }
    PixelReader(const PixelReader&) = delete;
    PixelReader& operator=(const PixelReader&) = delete;

    // Distinct colours, counted up to just over `cap`; -1 when the window could not be read.
    // `readAt` is when the pixels had come (before they were counted).
    // The picture is written to `shot` (PPM) when one is named.
    int colours(Window window, int width, int height, std::size_t cap, double* readAt, const std::string& shot) {
        XImage* image = nullptr;
        if (attached_) {
            const int screen = DefaultScreen(display_);
            image = XShmCreateImage(display_, DefaultVisual(display_, screen), unsigned(DefaultDepth(display_, screen)),
                                    ZPixmap, info_.shmaddr, &info_, unsigned(width), unsigned(height));
            if (image && !XShmGetImage(display_, window, image, 0, 0, AllPlanes)) {
                image->data = nullptr;
                XDestroyImage(image);
                return -1;
            }
        } else {
            image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        }
        if (!image) return -1;
        *readAt = clockMs();
        std::vector<unsigned long> seen;
        const bool direct = image->bits_per_pixel == 32;
        unsigned long previous = ~0ul;
        for (int y = 0; y < image->height && seen.size() <= cap; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(image->data + std::size_t(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = direct ? row[x] & 0xffffffu : XGetPixel(image, x, y);
                if (pixel == previous) continue; // most pixels repeat their neighbour: the scan stays quick
                previous = pixel;
                if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) {
                    seen.push_back(pixel);
                    if (seen.size() > cap) break;
                }
            }
        }
        if (!shot.empty()) writePicture(*image, shot);
        if (attached_) image->data = nullptr; // the shared memory is not the image's to free
        XDestroyImage(image);
        return int(seen.size());
    }

    // Before the display is closed.
    void release() {
        if (!info_.shmaddr) return;
        if (attached_) XShmDetach(display_, &info_);
        XSync(display_, False);
        shmdt(info_.shmaddr);
        info_.shmaddr = nullptr;
        attached_ = false;
    }

private:
    Display* display_;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

} // namespace keyquilt_startup
