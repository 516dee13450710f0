// Clicks while autosave runs, on the largest configuration as the application stores it: a store
// in a temporary folder, the configuration opened from its row, the editor on show and autosave
// following the model with its timings compressed tenfold (quiet 100 ms, longest delay 300 ms, a
// click every 150 ms), so that saves fall due while the user keeps clicking. Each click (a key
// selected, a palette or editor tab chosen) is timed from the write to the end of its frame.
//
// Arguments: saving (0 off, 1 on) and edits (1: every fourth click is an edit of a key, so whole
// saves of the configuration run while the next clicks come). Reported: the slowest and the mean
// look-around click, and the bytes the process wrote per click. Budgets (DESIGN.md): the slowest
// click with saving on within 1.5x of the same with saving off; a palette or tab change writes
// under 64 KB. Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "app/support/Autosave.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "platform/Animations.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;
using namespace std::chrono_literals;

namespace {

// Bytes this process has handed to write() so far: the store's writes, as the kernel counts them.
std::uint64_t bytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

void runEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

static void BM_ClicksWhileAutosaving(benchmark::State& state) {
    const bool saving = state.range(0) != 0;
    const bool edits = state.range(1) != 0;
    Animations::Disabled still;
    QuietDiagnostics quiet;
    QTemporaryDir dir;
    ConfigurationStore store((dir.path() + QStringLiteral("/configurations.sqlite")).toStdString());
    ConfigurationLibrary library(store);
    library.reload();
    const Uuid id = library.entries()[library.insert(bench::largestConfiguration())].id;
    library.reload();
    const auto configuration = library.load(id).configuration;

    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, FileDialogs::system()};
    configuration->selections()->setTab(SelectedTab::remap);
    viewModel.setConfiguration(configuration);
    watcher.flush();
    std::optional<Autosave> autosave;
    if (saving) {
        autosave.emplace(library, nullptr, 100ms, 300ms, 50ms);
        autosave->followModelChanges(true);
    }
    const HostedViews views = HostedViews::standard();
    {
        ConfigurationView editor(context, views);
        editor.resize(1600, 1000);
        editor.show();
        QCoreApplication::processEvents();
        const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
        Selections& selections = *configuration->selections();
        constexpr std::array fromTabs{FromTab::modifiers, FromTab::symbols, FromTab::qwertyKeyboard};
        constexpr std::array toTabs{ToTab::controls, ToTab::symbols};
        // Every palette and tab shown once before timing, as a user who looked at them has them.
        for (FromTab tab : fromTabs) selections.setFromTab(tab);
        for (ToTab tab : toTabs) selections.setToTab(tab);
        watcher.flush();
        QCoreApplication::processEvents();
        if (autosave) autosave->flushAll();

        double slowest = 0, total = 0;
        int clicks = 0, iteration = 0;
        const std::uint64_t bytesBefore = bytesWrittenByProcess();
        QElapsedTimer clock;
        for (auto _ : state) {
            const int step = iteration++;
            clock.start();
            if (edits && step % 4 == 3) {
                const auto& key = keys[static_cast<std::size_t>(step) % keys.size()];
                key->setUnitSize(key->unitSize() == 1.0 ? 1.25 : 1.0);
            } else if (step % 3 == 0) {
                selections.setKeyboardKey(keys[static_cast<std::size_t>(step * 7) % keys.size()]);
            } else if (step % 3 == 1) {
                selections.setFromTab(fromTabs[static_cast<std::size_t>(step) % fromTabs.size()]);
            } else {
                selections.setToTab(toTabs[static_cast<std::size_t>(step) % toTabs.size()]);
            }
            watcher.flush();
            QCoreApplication::processEvents();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (!(edits && step % 4 == 3)) {
                slowest = std::max(slowest, ms);
                total += ms;
                ++clicks;
            }
            // The pause between clicks, in which the scheduler saves what fell due.
            state.PauseTiming();
            runEventsFor(150ms);
            state.ResumeTiming();
        }
        if (autosave) autosave->flushAll();
        library.finishSaves();
        state.counters["slowest_click_ms"] = slowest;
        state.counters["mean_click_ms"] = clicks ? total / clicks : 0.0;
        state.counters["bytes_per_click"] =
            double(bytesWrittenByProcess() - bytesBefore) / std::max(1, static_cast<int>(state.iterations()));
        if (autosave) autosave->followModelChanges(false);
    }
    viewModel.setConfiguration(nullptr);
}
BENCHMARK(BM_ClicksWhileAutosaving)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"saving", "edits"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
