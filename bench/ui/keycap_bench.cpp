// The keycap painter alone: a whole largest keyboard of 366 keycaps with the remap tab's legends
// (tap label with a modifier block, corner source legend, two layer-overview slots), one of them
// selected with its glow, into a canvas-sized image. The same keycaps every time, so every cache
// of the painter answers: no budget of DESIGN.md is measured here, it shows what the painter
// itself costs. What a user meets, the drawn keyboard repainted after its legends change, is
// BM_RepaintDrawnKeyboardAfterLegendChange (canvas_bench.cpp), whose budget (DESIGN.md) is the
// repaint an edit on the largest configuration causes: ≤ 8 ms (half a frame).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "views/keycap/KeycapPainter.h"
#include "views/keycap/core/KeycapGeometry.h"

using namespace kq;

namespace {

std::vector<KeycapPlan> keyboardPlans(int count) {
    constexpr double b = 65.0;
    const KeycapScale scale(b);
    const char* const letters[] = {"A", "S", "D", "F", "return", "英数", "かな", "shift"};
    std::vector<KeycapPlan> plans;
    plans.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        KeycapPlan plan;
        plan.shape = i % 60 == 5 ? KeyShape::enter_JIS : KeyShape::square;
        plan.metrics = {plan.shape == KeyShape::enter_JIS ? 1.5 : 1.0 + (i % 7 == 0 ? 0.5 : 0.0), b};
        plan.isSelected = i == 40;
        plan.hilightColor = KeycapColor::orange;
        const bool symbol = i % 8 == 4 || i % 8 == 7;
        plan.legends.push_back(
            LegendItem{{LegendPart::modifierBlock({true, i % 3 == 0, false, true, false, false}, b, KeycapColor::white),
                        LegendPart::label(letters[i % 8], symbol, scale.mainLegendSize(), KeycapColor::white)}});
        plan.legends.push_back(LegendItem::of(LegendPart::label("q", false, scale.smallLegendSize(), KeycapColor::gray),
                                              Alignment::bottomTrailing));
        plan.legends.push_back(
            LegendItem::of(LegendPart::label("F1", false, scale.smallLegendSize(), KeycapColor::orange),
                           Alignment::topLeading, scale.overviewPadding()));
        plan.legends.push_back(LegendItem::of(LegendPart::label("⌫", false, scale.smallLegendSize(), KeycapColor::cyan),
                                              Alignment::trailing, scale.overviewPadding()));
        plan.showsMarker = true;
        plan.caution = i == 90;
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace

static void BM_PaintKeyboardOfKeycaps(benchmark::State& state) {
    const std::vector<KeycapPlan> plans = keyboardPlans(366);
    QImage canvas(2200, 1400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        double x = 0, y = 0;
        for (const KeycapPlan& plan : plans) {
            const KeyCellLayout cell = keyCellLayout(plan.shape, plan.metrics, {x, y});
            KeycapPainter::paint(painter, QRectF(cell.keytop.x, cell.keytop.y, cell.keytop.width, cell.keytop.height),
                                 plan);
            x += cell.cell.width;
            if (x > 2000) {
                x = 0;
                y += 65;
            }
        }
    }
    state.counters["keycaps"] = double(plans.size());
}
BENCHMARK(BM_PaintKeyboardOfKeycaps)->Unit(benchmark::kMillisecond);
