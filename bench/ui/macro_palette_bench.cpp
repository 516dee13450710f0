// The macro editor: switching the palette panel between the user macro grid and the built-in
// macro page (budget, DESIGN.md: switching palette ≤ 25 ms), and the step editor's repaint after
// one step is inserted into a long macro (DESIGN.md: the repaint an edit causes ≤ 8 ms, half a
// frame).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

#include "model/Diagnostics.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/core/MacroStepEdits.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

// Times a palette page switch and a step insertion, each with its repaint into an image, on a
// generated document. NoPanels answers file requests with no choice, so no dialog opens.
// MacroBenchContext fills a template configuration with macros and hands it to the view model, and
// the benchmarks build their widget on its context. Each pass changes the model, flushes the
// watcher, carries out deferred deletions and only then paints.
class NoPanels : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
};

struct MacroBenchContext {
    ViewModel viewModel;
    ModelWatcher watcher;
    NoPanels dialogs;
    // Initialised from the three members above, so it has to stay declared after them.
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration =
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::fullSize, true);
    std::shared_ptr<Macro> macro;

    // The defaults give 50 macros of 100 steps, 5000 step objects in all. At least one macro is
    // needed, since list.front() is taken below.
    explicit MacroBenchContext(std::size_t macros = 50, std::size_t steps = 100) {
        MacroCollection::Macros list;
        for (std::size_t m = 0; m < macros; ++m) {
            ToDetail_macroCollection::Steps stepList;
            for (std::size_t s = 0; s < steps; ++s)
                stepList.push_back(std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)));
            list.push_back(std::make_shared<Macro>("macro " + std::to_string(m), std::nullopt,
                                                   ToDetail_macroCollection::make(stepList)));
        }
        configuration->macroCollection()->setCollection(list);
        macro = list.front();
        configuration->selections()->setTab(SelectedTab::remap);
        configuration->selections()->setCustomOrMacroTab(CustomOrMacroTab::macro);
        viewModel.setConfiguration(configuration);
    }
    // Runs before the members are destroyed, so the view model is given a null configuration while
    // the watcher still exists.
    ~MacroBenchContext() { viewModel.setConfiguration(nullptr); }
};

} // namespace

static void BM_SwitchMacroPalette(benchmark::State& state) {
    MacroBenchContext bench;
    CustomizeKeyAndMacroKeyView panel(bench.context);
    panel.resize(900, 340);
    QImage image(900, 340, QImage::Format_ARGB32_Premultiplied);
    std::size_t next = 0;
    for (auto _ : state) {
        // Pass 0 picks the stored page, pass 1 the user page, and so on by turns.
        bench.configuration->selections()->setMacroTab(next++ % 2 ? MacroTab::userMacro : MacroTab::storedMacro);
        bench.watcher.flush();
        // No event loop runs in this loop, so objects released with deleteLater would pile up from
        // pass to pass. The null receiver covers all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPainter painter(&image);
        panel.render(&painter);
    }
}
BENCHMARK(BM_SwitchMacroPalette)->Unit(benchmark::kMillisecond); // budget: <= 25 ms

static void BM_InsertStepAndRepaint(benchmark::State& state) {
    MacroBenchContext bench(1, 100);
    bench.configuration->selections()->setTab(SelectedTab::macro);
    bench.configuration->selections()->setMacro(bench.macro);
    SelectedMacro_ToDetail_macrosView view(bench.context);
    view.resize(1100, 1200);
    QImage image(1100, 1200, QImage::Format_ARGB32_Premultiplied);
    // Each insertion and deletion prints its line: said once each with its count, at the end.
    const DiagnosticBatch lines;
    for (auto _ : state) {
        // Taken before the insertion, so its size stays 100: the new step goes in after index 50
        // and is found at index 51 below, in a collection read afresh.
        const auto steps = bench.macro->toDetailCollection()->collection();
        insertStepAfter(*bench.configuration, steps[steps.size() / 2]->id());
        bench.watcher.flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPainter painter(&image);
        view.render(&painter);
        // Going back to 100 steps is left out of the time, along with the flush and deletions it
        // needs, so each pass inserts into a macro of the same length.
        state.PauseTiming();
        deleteStep(*bench.configuration, bench.macro->toDetailCollection()->collection()[steps.size() / 2 + 1]->id());
        bench.watcher.flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertStepAndRepaint)->Unit(benchmark::kMillisecond); // budget: <= 8 ms
