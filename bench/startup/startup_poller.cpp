// A check of the start-up observer that shares nothing with its damage path: it polls, every
// millisecond or so, whether a new top-level window of a program is viewable and, once it is,
// reads the window's pixels, until they show content (more than N distinct colours, as the
// observer counts them). Times are the monotonic clock's (milliseconds), the clock the observer's
// launch time is given on, so the two measure the same process from the same instant.
//
//     keyquilt_startup_poller [--colours N] [--timeout-ms T] [--period-us P] [--shot FILE] [--verbose]
//
// Prints "ready" once it watches the screen (start the program after that), then one line of
// key=value pairs: viewable_clock_ms (the first poll that found the window viewable),
// content_clock_ms (when the first read that showed content had the pixels), content_after_clock_ms
// (the read before it, or the map: the content came in between), the reads and the blank ones among
// them, and the longest read. Exits 1 when no content came within the timeout. The program's
// window is the first viewable top-level window, made after the start, that names a process
// (_NET_WM_PID): a window manager's frame around it names none.

#include <X11/Xatom.h>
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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double clockMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

bool namesProcess(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                          &after, &data) == Success &&
                       type == XA_CARDINAL && items == 1;
    if (data) XFree(data);
    return named;
}

void writePicture(XImage& image, const std::string& path) {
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
        const std::size_t bytes = std::size_t(DisplayWidth(display, screen)) * std::size_t(DisplayHeight(display, screen)) * 4;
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
                XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)), ZPixmap,
                                info_.shmaddr, &info_, unsigned(DisplayWidth(display, screen)),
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
    // The picture that shows content is written to `shot` (PPM) when one is named.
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
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + std::size_t(y) * image->bytes_per_line);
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
        if (!shot.empty() && seen.size() > cap) writePicture(*image, shot);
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

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: keyquilt_startup_poller [--colours N] [--timeout-ms T] [--period-us P] [--shot FILE] [--verbose]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::size_t minColours = 8;
    double timeoutMs = 10000;
    long periodUs = 1000;
    bool verbose = false;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--verbose") {
            verbose = true;
            continue;
        }
        if (i + 1 >= argc) usage();
        if (argument == "--colours") minColours = std::strtoul(argv[++i], nullptr, 10);
        else if (argument == "--timeout-ms") timeoutMs = std::atof(argv[++i]);
        else if (argument == "--period-us") periodUs = std::atol(argv[++i]);
        else if (argument == "--shot") shot = argv[++i];
        else usage();
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keyquilt_startup_poller: cannot open the display (DISPLAY)\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    // A window with no background of its own shows what was on the screen before it (the last
    // program's window) until it draws: the screen is cleared to one colour first.
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XSync(display, False);
    PixelReader reader(display);

    // Polls on time, also on a busy machine; it sleeps between them, so the program runs as it
    // would have.
    if (sched_getscheduler(0) == SCHED_OTHER) {
        sched_param priority{};
        priority.sched_priority = 1;
        sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority);
    }

    std::printf("ready\n");
    std::fflush(stdout);
    const double started = clockMs();

    struct Candidate {
        Window window;
        bool named = false;
    };
    std::vector<Candidate> candidates;
    Window client = 0;
    double viewableAt = -1, contentAt = -1, lastBlankAt = -1, longestReadMs = 0;
    int reads = 0, blankReads = 0;
    std::size_t colours = 0;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (contentAt < 0 && clockMs() - started < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root && !event.xcreatewindow.override_redirect)
                candidates.push_back({event.xcreatewindow.window});
        }
        const auto viewableSize = [&](Window window, int* width, int* height) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
                attributes.c_class != InputOutput || attributes.width < 64 || attributes.height < 64)
                return false;
            *width = attributes.width;
            *height = attributes.height;
            return true;
        };
        int width = 0, height = 0;
        if (!client) {
            for (Candidate& candidate : candidates) {
                // A window names its process as it is made, long before it is mapped: asked once a
                // poll until it does, then only its map state is.
                if (!candidate.named) candidate.named = namesProcess(display, candidate.window, pidAtom);
                if (candidate.named && viewableSize(candidate.window, &width, &height)) {
                    client = candidate.window;
                    viewableAt = clockMs();
                    if (verbose) std::fprintf(stderr, "viewable at %.3f ms\n", viewableAt);
                    break;
                }
            }
        } else if (!viewableSize(client, &width, &height)) {
            client = 0; // unmapped again (a window manager's reframing): found anew
        }
        if (client) {
            const double asked = clockMs();
            double readAt = asked;
            const int found = reader.colours(client, width, height, minColours, &readAt, shot);
            if (verbose)
                std::fprintf(stderr, "read at %.3f ms, asked %.3f ms before: %d colours\n", readAt, readAt - asked, found);
            if (found >= 0) {
                ++reads;
                longestReadMs = std::max(longestReadMs, readAt - asked);
                if (std::size_t(found) > minColours) {
                    contentAt = readAt;
                    colours = std::size_t(found);
                } else {
                    ++blankReads;
                    lastBlankAt = readAt;
                }
            }
        }
        // The next poll a period after this one began, or at once when this one took longer.
        next.tv_nsec += periodUs * 1000;
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) next = now;
        else clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    reader.release();
    XCloseDisplay(display);
    // The content came after the last blank read (or the map) and before the read that showed it.
    const double before = lastBlankAt >= 0 ? lastBlankAt : viewableAt;
    std::printf("viewable_clock_ms=%.3f content_clock_ms=%.3f content_after_clock_ms=%.3f reads=%d blank_reads=%d "
                "longest_read_ms=%.2f colours=%zu%s\n",
                viewableAt, contentAt, before, reads, blankReads, longestReadMs, colours, colours > minColours ? "+" : "");
    return contentAt < 0 ? 1 : 0;
}
