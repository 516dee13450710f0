// The drawn keyboards of the palette panel: a change of region lays the target keyboard out anew
// and repaints it, and showing the source keyboard builds a full-size layout and paints it. Both
// are part of a switch of palette, which DESIGN.md gives 25 ms for all of it.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "views/palettes/DrawnKeyboardSurface.h"
#include "views/palettes/PaletteCell.h"
#include "views/palettes/core/SourceKeyboardLayouts.h"
#include "views/palettes/core/TargetKeyboardLayouts.h"

using namespace kq;

namespace {

void show(DrawnKeyboardSurface& surface, const TargetKeyboard& keyboard) {
    surface.setBuilder([&keyboard] {
        std::vector<PaletteCell> cells;
        for (const auto& key : keyboard.keys) cells.push_back(PaletteCell::target(targetPaletteItem(key)));
        return DrawnKeyboardSurface::Built{keyboard.root, keyboard.geometry(), keyboard.keySize, std::move(cells)};
    });
}

void show(DrawnKeyboardSurface& surface, const SourceKeyboard& keyboard) {
    surface.setBuilder([&keyboard] {
        std::vector<PaletteCell> cells;
        for (const auto& key : keyboard.keys)
            cells.push_back(
                PaletteCell::source({key.output, key.display, key.isUsingSFSymbol, key.unitSize, key.keyShape}));
        return DrawnKeyboardSurface::Built{keyboard.root, keyboard.geometry(), keyboard.keySize, std::move(cells)};
    });
}

} // namespace

static void BM_TargetKeyboardRegionChange(benchmark::State& state) {
    DrawnKeyboardSurface surface;
    QImage image(1000, 320, QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        const TargetKeyboard keyboard = targetKeyboard(kAllKeycodeRegions[std::size_t(turn++ % 3)]);
        show(surface, keyboard);
        surface.resize(surface.sizeHint());
        surface.render(&image);
    }
}
BENCHMARK(BM_TargetKeyboardRegionChange)->Unit(benchmark::kMillisecond);

static void BM_SourceKeyboardFullSize(benchmark::State& state) {
    DrawnKeyboardSurface surface;
    QImage image(1100, 320, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const SourceKeyboard keyboard = sourceKeyboard(KeycodeRegion::JIS, BuiltInOrFullSize::fullSize);
        show(surface, keyboard);
        surface.resize(surface.sizeHint());
        surface.render(&image);
    }
}
BENCHMARK(BM_SourceKeyboardFullSize)->Unit(benchmark::kMillisecond);
