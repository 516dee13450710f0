// The target palettes of the remap tab: switching the panel from one target palette to another
// (the "All" grid of 363 keys among them), and a click on a target key with the walk it causes,
// on the full-size template. Budget (DESIGN.md): switching palette ≤ 25 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

#include "TemplateBenchContext.h"

using namespace kq;

namespace {

struct TargetBenchContext : bench::TemplateBenchContext {
    TargetBenchContext() : TemplateBenchContext(SelectedTab::remap) {}
};

} // namespace

static void BM_SwitchTargetPalette(benchmark::State& state) {
    TargetBenchContext bench;
    CustomizeKeyAndMacroKeyView panel(bench.context);
    panel.resize(900, 340);
    QImage image(900, 340, QImage::Format_ARGB32_Premultiplied);
    const ToTab tabs[] = {ToTab::all, ToTab::layerAndModifierKeys, ToTab::controls, ToTab::symbols, ToTab::mouse};
    std::size_t next = 0;
    for (auto _ : state) {
        bench.configuration->selections()->setToTab(tabs[next++ % std::size(tabs)]);
        bench.watcher.flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPainter painter(&image);
        panel.render(&painter);
    }
}
BENCHMARK(BM_SwitchTargetPalette)->Unit(benchmark::kMillisecond); // budget: <= 25 ms

static void BM_TapTargetKeyAndWalk(benchmark::State& state) {
    TargetBenchContext bench;
    const auto keys = bench.configuration->keymap()->enabledKeysWithoutSpacers();
    const auto item = makeTargetKeyItem(catalogueEntry(ToKeycode::ShiftSymbols::question));
    std::size_t next = 0;
    for (auto _ : state) {
        bench.configuration->selections()->setKeyboardKey(keys[next++ % (keys.size() - 1)]);
        benchmark::DoNotOptimize(tapTargetKey(*bench.configuration, *item));
    }
}
BENCHMARK(BM_TapTargetKeyAndWalk)->Unit(benchmark::kMicrosecond);
