// The drawn keyboard: the first paint of the remap tab on the 221-key start template (budget
// 100 ms), and the repaint that one edit causes on the largest configuration (budget 16 ms, one
// frame). Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "../LargestConfiguration.h"
#include "app/ViewContext.h"
#include "app/ViewModel.h"
#include "app/support/ModelWatcher.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/Animations.h"
#include "platform/FileDialogs.h"
#include "views/canvas/AllDeviceView.h"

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
    CanvasContext c(makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true));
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
