// The palettes of the device-edit tab: opening the "All" palette (333 source keys, drawn once) and
// switching the panel from one source palette to another. Budget (DESIGN.md): switching palette
// ≤ 25 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/SourcePalettes.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

#include "TemplateBenchContext.h"

using namespace kq;

namespace {

struct PaletteBenchContext : bench::TemplateBenchContext {
    PaletteBenchContext() : TemplateBenchContext(SelectedTab::deviceEdit) {}
};

// Paints a widget the way a screen would, into an image of its size.
void paint(QWidget& widget, QImage& image) {
    QPainter painter(&image);
    widget.render(&painter);
}

} // namespace

static void BM_OpenAllSourceKeysPalette(benchmark::State& state) {
    PaletteBenchContext bench;
    QImage image(900, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        AllKeysView_From palette(bench.context);
        palette.resize(900, 300);
        paint(palette, image);
        benchmark::DoNotOptimize(palette.grid()->cellCount());
    }
}
BENCHMARK(BM_OpenAllSourceKeysPalette)->Unit(benchmark::kMillisecond); // budget: <= 25 ms

static void BM_SwitchSourcePalette(benchmark::State& state) {
    PaletteBenchContext bench;
    CustomizeKeyAndMacroKeyView panel(bench.context);
    panel.resize(900, 340);
    QImage image(900, 340, QImage::Format_ARGB32_Premultiplied);
    const FromTab tabs[] = {FromTab::all, FromTab::controls, FromTab::modifiers, FromTab::mouse, FromTab::symbols};
    std::size_t next = 0;
    for (auto _ : state) {
        bench.configuration->selections()->setFromTab(tabs[next++ % std::size(tabs)]);
        bench.watcher.flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint(panel, image);
    }
}
BENCHMARK(BM_SwitchSourcePalette)->Unit(benchmark::kMillisecond); // budget: <= 25 ms
