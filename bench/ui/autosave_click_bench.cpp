// Clicks while autosave runs, on the largest configuration as the application stores it: the real
// window over a copy of a store, the configuration opened from its row in the remap tab, and a
// person clicking at a steady pace (a click every 450 to 650 ms, for some twenty seconds) on keys
// of the drawn keyboard and on the palette's pickers; with edits, every fourth click is on a
// palette key, which gives the selected key a new target (a whole save of the configuration falls
// due a second later, while the clicks go on). Autosave keeps its own timings. Each click is sent
// to the window at its point on the screen and timed from the press to the end of the window's
// frame that shows it (on an X server when DISPLAY is set, else offscreen).
//
// Saving on and off each run in fresh processes of their own, the one or the other first by turns,
// both with the same views made and palettes shown before the clicks start, so that no first use
// falls on one side. Reported: the slowest look-around click (a key or a picker) with saving on and
// off (the medians over nine runs) and their ratio, the median click of each, the bytes the process
// wrote per click with saving on, and the machine's load beside them. Budgets (DESIGN.md): the
// slowest look-around click with saving on at most 1.2x the same with saving off; without edits,
// what a look around writes under 64 KB a click. Build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "Median.h"
#include "WindowChild.h"
#include "app/support/Autosave.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "views/widgets/SegmentedControl.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"

using namespace kq;
using namespace kq::bench;
using namespace std::chrono_literals;

namespace {

constexpr int kClicks = 36;
// What a child prints: the slowest and the median look-around click, the slowest edit, the bytes
// written per click and the writes the store's thread made.
constexpr std::size_t kChildNumbers = 5;

// Bytes this process has handed to write() so far: the store's writes, as the kernel counts them.
std::uint64_t bytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

// The machine's load: the average of runnable tasks over the last minute.
double loadAverage() {
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// Runs the event loop for `span`: the pause between two clicks, in which saves fall due and start.
void runEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the window's frames: each update in which it lays itself out, paints and hands its
// pixels to the screen.
class FrameCount : public QObject {
public:
    explicit FrameCount(QWidget& window) : window_(window) { window_.installEventFilter(this); }
    ~FrameCount() override { window_.removeEventFilter(this); }
    int frames = 0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == &window_ && event->type() == QEvent::UpdateRequest) ++frames;
        return false;
    }

private:
    QWidget& window_;
};

// Runs the event loop until every event posted so far has been handled: a posted event of the
// lowest priority comes after them all, the model's notices to the views and the window's frame
// (itself posted at low priority) included. False after ten seconds.
bool handlePosted() {
    struct Probe : QObject {
        QEventLoop loop;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            loop.quit();
            return true;
        }
    } probe;
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User), Qt::LowEventPriority);
    bool inTime = true;
    QTimer::singleShot(10'000, &probe.loop, [&] {
        inTime = false;
        probe.loop.quit();
    });
    probe.loop.exec();
    return inTime;
}

// Runs turns of the posted events until two in a row bring no frame: the last frame has ended.
// (A view's update, asked for while a turn runs, comes in the next.) Calls `onFrame` after each
// turn that brought one; false when the event loop did not come round.
bool settleFrames(FrameCount& count, const std::function<void()>& onFrame = {}) {
    for (int seen = count.frames, idle = 0; idle < 2;) {
        if (!handlePosted()) return false;
        if (count.frames == seen) {
            ++idle;
            continue;
        }
        idle = 0;
        seen = count.frames;
        if (onFrame) onFrame();
    }
    return true;
}

