// The editor's transitions on the largest configuration, frame by frame: each run starts one
// transition with animations on and steps the animation clock by one frame (16 ms) at a time,
// painting what each step changed, until the transition has ended. Reported: the worst frame
// (a frame at 60 Hz lasts 16 ms; DESIGN.md sets no budget for one frame of an animation) and the
// start (the change itself, its layout and its first paint: for a change of tab, part of
// switching editor tab, which DESIGN.md gives 25 ms). Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "TemplateBenchContext.h"
#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "model/actions/ToDetail.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/PopoverView.h"
#include "views/canvas/core/LayoutEditing.h"
#include "views/sidebar/MultiTapStepView.h"
#include "model/document/Keymap.h"
#include "runtime/AnimationClock.h"
#include "runtime/Animations.h"
#include "views/widgets/PopoverFrame.h"
#include "runtime/SlideTransition.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

constexpr int kFrameMs = 16;

double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Runs `change` (which starts a transition) and steps the clock to its end, `root` painted after
// each step; reports the worst frame and the start over all iterations. `prepare`, when given, sets
// the scene up before each change, without animation and outside the count.
void measureFrames(benchmark::State& state, QWidget& root, const std::function<void(int iteration)>& change,
                   const std::function<void()>& prepare = {}) {
    double worst = 0.0;
    double worstBetween = 0.0;
    double worstStart = 0.0;
    int frames = 0;
    int iteration = 0;
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            Animations::setEnabled(false);
            prepare();
            QCoreApplication::processEvents();
            Animations::setEnabled(true);
            state.ResumeTiming();
        }
        ManualAnimationClock clock;
        QElapsedTimer timer;
        timer.start();
        change(iteration++);
        QCoreApplication::processEvents();
        worstStart = std::max(worstStart, msSince(timer));
        std::vector<double> times;
        for (int spent = 0; spent < 2000 && isSliding(&root); spent += kFrameMs) {
            timer.restart();
            clock.advance(kFrameMs);
            times.push_back(msSince(timer));
        }
        frames += static_cast<int>(times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            worst = std::max(worst, times[i]);
            if (i > 0 && i + 1 < times.size()) worstBetween = std::max(worstBetween, times[i]);
        }
        // Whatever else the change started (and deferred deletions) ends outside the count.
        clock.runToEnd(kFrameMs);
    }
    // The first frame paints the entering view once (its picture), the last paints it once more as
    // it takes over from its picture; the frames between only move pictures.
    state.counters["worst_frame_ms"] = worst;
    state.counters["between_ms"] = worstBetween;
    state.counters["start_ms"] = worstStart;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

struct Editor {
    QuietDiagnostics quiet;
    bench::NoFileDialogs dialogs;
    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration = bench::largestConfiguration();

    explicit Editor(SelectedTab tab) {
        configuration->selections()->setTab(tab);
        viewModel.setConfiguration(configuration);
        watcher.flush();
    }
    ~Editor() { viewModel.setConfiguration(nullptr); }
};

// Back and forth between two tabs, each switch one measured transition.
void tabTransition(benchmark::State& state, SelectedTab from, SelectedTab to) {
    Animations::setEnabled(false);
    Editor editor(from);
    const HostedViews views = HostedViews::standard();
    {
        ConfigurationView frame(editor.context, views);
        frame.resize(1600, 1000);
        frame.show();
        // Both tabs' views made once, as a user who has visited both has them.
        editor.configuration->selections()->setTab(to);
        editor.watcher.flush();
        editor.configuration->selections()->setTab(from);
        editor.watcher.flush();
        QCoreApplication::processEvents();
        Animations::setEnabled(true);
        measureFrames(state, frame, [&](int iteration) {
            editor.configuration->selections()->setTab(iteration % 2 == 0 ? to : from);
            editor.watcher.flush();
        });
        Animations::setEnabled(false);
    }
}

} // namespace

static void BM_Transition_RemapToCombo(benchmark::State& state) {
    tabTransition(state, SelectedTab::remap, SelectedTab::combo);
}
BENCHMARK(BM_Transition_RemapToCombo)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

static void BM_Transition_ComboToMacro(benchmark::State& state) {
    tabTransition(state, SelectedTab::combo, SelectedTab::macro);
}
BENCHMARK(BM_Transition_ComboToMacro)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

