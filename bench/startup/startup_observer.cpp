// Times a program's start-up as the X server sees it: from just before the process is started to
// the damage event after which the pixels of its window show content, not a blank fill.
//
//     keyquilt_startup_observer [--colours N] [--timeout-ms T] [--linger-ms L] [--shots DIR] [--verbose] -- PROGRAM
//     [ARGS...]
//
// Damage on the root window reports every drawing on the screen (no compositing manager runs on
// the benchmark's server). The program's window is the first top-level window it maps; each burst
// of damage inside that window is followed, once the burst is over, by a read of the window's
// pixels (through shared memory, window_pixels.h), and the window shows its content once they hold
// more than N distinct colours (default 8: a fill and its frame hold a few, anti-aliased text
// dozens). The time of that frame is the
// server's time of its burst's last damage event (milliseconds, the server's clock). Also timed:
// when the window became viewable (viewable_ms). Prints one line of key=value pairs, with the launch
// on the monotonic clock (launched_clock_ms, for startup_poller.cpp), and ends the program, after
// --linger-ms when given; exits 1 when no content came within the timeout.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window_pixels.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - start).count();
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool intersects(int ox, int oy, int ow, int oh) const {
        return ox < x + width && x < ox + ow && oy < y + height && y < oy + oh;
    }
};

