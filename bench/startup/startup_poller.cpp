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
// (_NET_WM_PID): a window manager's frame around it names none. --shot keeps the last picture read,
// the one that showed content, as a PPM file.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window_pixels.h"

namespace {

using keyquilt_startup::clockMs;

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

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: keyquilt_startup_poller [--colours N] [--timeout-ms T] [--period-us P] [--shot FILE] [--verbose]\n");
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
    XSetErrorHandler(keyquilt_startup::ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    keyquilt_startup::clearScreen(display);
    keyquilt_startup::PixelReader reader(display);

    // Polls on time, also on a busy machine; it sleeps between them.
    keyquilt_startup::runAheadOfTheProgram();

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
            if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
                !event.xcreatewindow.override_redirect)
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
                std::fprintf(stderr, "read at %.3f ms, asked %.3f ms before: %d colours\n", readAt, readAt - asked,
                             found);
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
                viewableAt, contentAt, before, reads, blankReads, longestReadMs, colours,
                colours > minColours ? "+" : "");
    return contentAt < 0 ? 1 : 0;
}
