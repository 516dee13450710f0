// Start-up of the window over a store of twenty configurations, one of them the largest: the
// time from opening the store to the window's first paint, and the time to open the largest one.
// Runs offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

#include "../LargestConfiguration.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "app/ContentView.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/ViewModel.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;

namespace {

std::shared_ptr<Configuration> smallConfiguration(const std::string& name) {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Configuration>(
        name, std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                       KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main})));
}

// A store file with nineteen small configurations and the largest, made once per run.
struct TwentyConfigurations {
    QTemporaryDir dir;
    std::filesystem::path path;
    Uuid largest;
    std::size_t largestCodingSize = 0;

    TwentyConfigurations() {
        path = std::filesystem::path(dir.path().toStdString()) / "configurations.sqlite";
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        for (int i = 1; i < 20; ++i) library.insert(smallConfiguration("Layout " + std::to_string(i)));
        auto big = bench::largestConfiguration();
        largest = big->id();
        library.insert(big);
        largestCodingSize = store.loadCoding(largest)->size();
    }

    static TwentyConfigurations& shared() {
        static TwentyConfigurations store;
        return store;
    }
};

// Flags the first paint of a widget tree.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

bool waitFor(const bool& flag) {
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return flag;
}

} // namespace

// Opening the store, listing the twenty configurations and showing the window, up to the first
// paint of the configuration list. No document may be decoded on the way.
static void BM_StartToFirstPaint(benchmark::State& state) {
    auto& fixture = TwentyConfigurations::shared();
    std::size_t decoded = 0;
    for (auto _ : state) {
        PaintWatch watch;
        auto app = std::make_unique<KeyquiltApp>(KeyquiltApp::Options{fixture.path});
        app->contentView().list()->viewport()->installEventFilter(&watch);
        app->show();
        if (!waitFor(watch.painted)) {
            state.SkipWithError("the window was not painted");
            break;
        }
        decoded += app->library().decodeCount();
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (decoded != 0) state.SkipWithError("a configuration was decoded at start");
    state.counters["configurations"] = 20;
    state.counters["largestCodingMB"] = double(fixture.largestCodingSize) / 1e6;
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Selecting the largest configuration in the running window: decoding it and laying out the
// editor around it, up to the next paint.
static void BM_SelectLargest(benchmark::State& state) {
    auto& fixture = TwentyConfigurations::shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<KeyquiltApp>(KeyquiltApp::Options{fixture.path});
        app->show();
        PaintWatch shown;
        app->window().installEventFilter(&shown);
        waitFor(shown.painted);
        PaintWatch watch;
        app->contentView().list()->viewport()->installEventFilter(&watch);
        ConfigurationListView& list = *app->contentView().list();
        const QModelIndex row = app->listModel().indexOf(fixture.largest);
        state.ResumeTiming();

        list.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        if (!waitFor(watch.painted) || app->viewModel().isPlaceholder()) {
            state.SkipWithError("the largest configuration did not open");
            break;
        }

        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
