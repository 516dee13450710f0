// Switching the editor tab on the largest configuration, with every real view in the frames: the
// views that leave are hidden, those that enter are shown and laid out, and the window paints its
// frame into its backing store, as it does on screen. These are the switches between tabs shown
// before; the first visit of each tab, in the real window of a fresh process, is
// BM_FirstEditorTabVisit (startup_bench.cpp). Budget (DESIGN.md): switching editor tab ≤ 25 ms.
// Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>

#include "../LargestConfiguration.h"
#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/FileDialogs.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

static void BM_SwitchEditorTab(benchmark::State& state) {
    Animations::Disabled still;
    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, FileDialogs::system()};
    auto configuration = bench::largestConfiguration();
    configuration->selections()->setTab(SelectedTab::remap);
    viewModel.setConfiguration(configuration);
    watcher.flush();
    const HostedViews views = HostedViews::standard();
    {
        ConfigurationView editor(context, views);
        editor.resize(1600, 1000);
        editor.show();
        QCoreApplication::processEvents();
        // Every tab in turn: each switch shows the views of a different set of frames.
        const std::array tabs{SelectedTab::combo, SelectedTab::macro, SelectedTab::deviceEdit, SelectedTab::remap};
        auto switchTo = [&](SelectedTab tab) {
            configuration->selections()->setTab(tab);
            watcher.flush();
        };
        // Each tab's views made once before timing: the switches measured are those between built
        // views, which a user makes all the time (first visits: BM_FirstEditorTabVisit).
        for (SelectedTab tab : tabs) {
            switchTo(tab);
            QCoreApplication::processEvents();
        }
        std::size_t next = 0;
        // Where a switch spends its time: the views' rebuild on the notice, and the posted events
        // (layout and the window's own paint of the new frame).
        double rebuildMs = 0, eventsMs = 0;
        QElapsedTimer clock;
        for (auto _ : state) {
            clock.start();
            switchTo(tabs[next++ % tabs.size()]);
            rebuildMs += double(clock.nsecsElapsed()) / 1e6;
            clock.start();
            QCoreApplication::processEvents();
            eventsMs += double(clock.nsecsElapsed()) / 1e6;
        }
        // The time is only worth something if the window's frame is the whole switch: the window
        // drawn afresh must look as its backing store does.
        QPaintDevice* const frame = editor.backingStore()->paintDevice();
        if (frame->devType() == QInternal::Image) {
            const QImage painted = static_cast<QImage*>(frame)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QImage drawn(painted.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(painted.devicePixelRatio());
            QPainter painter(&drawn);
            editor.render(&painter);
            painter.end();
            if (drawn != painted) state.SkipWithError("the window's frame left part of the switch unpainted");
        }
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["rebuildMs"] = rebuildMs / n;
        state.counters["eventsMs"] = eventsMs / n;
    }
    viewModel.setConfiguration(nullptr);
}
BENCHMARK(BM_SwitchEditorTab)->Unit(benchmark::kMillisecond); // budget: <= 25 ms
