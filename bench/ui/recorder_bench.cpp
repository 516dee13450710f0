// A recorded key written into the model: the key press of an armed recording on the largest
// configuration, from the Qt key event (with its native scan code) through the event filter to
// the target's new tap output and the walk's move to the next key, with undo recording and the
// view notices on. Budget: 1 ms. Runs offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

#include "../LargestConfiguration.h"
#include "app/support/UndoBridge.h"
#include "model/actions/ToDetail.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

using namespace kq;

static void BM_RecordedKeyWrittenIntoTheModel(benchmark::State& state) {
    auto configuration = bench::largestConfiguration();
    ViewModel viewModel;
    viewModel.setConfiguration(configuration);
    UndoBridge undo;
    undo.setActiveConfiguration(configuration->id());
    ModelWatcher watcher;
    QWidget surface;
    surface.show();
    KeyboardMonitor& monitor = *viewModel.keyboardMonitor();
    const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();

    std::size_t next = 0;
    std::size_t recorded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& key = keys[next++ % (keys.size() - 1)];
        configuration->selections()->setKeyboardKey(key);
        monitor.startMonitoring_ToDetai_nextKeyboardKey();
        // The key at the position of D on an evdev keyboard (scan code 32 + 8).
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, 40, 0, 0);
        state.ResumeTiming();

        QApplication::sendEvent(&surface, &press);

        state.PauseTiming();
        recorded +=
            key->toDetail(SpecificCondition::condition0, Layer::layer0)->outputAndDisplay_tap()->display() == "D";
        if (next % 64 == 0) QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (recorded != std::size_t(state.iterations())) state.SkipWithError("a key was not recorded");
    monitor.stopMonitoring();
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(BM_RecordedKeyWrittenIntoTheModel)->Unit(benchmark::kMicrosecond);
