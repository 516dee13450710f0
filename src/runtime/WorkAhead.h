#pragma once

// Work a view does ahead of the user's need while the window is idle: views of a tab not shown
// yet, made hidden, so that the tab's first showing is as quick as its later ones. The pieces
// start once the user has left the window alone for a moment (no click, key or wheel) and no slide
// runs, so the click that follows an open comes to a free event loop and a slide's frames come on
// time; each runs in an event-loop pass of its own, and input meanwhile pauses the rest, so a
// click waits at most for one piece. Once the last piece ran, the widgets of the shown windows are
// readied as Qt would ready them the first time it shows or draws them: they get the move and
// resize events Qt keeps for widgets made or placed while hidden, which it would otherwise send,
// all at once, in the first frame that takes a picture of a view (a slide's), and their accessible
// interfaces.

#include <QObject>
#include <QSize>

class QWidget;

#include <chrono>
#include <functional>

namespace kq {

// Runs `piece` once the window is idle, after the pieces queued before it; never once `owner` is
// gone.
void workAhead(QObject* owner, std::function<void()> piece);

// Readies a view made ahead and hidden for its first showing at `size`: styled, laid out and
// painted once off the screen, so what its first paint makes and keeps (pictures, icons, glyphs,
// text layouts) is there when it shows. Painting it lays out the window as if it showed: take it
// out of its parent's layout first, and put it back after.
void warmUp(QWidget* hidden, QSize size);

// Runs every piece still queued now, and what follows the last (for tests, which look at what a
// user meets after a pause).
void finishWorkAhead();

// For tests: while one lives, the quiet time is measured by a clock that moves only by advance(),
// so a test decides how long the window has been left alone, however slow the machine.
class ManualWorkAheadClock {
public:
    ManualWorkAheadClock();
    ~ManualWorkAheadClock();
    ManualWorkAheadClock(const ManualWorkAheadClock&) = delete;
    ManualWorkAheadClock& operator=(const ManualWorkAheadClock&) = delete;

    // Moves the clock on; where the window has now been quiet long enough, the next piece runs
    // before this returns and the rest follow in event-loop passes of their own.
    void advance(std::chrono::milliseconds by);
};

} // namespace kq
