// The drawn keyboards of the palette panel: a change of region lays the target keyboard out anew
// and repaints it, and showing the source keyboard builds a full-size layout and paints it. Both
// are a switch of palette, with 50 ms for all of it.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "views/palettes/DrawnKeyboardSurface.h"
#include "views/palettes/core/SourceKeyboardLayouts.h"
#include "views/palettes/core/TargetKeyboardLayouts.h"

using namespace kq;

namespace {

template <class Code>
void show(DrawnKeyboardSurface& surface, const DrawnKeyboard<Code>& keyboard) {
    std::vector<DrawnKeyboardSurface::Face> faces;
    faces.reserve(keyboard.keys.size());
    for (const auto& key : keyboard.keys)
        faces.push_back({key.keyShape, key.unitSize, key.display, key.isUsingSFSymbol, {}});
    surface.setKeyboard(keyboard.layOut(), std::move(faces));
}

} // namespace

static void BM_TargetKeyboardRegionChange(benchmark::State& state) {
    DrawnKeyboardSurface surface;
    QImage image(1000, 320, QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        show(surface, targetKeyboard(kAllKeycodeRegions[std::size_t(turn++ % 3)]));
        surface.resize(surface.sizeHint());
        surface.render(&image);
    }
}
BENCHMARK(BM_TargetKeyboardRegionChange)->Unit(benchmark::kMillisecond);

static void BM_SourceKeyboardFullSize(benchmark::State& state) {
    DrawnKeyboardSurface surface;
    QImage image(1100, 320, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        show(surface, sourceKeyboard(KeycodeRegion::JIS, BuiltInOrFullSize::fullSize));
        surface.resize(surface.sizeHint());
        surface.render(&image);
    }
}
BENCHMARK(BM_SourceKeyboardFullSize)->Unit(benchmark::kMillisecond);
