// The drawn keyboard: the first paint of the remap tab on the 221-key start template, and the
// repaint that one edit causes on the largest configuration, through the view as it repaints on
// screen. Budget (DESIGN.md): after one edit on the largest configuration, the repaint it causes
// ≤ 8 ms (half a frame). Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "../LargestConfiguration.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/FileDialogs.h"
#include "views/canvas/AllDeviceView.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

struct CanvasContext {
    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, FileDialogs::system()};
    Animations::Disabled still;

    explicit CanvasContext(std::shared_ptr<Configuration> configuration) {
        configuration->selections()->setTab(SelectedTab::remap);
        viewModel.setConfiguration(std::move(configuration));
        watcher.flush();
    }
    ~CanvasContext() { viewModel.setConfiguration(nullptr); }
};

void paintWhole(QWidget& view, QImage& image) {
    QPainter painter(&image);
    view.render(&painter);
}

} // namespace

static void BM_CanvasFirstPaintStartTemplate(benchmark::State& state) {
    CanvasContext c(
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true));
    QImage image(2400, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        AllDeviceView view(c.context);
        view.resize(2400, 700);
        // The strip holds every plate at its full size, whatever the scroll area shows.
        paintWhole(*view.strip(), image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_CanvasFirstPaintStartTemplate)->Unit(benchmark::kMillisecond);

// The source legend of one key changed back and forth between two texts (its keycap's text is
// laid out once for each).
static void BM_CanvasRepaintAfterOneEditLargest(benchmark::State& state) {
    auto configuration = bench::largestConfiguration();
    auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
    CanvasContext c(configuration);
    AllDeviceView view(c.context);
    view.resize(3200, 800);
    view.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        key->fromDetail()->setDisplay(++i % 2 ? "x" : "y");
        c.watcher.flush();
        // The paint events the edit asked for.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CanvasRepaintAfterOneEditLargest)->Unit(benchmark::kMillisecond);

// A change of the legends the drawn keyboard shows, repainted through the view: the tap legend of
// one key (argument 1), or of every key of the shown layer at once (366), each time to a text no
// keycap showed before, so the keycaps' texts are laid out afresh as after a user's edit. Timed:
// the views following the change and the window's repaint of what it changed.
static void BM_RepaintDrawnKeyboardAfterLegendChange(benchmark::State& state) {
    auto configuration = bench::largestConfiguration();
    CanvasContext c(configuration);
    const auto selections = configuration->selections();
    std::vector<std::shared_ptr<ToDetail>> targets;
    for (const auto& key : configuration->keymap()->enabledKeysWithoutSpacers())
        targets.push_back(key->toDetail(selections->condition(), selections->layer()));
    targets.resize(std::min<std::size_t>(targets.size(), std::size_t(state.range(0))));
    AllDeviceView view(c.context);
    view.resize(3200, 800);
    view.show();
    QCoreApplication::processEvents();
    WithModifier none;
    int text = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& target : targets)
            target->applyTap(
                OutputAndDisplay(ToKeycode::LetterKeys::q, "Q" + std::to_string(++text), false, Layer::layer0), none);
        state.ResumeTiming();
        c.watcher.flush();
        // The paint events the change asked for.
        QCoreApplication::processEvents();
    }
    state.counters["keys"] = double(targets.size());
}
BENCHMARK(BM_RepaintDrawnKeyboardAfterLegendChange)->Arg(1)->Arg(366)->Unit(benchmark::kMillisecond); // budget: <= 8 ms
