// The combo tab on the largest configuration, with 40 combos in the shown list: the first paint
// of the combo list and of the combo inspector (part of switching editor tab, which DESIGN.md gives
// 25 ms, the first visit included), and one edit (a key added to the selected combo) with the
// repaint of both (DESIGN.md: the repaint an edit causes ≤ 8 ms, half a frame).

#include <benchmark/benchmark.h>

#include <QImage>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "TemplateBenchContext.h"
#include "model/actions/Combo.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/FileDialogs.h"
#include "views/combos/ComboListView.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Measures the two views of the combo tab painting offscreen, once built from nothing and once
// kept alive through edits. ComboTab appends 40 generated combos to the largest configuration,
// selects one and flushes the watcher, so the setup is over before timing starts. Both benchmarks
// then build the views on its context and render them into images. The edit benchmark changes the
// selected combo and has to flush before it renders, so that the views have had notice of the new
// keys.
struct ComboTab {
    bench::NoFileDialogs dialogs;
    ModelWatcher watcher;
    ViewModel viewModel;
    std::shared_ptr<Configuration> configuration = bench::largestConfiguration();
    Keymap::Keys keys;
    ComboTab() {
        viewModel.setConfiguration(configuration);
        keys = configuration->keymap()->enabledOrderedRows();
        auto& selections = *configuration->selections();
        selections.setTab(SelectedTab::combo);
        auto binding = configuration->currentComboArrayBinding();
        auto combos = binding.get();
        for (std::size_t i = 0; i < 40; ++i) {
            auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
            std::vector<CustomUUID> ids;
            // Sizes cycle through 1, 2, 3 and 4 keys, taken from consecutive positions starting at
            // i * 7: combo 5 gets the keys at 35 and 36. The modulo wraps round a short key list,
            // which must not be empty.
            for (std::size_t k = 0; k < 1 + i % 4; ++k)
                ids.push_back(CustomUUID{keys[(i * 7 + k) % keys.size()]->id()});
            combo->setSimultaneouses(std::move(ids));
            combos.push_back(std::move(combo));
        }
        binding.set(combos);
        // This is the combo the edit benchmark changes. If the list began empty, it is the one at
        // index 20, which has a single key.
        selections.setCombo(combos[combos.size() / 2]);
        watcher.flush();
    }
    ViewContext context() { return ViewContext{viewModel, watcher, dialogs}; }
};

} // namespace

static void BM_ComboTabFirstPaint(benchmark::State& state) {
    QuietDiagnostics quiet;
    Animations::Disabled still;
    ComboTab tab;
    QImage list(130, 900, QImage::Format_ARGB32_Premultiplied);
    QImage sidebar(380, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Both views are built anew in each pass, so the time covers construction, painting and
        // destruction.
        ComboListView listView(tab.context());
        SidebarView_Combo inspector(tab.context());
        inspector.resize(380, 900);
        listView.render(&list);
        inspector.render(&sidebar);
        benchmark::DoNotOptimize(list.constBits());
        benchmark::DoNotOptimize(sidebar.constBits());
    }
}
BENCHMARK(BM_ComboTabFirstPaint)->Unit(benchmark::kMillisecond);

static void BM_ComboTabEditAndRepaint(benchmark::State& state) {
    QuietDiagnostics quiet;
    Animations::Disabled still;
    ComboTab tab;
    ComboListView listView(tab.context());
    SidebarView_Combo inspector(tab.context());
    inspector.resize(380, 900);
    QImage list(130, 900, QImage::Format_ARGB32_Premultiplied);
    QImage sidebar(380, 900, QImage::Format_ARGB32_Premultiplied);
    const auto& combo = tab.configuration->selections()->combo();
    const auto original = combo->simultaneouses();
    bool added = false;
    for (auto _ : state) {
        auto ids = original;
        // The first pass adds the last key, the second puts the original list back, and so on by
        // turns: the combo alternates between n and n + 1 keys, so each pass changes it but it
        // does not grow.
        if (!added) ids.push_back(CustomUUID{tab.keys.back()->id()});
        added = !added;
        combo->setSimultaneouses(std::move(ids));
        tab.watcher.flush();
        listView.render(&list);
        inspector.render(&sidebar);
        benchmark::DoNotOptimize(list.constBits());
    }
}
BENCHMARK(BM_ComboTabEditAndRepaint)->Unit(benchmark::kMillisecond);