bool viewable(Display* display, Window window, Rect* onScreen) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    if (attributes.c_class != InputOutput || attributes.width < 64 || attributes.height < 64) return false;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    *onScreen = {x, y, attributes.width, attributes.height};
    return true;
}

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: keyquilt_startup_observer [--colours N] [--timeout-ms T] [--linger-ms L] [--shots DIR] [--verbose] "
        "-- PROGRAM [ARGS...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::size_t minColours = 8;
    int timeoutMs = 10000;
    long lingerMs = 0;
    std::string shots;
    bool verbose = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--verbose") {
            verbose = true;
            continue;
        }
        if (first + 1 >= argc) usage();
        if (argument == "--colours") minColours = std::strtoul(argv[++first], nullptr, 10);
        else if (argument == "--timeout-ms") timeoutMs = std::atoi(argv[++first]);
        else if (argument == "--linger-ms") lingerMs = std::atol(argv[++first]);
        else if (argument == "--shots") shots = argv[++first];
        else usage();
    }
    if (first >= argc) usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keyquilt_startup_observer: cannot open the display (DISPLAY)\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0, fixesEvent = 0, fixesError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XFixesQueryExtension(display, &fixesEvent, &fixesError)) {
        std::fprintf(stderr, "keyquilt_startup_observer: the X server has no DAMAGE or XFIXES\n");
        return 2;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(display, &major, &minor);
    XSetErrorHandler(keyquilt_startup::ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    keyquilt_startup::clearScreen(display);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    // Through shared memory: a read over the socket takes long enough that the program draws again
    // meanwhile, and its content would be put at that later frame.
    keyquilt_startup::PixelReader pixels(display);

    // The server's clock at the start: the time of a property change on a window of our own. Damage
    // events carry the server's time of the drawing, which does not depend on when this process
    // gets to read them.
    const Window clock = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, clock, PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "KEYQUILT_STARTUP_OBSERVER", False);
    XChangeProperty(display, clock, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent started;
    XWindowEvent(display, clock, PropertyChangeMask, &started);
    const Time launchedAt = started.xproperty.time;

    // Frames are read between two bursts of drawing only if this process runs as soon as the first
    // burst's damage comes.
    keyquilt_startup::runAheadOfTheProgram();

    std::fflush(nullptr);
    const Clock::time_point launched = Clock::now();
    if (verbose)
        std::fprintf(stderr, "launched at %.3f ms of the monotonic clock\n",
                     std::chrono::duration<double, std::milli>(launched.time_since_epoch()).count());
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        _exit(127);
    }

    // The server's time now, in milliseconds since the launch: a property change on our own window,
    // read back (a round trip).
    auto serverNowMs = [&] {
        XChangeProperty(display, clock, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
        XEvent changed;
        XWindowEvent(display, clock, PropertyChangeMask, &changed);
        return static_cast<long>(static_cast<std::uint32_t>(changed.xproperty.time - launchedAt));
    };

    std::vector<Window> candidates; // top-level windows the program created, in order
    Window client = 0;
    Rect clientRect;
    long viewableMs = -1, firstDamageMs = -1, contentMs = -1, lastDamageMs = -1;
    bool burstPending = false;
    int blankFrames = 0;
    int damageEvents = 0;
    std::size_t colours = 0;
    int status = 0;
    bool exited = false;

    // Damage inside the program's window; the window is the first of its top-level windows that is
    // viewable once damage comes.
    auto handle = [&](XEvent& event) {
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect && event.xcreatewindow.window != clock) {
            candidates.push_back(event.xcreatewindow.window);
            // Its own map, also once a window manager has framed it (then the frame's map comes
            // on the root window).
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
            return;
        }
        if (event.type == MapNotify) {
            // When the window became viewable: the server's time as soon as this process learns
            // it (it runs ahead of the program), at most a round trip late.
            if (viewableMs >= 0) return;
            for (Window candidate : candidates) {
                Rect rect;
                if (viewable(display, candidate, &rect)) {
                    viewableMs = serverNowMs();
                    if (verbose) std::fprintf(stderr, "viewable at %ld ms\n", viewableMs);
                    break;
                }
            }
            return;
        }
        if (event.type != damageEvent + XDamageNotify) return;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (!client) {
            for (Window candidate : candidates) {
                Rect rect;
                if (viewable(display, candidate, &rect)) {
                    client = candidate;
                    clientRect = rect;
                    break;
                }
            }
            if (!client) return;
            if (viewableMs < 0) viewableMs = serverNowMs(); // its map was not seen
        }
        if (!clientRect.intersects(damage.area.x, damage.area.y, damage.area.width, damage.area.height)) return;
        const long at = static_cast<long>(static_cast<std::uint32_t>(damage.timestamp - launchedAt));
        if (firstDamageMs < 0) firstDamageMs = at;
        lastDamageMs = std::max(lastDamageMs, at);
        ++damageEvents;
        burstPending = true;
        if (verbose)
            std::fprintf(stderr, "damage at %ld ms: %dx%d+%d+%d\n", at, damage.area.width, damage.area.height,
                         damage.area.x, damage.area.y);
    };

    const int fd = ConnectionNumber(display);
    while (contentMs < 0) {
        if (msSince(launched, Clock::now()) > timeoutMs) break;
        if (!exited && waitpid(child, &status, WNOHANG) == child) exited = true;
        // A burst is over when the server has been quiet for 2 ms; its pixels are read then.
        pollfd wait{fd, POLLIN, 0};
        const int ready = XPending(display) ? 1 : poll(&wait, 1, burstPending ? 2 : 20);
        if (ready > 0) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            continue;
        }
        if (!burstPending || !client) continue;
        burstPending = false;
        Rect rect;
        if (!viewable(display, client, &rect)) continue;
        clientRect = rect;
        const std::string shot =
            shots.empty() ? std::string() : shots + "/frame-" + std::to_string(blankFrames) + ".ppm";
        const int damageBefore = damageEvents;
        double readAt = 0;
        const int found = pixels.colours(client, rect.width, rect.height, minColours, &readAt, shot);
        // Drawing the server did before the read is in the picture: its damage counts.
        while (XEventsQueued(display, QueuedAlready)) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        if (found < 0) continue;
        if (verbose)
            std::fprintf(stderr, "read after %d damage events: %d%s colours\n", damageEvents - damageBefore, found,
                         std::size_t(found) > minColours ? "+" : "");
        if (std::size_t(found) > minColours) {
            contentMs = lastDamageMs;
            colours = std::size_t(found);
        } else {
            ++blankFrames;
        }
    }

    // Another watcher of the same process (startup_poller.cpp) sees the content frame too.
    if (lingerMs > 0 && contentMs >= 0 && !exited) {
        const timespec pause{lingerMs / 1000, (lingerMs % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    pixels.release();
    XCloseDisplay(display);
    std::printf(
        "viewable_ms=%ld first_damage_ms=%ld content_ms=%ld blank_frames=%d colours=%zu%s launched_clock_ms=%.3f\n",
        viewableMs, firstDamageMs, contentMs, blankFrames, colours, colours > minColours ? "+" : "",
        std::chrono::duration<double, std::milli>(launched.time_since_epoch()).count());
    return contentMs < 0 ? 1 : 0;
}
