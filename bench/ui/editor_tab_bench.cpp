// Switching the editor tab on the largest configuration, with every real view in the frames
// (budget 50 ms): the views that leave are dropped, those that enter are made and laid out, and
// the window is painted once. Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>

#include "../LargestConfiguration.h"
#include "app/ConfigurationView.h"
#include "app/HostedViews.h"
#include "app/ViewContext.h"
#include "app/ViewModel.h"
#include "app/support/ModelWatcher.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "views/widgets/Animations.h"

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
        QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
        // Every tab in turn: each switch makes the views of a different set of frames.
        const std::array tabs{SelectedTab::combo, SelectedTab::macro, SelectedTab::deviceEdit, SelectedTab::remap};
        std::size_t next = 0;
        // Where a switch spends its time: the views' rebuild on the notice, the posted events
        // (layout and the window's own paint), and the render into the image.
        double rebuildMs = 0, eventsMs = 0, renderMs = 0;
        QElapsedTimer clock;
        for (auto _ : state) {
            clock.start();
            configuration->selections()->setTab(tabs[next++ % tabs.size()]);
            watcher.flush();
            rebuildMs += double(clock.nsecsElapsed()) / 1e6;
            clock.start();
            QCoreApplication::processEvents();
            eventsMs += double(clock.nsecsElapsed()) / 1e6;
            clock.start();
            QPainter painter(&image);
            editor.render(&painter);
            benchmark::DoNotOptimize(image.bits());
            renderMs += double(clock.nsecsElapsed()) / 1e6;
        }
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["rebuildMs"] = rebuildMs / n;
        state.counters["eventsMs"] = eventsMs / n;
        state.counters["renderMs"] = renderMs / n;
    }
    viewModel.setConfiguration(nullptr);
}
BENCHMARK(BM_SwitchEditorTab)->Unit(benchmark::kMillisecond); // budget: <= 50 ms
