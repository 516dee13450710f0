#include "platform/WorkAhead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "platform/Animations.h"
#include "platform/SlideTransition.h"
#include "platform/UserInput.h"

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

// Runs the next piece whose owner is still there; true when one ran.
bool runNext() {
    std::deque<Piece>& pieces = queued();
    while (!pieces.empty()) {
        Piece piece = std::move(pieces.front());
        pieces.pop_front();
        if (piece.owner && piece.run) {
            piece.run();
            return true;
        }
    }
    return false;
}

// Whether a piece may run now: the user has left the window alone long enough, and no slide
// runs, whose frames a piece would hold up.
bool mayRun() { return quietFor() >= kQuietMs && !anySlideRuns(); }

void arm() {
    if (timerArmed()) return;
    if (queued().empty()) {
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
    if (!queued().empty() && mayRun()) runNext();
    arm();
}

} // namespace kq