// Presses and releases the left button at `global`, sent to the window as the window system sends
// a person's click: the pointer comes onto the point first (the widget under it is entered and
// hovered, as for a hand on a mouse) and that is drawn before the press. Then runs the event loop
// until the frame that shows what the click did has ended, and returns the milliseconds from the
// press. -1 when no frame came (the click changed nothing: the key was selected already, say); -2
// when the event loop did not come round.
double clickToFrame(QWidget& window, FrameCount& count, QPoint global) {
    QWindow* handle = window.windowHandle();
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    // Without it the press would find the key not under the pointer, and the views would ask the
    // X server where the pointer is: a round trip a person's click does not make.
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    if (!settleFrames(count)) return -2;
    QElapsedTimer clock;
    clock.start();
    QMouseEvent press(QEvent::MouseButtonPress, local, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    // The last frame before the event loop settles showed the click.
    double shownMs = -1;
    if (!settleFrames(count, [&] { shownMs = double(clock.nsecsElapsed()) / 1e6; })) return -2;
    return shownMs;
}

template <class W>
W* visibleChild(QWidget& window) {
    for (W* widget : window.findChildren<W*>())
        if (widget->isVisible()) return widget;
    return nullptr;
}

// Where a person clicks in the remap tab: keys of the drawn keyboard and the palette's pickers and
// keys, each a point on the screen inside the window where nothing covers it.
struct ClickPoints {
    std::vector<QPoint> keys, pickers, paletteKeys;

    explicit ClickPoints(QWidget& window) {
        const auto inSight = [&](QWidget* widget, QPointF local) {
            return widget->visibleRegion().contains(local.toPoint()) &&
                   window.rect().contains(window.mapFromGlobal(widget->mapToGlobal(local.toPoint())));
        };
        // The keys of the drawn keyboard that lie in sight, of whichever plate and block.
        if (auto* canvas = visibleChild<AllDeviceView>(window))
            for (auto* cell : canvas->findChildren<KeyboardKeyView*>()) {
                const QPointF middle = cell->keytopRect().center();
                if (cell->isVisible() && inSight(cell, middle)) keys.push_back(cell->mapToGlobal(middle.toPoint()));
            }
        auto* palettes = visibleChild<CustomizeKeyAndMacroKeyView>(window);
        if (!palettes) return;
        for (SegmentedControl* picker : palettes->pickers())
            for (int i = 0; i < picker->count(); ++i) {
                const QPointF middle = QRectF(picker->segmentRect(i)).center();
                if (inSight(picker, middle)) pickers.push_back(picker->mapToGlobal(middle.toPoint()));
            }
        QWidget* palette = palettes->palette();
        auto* surface = qobject_cast<PaletteSurface*>(palette);
        if (!surface && palette) surface = palette->findChild<PaletteSurface*>();
        if (!surface) return;
        for (std::size_t i = 0; i < surface->cellCount(); ++i) {
            const Rect r = surface->cellGeometry(i).keytop;
            const QPointF middle(r.x + r.width / 2, r.y + r.height / 2);
            if (inSight(surface, middle)) paletteKeys.push_back(surface->mapToGlobal(middle.toPoint()));
        }
    }
};

// The child: `--start-child=autosave-clicks STORE ID SAVING EDITS`. Prints kChildNumbers numbers.
int clicksChild(int argc, char** argv) {
    if (argc < 6) return 1;
    const std::filesystem::path store = argv[2];
    const auto id = Uuid::parse(argv[3]);
    const bool saving = std::string(argv[4]) == "1";
    const bool edits = std::string(argv[5]) == "1";
    if (!id) return 1;
    // On the X server when one is given, as a person sees the frames.
    if (std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    int appArgc = 1;
    QApplication application(appArgc, argv);
    QuietDiagnostics quiet;
    Animations::Disabled still;
    ChildWindow window(store);
    if (!window.open(*id)) return 1;
    KeyquiltApp& app = *window.app;
    if (!saving) app.autosave().followModelChanges(false);
    std::atomic<int> writes = 0;
    app.library().setBeforeWrite([&writes] { ++writes; });
    QWidget& top = app.window();
    FrameCount count(top);

    // Every picker chosen once, a key selected and given a palette key, as a user who looked
    // around has them, on both sides alike; what that saved is written before the clicks start.
    const ClickPoints points(top);
    if (points.keys.size() < 8 || points.pickers.empty() || points.paletteKeys.empty()) return 1;
    for (QPoint picker : points.pickers)
        if (clickToFrame(top, count, picker) < -1) return 1;
    if (clickToFrame(top, count, ClickPoints(top).keys.at(0)) < -1 ||
        clickToFrame(top, count, ClickPoints(top).paletteKeys.at(0)) < -1)
        return 1;
    if (saving) app.autosave().flushAll();
    pauseAsAPerson();

    std::vector<double> looks, editMs;
    std::uint32_t random = 12345;
    const auto next = [&random](std::size_t below) {
        random = random * 1664525u + 1013904223u;
        return std::size_t(random >> 8) % below;
    };
    writes = 0;
    const std::uint64_t bytesBefore = bytesWrittenByProcess();
    for (int click = 0; click < kClicks; ++click) {
        const int kind = click % 4;
        const bool edit = edits && kind == 3;
        // Found anew for each click: a palette of another height moves the drawn keyboard.
        const ClickPoints now(top);
        const std::vector<QPoint>& choices = edit ? now.paletteKeys : kind == 1 ? now.pickers : now.keys;
        if (choices.empty()) return 1;
        const QPoint at = choices[next(choices.size())];
        const double ms = clickToFrame(top, count, at);
        if (ms < -1) return 1;
        if (ms >= 0) (edit ? editMs : looks).push_back(ms);
        runEventsFor(std::chrono::milliseconds(450 + next(201)));
    }
    if (looks.empty()) return 1;
    const double bytesPerClick = double(bytesWrittenByProcess() - bytesBefore) / kClicks;
    std::printf("%f %f %f %f %d\n", *std::max_element(looks.begin(), looks.end()), median(looks),
                editMs.empty() ? 0.0 : *std::max_element(editMs.begin(), editMs.end()), bytesPerClick, writes.load());
    std::fflush(stdout);
    return 0;
}

const bool kClicksChild = registerWindowChild("autosave-clicks", clicksChild);

// A store holding the largest configuration, in its remap tab: written once, for every run.
struct LargestStore {
    QTemporaryDir dir;
    std::filesystem::path path;
    std::string id;

    LargestStore() {
        path = std::filesystem::path(dir.path().toStdString()) / "configurations.sqlite";
        QuietDiagnostics quiet;
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        auto configuration = bench::largestConfiguration();
        configuration->selections()->setTab(SelectedTab::remap);
        library.insert(configuration);
        id = configuration->id().text();
    }
};

} // namespace

static void BM_ClicksWhileAutosaving(benchmark::State& state) {
    static LargestStore largest;
    const std::string edits = state.range(0) ? "1" : "0";
    std::vector<double> slowestOn, slowestOff, medianOn, medianOff, bytesOn, writesOn, load;
    int run = 0;
    for (auto _ : state) {
        const auto clicks = [&](bool saving) {
            return runChild("autosave-clicks", {largest.path.string(), largest.id, saving ? "1" : "0", edits});
        };
        // Which side runs first goes by turns, so that neither always meets what the other left.
        const bool offFirst = run++ % 2 == 1;
        load.push_back(loadAverage());
        std::vector<double> off;
        if (offFirst) off = clicks(false);
        const std::vector<double> on = clicks(true);
        if (!offFirst) off = clicks(false);
        if (on.size() != kChildNumbers || off.size() != kChildNumbers) {
            state.SkipWithError("a child did not click through");
            return;
        }
        slowestOn.push_back(on[0]);
        medianOn.push_back(on[1]);
        bytesOn.push_back(on[3]);
        writesOn.push_back(on[4]);
        slowestOff.push_back(off[0]);
        medianOff.push_back(off[1]);
        state.SetIterationTime(on[0] / 1000.0);
    }
    state.SetLabel(std::getenv("DISPLAY") ? "X server" : "offscreen");
    state.counters["slowestOnMs"] = median(slowestOn);
    state.counters["slowestOffMs"] = median(slowestOff);
    state.counters["xSlowest"] = median(slowestOn) / median(slowestOff); // budget: <= 1.2
    state.counters["medianOnMs"] = median(medianOn);
    state.counters["medianOffMs"] = median(medianOff);
    state.counters["bytesPerClick"] = median(bytesOn); // without edits, budget: < 64 KB
    state.counters["writesOn"] = median(writesOn);
    // Beside the figures: how busy the machine was (both sides met it alike, by turns).
    state.counters["load"] = median(load);
}
BENCHMARK(BM_ClicksWhileAutosaving)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("edits")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    // Nine pairs: the same slowest click ran 6 to 13 ms from one child to the next on this machine,
    // and a median of three followed that over the budget's edge on either side.
    ->Iterations(9);
