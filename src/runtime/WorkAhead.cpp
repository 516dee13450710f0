#include "runtime/WorkAhead.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QImage>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "runtime/Animations.h"
#include "runtime/FreedMemory.h"
#include "runtime/SlideTransition.h"
#include "runtime/UserInput.h"

namespace kq {
namespace {

// How long the user must have left the window alone (no click, key or wheel) before a piece
// runs: the click that follows an open or a tab change comes sooner and finds the event loop free,
// as it would without any work ahead.
constexpr qint64 kQuietMs = 250;
// How often a piece that waits for a slide to end looks again.
constexpr qint64 kSlideWaitMs = 3 * Animations::kFrameMs;

struct Piece {
    QPointer<QObject> owner;
    std::function<void()> run;
};

std::deque<Piece>& queued() {
    static std::deque<Piece> pieces;
    return pieces;
}

// The clock a test moves by hand, while one does.
std::optional<qint64>& manualNow() {
    static std::optional<qint64> now;
    return now;
}

qint64 nowMs() {
    static QElapsedTimer clock;
    if (manualNow()) return *manualNow();
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// Since when the user has left the window alone, as far as the work ahead cares.
qint64& quietSince() {
    static qint64 since = 0;
    return since;
}

void restartQuiet() { quietSince() = nowMs(); }
qint64 quietFor() { return nowMs() - quietSince(); }

// Restarts the quiet time on the user's input, while pieces wait.
class InputWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (isUserInput(event->type())) restartQuiet();
        return false;
    }
};

InputWatch*& watch() {
    static InputWatch* input = nullptr;
    return input;
}

void stopWatching() {
    if (QCoreApplication::instance() && watch()) QCoreApplication::instance()->removeEventFilter(watch());
    delete std::exchange(watch(), nullptr);
}

bool& timerArmed() {
    static bool armed = false;
    return armed;
}

// Passes left that ready the shown windows' widgets for their first showing: one once the last
// piece ran, and another after each that sent geometry events, as what a widget does with those can
// place another one while hidden in a call it queues; a few at most.
constexpr int kReadyingPasses = 4;
int& readyingPasses() {
    static int passes = 0;
    return passes;
}

// Does for `widget` and the widgets in it what Qt would do the first time the window shows or draws
// them (children may come and go meanwhile): sends the move and resize events it keeps for a widget
// made or placed while hidden, and makes the accessible interface it makes for every widget it
// shows, whether a screen reader listens or not. Whether it sent any event.
bool readyForShowing(QWidget* widget) {
    QAccessible::queryAccessibleInterface(widget);
    bool sent = false;
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent moved(widget->geometry().topLeft(), widget->geometry().topLeft());
        QCoreApplication::sendEvent(widget, &moved);
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
        sent = true;
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resized(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resized);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        sent = true;
    }
    for (qsizetype i = 0; i < widget->children().size(); ++i)
        if (QObject* child = widget->children().at(i); child->isWidgetType())
            sent = readyForShowing(static_cast<QWidget*>(child)) || sent;
    return sent;
}

// The views made ahead keep their geometry events, hidden, until they show; but before the first
// picture QWidget::render() takes of any shown widget, Qt sends every one its window holds, the
// hidden views of every tab included, and a slide takes such pictures in its first frame. So they
// are sent once the pieces are done, and the interfaces made, which a tab's first showing would
// make for hundreds of widgets.
bool readyShownWindows() {
    bool sent = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) sent = readyForShowing(window) || sent;
    return sent;
}

// Whether the memory the pieces freed is still to be given back to the system.
bool& freedMemoryDue() {
    static bool due = false;
    return due;
}

// Runs the next piece whose owner is still there, or once none is left a pass that readies the
// shown windows' widgets, or after the last of those a pass that gives back the memory freed
// meanwhile; true when any ran.
bool runNext() {
    std::deque<Piece>& pieces = queued();
    while (!pieces.empty()) {
        Piece piece = std::move(pieces.front());
        pieces.pop_front();
        if (piece.owner && piece.run) {
            piece.run();
            readyingPasses() = kReadyingPasses;
            freedMemoryDue() = true;
            return true;
        }
    }
    if (readyingPasses() > 0) {
        --readyingPasses();
        if (!readyShownWindows()) readyingPasses() = 0;
        return true;
    }
    if (!freedMemoryDue()) return false;
    // The window is idle and the work of an open or a tab change is done: what it freed (the
    // text a configuration was read from, the store's pages, the views of the last tab's first
    // showing) would otherwise stay with the process, counted as its own.
    freedMemoryDue() = false;
    giveBackFreedMemory();
    return true;
}

bool workLeft() { return !queued().empty() || readyingPasses() > 0 || freedMemoryDue(); }

// Whether a piece may run now: the user has left the window alone long enough, and no slide
// runs, whose frames a piece would hold up.
bool mayRun() { return quietFor() >= kQuietMs && !anySlideRuns(); }

void arm() {
    if (timerArmed()) return;
    if (!workLeft()) {
        stopWatching();
        return;
    }
    timerArmed() = true;
    const qint64 wait = quietFor() < kQuietMs ? kQuietMs - quietFor() : anySlideRuns() ? kSlideWaitMs : 0;
    QTimer::singleShot(std::chrono::milliseconds(wait), [] {
        timerArmed() = false;
        if (mayRun()) runNext();
        arm();
    });
}

} // namespace

void workAhead(QObject* owner, std::function<void()> piece) {
    if (queued().empty()) {
        restartQuiet();
        if (!watch() && QCoreApplication::instance()) {
            watch() = new InputWatch;
            QCoreApplication::instance()->installEventFilter(watch());
        }
    }
    queued().push_back({owner, std::move(piece)});
    arm();
}

void warmUp(QWidget* hidden, QSize size) {
    if (!hidden || !hidden->isHidden() || size.isEmpty()) return;
    hidden->resize(size);
    QImage image(size * hidden->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(hidden->devicePixelRatioF());
    image.fill(Qt::transparent);
    hidden->render(&image);
}

void finishWorkAhead() {
    while (runNext()) {
    }
}

ManualWorkAheadClock::ManualWorkAheadClock() {
    manualNow() = 0;
    restartQuiet();
}

ManualWorkAheadClock::~ManualWorkAheadClock() {
    manualNow().reset();
    restartQuiet();
}

void ManualWorkAheadClock::advance(std::chrono::milliseconds by) {
    *manualNow() += by.count();
    if (workLeft() && mayRun()) runNext();
    arm();
}

} // namespace kq