static void BM_Transition_RemapToDeviceEdit(benchmark::State& state) {
    tabTransition(state, SelectedTab::remap, SelectedTab::deviceEdit);
}
BENCHMARK(BM_Transition_RemapToDeviceEdit)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// The hold column of a multi-tap step's row, in and out.
static void BM_Transition_HoldColumn(benchmark::State& state) {
    Animations::setEnabled(false);
    Editor editor(SelectedTab::remap);
    {
        ToDetail_multiView row(editor.context, std::make_shared<ToDetail_multi>(), false, KeyShape::square);
        row.resize(360, 200);
        row.show();
        Animations::setEnabled(true);
        measureFrames(state, row, [&](int iteration) { row.setTapHoldEnabled(iteration % 2 == 0); });
        Animations::setEnabled(false);
    }
}
BENCHMARK(BM_Transition_HoldColumn)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// The remap popover of the first key, tap/hold on and off: the hold half, the tap half and the
// frame move on the popover's spring.
static void BM_Transition_PopoverTapHold(benchmark::State& state) {
    Animations::setEnabled(false);
    Editor editor(SelectedTab::remap);
    {
        const auto key = editor.configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
        const auto target = key->toDetail(SpecificCondition::condition0, Layer::layer0);
        target->setIsTapHoldEnabled(false);
        editor.watcher.flush();
        QWidget anchor;
        anchor.setGeometry(200, 100, 500, 200);
        anchor.show();
        PopoverFrame frame;
        frame.setContent(
            new PopoverView(editor.context, key, {key->unitSize(), editor.configuration->displayKeySize()}));
        frame.popup(&anchor, QRect(190, 20, 100, 60), Qt::BottomEdge);
        QCoreApplication::processEvents();
        Animations::setEnabled(true);
        measureFrames(state, frame, [&](int iteration) {
            target->setIsTapHoldEnabled(iteration % 2 == 0);
            editor.watcher.flush();
        });
        Animations::setEnabled(false);
    }
}
BENCHMARK(BM_Transition_PopoverTapHold)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// On the drawn keyboard of the largest configuration in the device-edit tab.
static void canvasTransition(benchmark::State& state, const std::function<void(Configuration&, int)>& change,
                             const std::function<void(Configuration&)>& prepare = {}) {
    Animations::setEnabled(false);
    Editor editor(SelectedTab::deviceEdit);
    {
        AllDeviceView view(editor.context);
        view.resize(1600, 900);
        view.show();
        QCoreApplication::processEvents();
        Animations::setEnabled(true);
        std::function<void()> setUp;
        if (prepare)
            setUp = [&] {
                prepare(*editor.configuration);
                editor.watcher.flush();
            };
        measureFrames(
            state, view,
            [&](int iteration) {
                change(*editor.configuration, iteration);
                editor.watcher.flush();
            },
            setUp);
        Animations::setEnabled(false);
    }
}

// A key of the first row a quarter wider, then back.
static void BM_Transition_KeyWidth(benchmark::State& state) {
    canvasTransition(state, [](Configuration& c, int iteration) {
        const auto key = c.keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
        key->setUnitSize(key->unitSize() + (iteration % 2 == 0 ? 0.25 : -0.25));
    });
}
BENCHMARK(BM_Transition_KeyWidth)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// A key added in front of the first row.
static void BM_Transition_KeyAdded(benchmark::State& state) {
    canvasTransition(state, [](Configuration& c, int) {
        c.keymap()->main()->mainRows()->insert(makeAddedKey(), RowIndex::row1, 0);
    });
}
BENCHMARK(BM_Transition_KeyAdded)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// The main plate removed (it is put back before each run, without animation).
static void BM_Transition_PlateRemoved(benchmark::State& state) {
    canvasTransition(
        state, [](Configuration& c, int) { removeDevice(*c.keymap(), Devices::main); },
        [](Configuration& c) { addDevice(*c.keymap(), Devices::main); });
}
BENCHMARK(BM_Transition_PlateRemoved)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms

// The main plate added: it comes in from above, the plates beside it move aside (it is taken out
// before each run, without animation).
static void BM_Transition_PlateAdded(benchmark::State& state) {
    canvasTransition(
        state, [](Configuration& c, int) { addDevice(*c.keymap(), Devices::main); },
        [](Configuration& c) { removeDevice(*c.keymap(), Devices::main); });
}
BENCHMARK(BM_Transition_PlateAdded)->Unit(benchmark::kMillisecond)->Iterations(6); // a frame at 60 Hz: 16 ms
