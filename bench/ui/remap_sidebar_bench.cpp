// The remap inspector on the largest configuration: showing a selected key's target (the first
// paint of the remap tab's sidebar is part of switching to the tab, which DESIGN.md gives 25 ms,
// the first visit included), and one edit (tap/hold switched on or off) with the repaint it causes
// (DESIGN.md: ≤ 8 ms, half a frame).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "TemplateBenchContext.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "runtime/Animations.h"
#include "platform/FileDialogs.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/SwitchButton.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

struct Inspected {
    bench::NoFileDialogs dialogs;
    ModelWatcher watcher;
    ViewModel viewModel;
    std::shared_ptr<Configuration> configuration = bench::largestConfiguration();
    Inspected() {
        viewModel.setConfiguration(configuration);
        const auto keys = configuration->keymap()->enabledOrderedRows();
        const auto& key = keys[keys.size() / 2];
        const auto& target = key->toDetail(SpecificCondition::condition0, Layer::layer0);
        target->setIsMultiTapHoldEnabled(true);
        for (int i = 0; i < 3; ++i) target->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
        configuration->selections()->setKeyboardKey(key);
        watcher.flush();
    }
    ViewContext context() { return ViewContext{viewModel, watcher, dialogs}; }
};

} // namespace

static void BM_RemapInspectorFirstPaint(benchmark::State& state) {
    QuietDiagnostics quiet;
    Animations::Disabled still;
    Inspected inspected;
    QImage image(380, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SidebarView_Remap inspector(inspected.context());
        inspector.resize(380, 900);
        inspector.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RemapInspectorFirstPaint)->Unit(benchmark::kMillisecond);

static void BM_RemapInspectorEditAndRepaint(benchmark::State& state) {
    QuietDiagnostics quiet;
    Animations::Disabled still;
    Inspected inspected;
    SidebarView_Remap inspector(inspected.context());
    inspector.resize(380, 900);
    QImage image(380, 900, QImage::Format_ARGB32_Premultiplied);
    inspector.render(&image);
    for (auto _ : state) {
        inspector.tapHoldGroup()->headerSwitch()->click();
        inspected.watcher.flush();
        inspector.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RemapInspectorEditAndRepaint)->Unit(benchmark::kMillisecond);
