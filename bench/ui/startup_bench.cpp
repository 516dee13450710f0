// The window with its standard views over a store of twenty configurations, one of them the
// largest: the time from opening the store to the window's first paint, and opening the largest
// configuration (store read, decode, first paint of the editor frame) with the memory it leaves
// resident. Runs offscreen; build in release for real numbers.
//
// The store file is written by a child process before the window's process builds anything, so
// the resident memory measured here is that of opening, not of making the largest configuration.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "../LargestConfiguration.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "../QuietDiagnostics.h"
#include "app/ConfigurationView.h"
#include "app/ContentView.h"
#include "app/HostedViews.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/ViewModel.h"
#include "app/support/ApplicationSetUp.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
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

// A store file with nineteen small configurations and the largest.
struct TwentyConfigurations {
    QTemporaryDir dir;
    std::filesystem::path path;
    Uuid largest;

    // Writes the store in a child process; false when that failed.
    bool make() {
        path = std::filesystem::path(dir.path().toStdString()) / "configurations.sqlite";
        const std::filesystem::path idFile = path.parent_path() / "largest.id";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            int status = 1;
            try {
                ConfigurationStore store(path);
                ConfigurationLibrary library(store);
                for (int i = 1; i < 20; ++i) library.insert(smallConfiguration("Layout " + std::to_string(i)));
                auto big = bench::largestConfiguration();
                library.insert(big);
                std::ofstream(idFile) << big->id().text();
                status = 0;
            } catch (...) {
            }
            _exit(status); // leaves the parent's folder and objects alone
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        std::string text;
        std::ifstream(idFile) >> text;
        const auto id = Uuid::parse(text);
        if (!id) return false;
        largest = *id;
        return true;
    }

    static TwentyConfigurations*& shared() {
        static TwentyConfigurations* store = nullptr;
        return store;
    }
};

// Flags the first paint of a widget.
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

// The process's resident memory now, and its peak, in MB (Linux).
double residentMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
    return 0.0;
}

KeyquiltApp::Options standardOptions(const std::filesystem::path& path) {
    KeyquiltApp::Options options;
    options.storePath = path;
    options.views = HostedViews::standard();
    return options;
}


} // namespace

// Start-up of a fresh process over an empty store up to the window's first paint, against a fresh
// process that shows a minimal Qt Widgets window, measured alternately in the same run. Each child
// reports the time from entering main() to its first paint. Budget: xMinimalWindow <= 1.3.
static void BM_StartEmptyStoreToFirstPaint(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    auto child = [&](const char* what) {
        const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --start-child=" + what + " " + folder;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1.0;
        double ms = -1;
        if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
        pclose(pipe);
        return ms;
    };
    double startMs = 0, referenceMs = 0;
    for (auto _ : state) {
        const double app = child("keyquilt");
        state.PauseTiming();
        const double reference = child("minimal");
        state.ResumeTiming();
        if (app < 0 || reference < 0) {
            state.SkipWithError("a child did not paint");
            break;
        }
        startMs += app;
        referenceMs += reference;
        state.SetIterationTime(app / 1000.0);
    }
    if (state.iterations() == 0 || referenceMs <= 0) return;
    state.counters["startMs"] = startMs / double(state.iterations());
    state.counters["minimalWindowMs"] = referenceMs / double(state.iterations());
    state.counters["xMinimalWindow"] = startMs / referenceMs; // budget: <= 1.3
}
BENCHMARK(BM_StartEmptyStoreToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The real window over a store holding the 221-key start template in its remap tab: a click on
// its row in the list up to the first paint of the editor around it. Budget: 50 ms.
static void BM_ClickTemplateRowToRemapPainted(benchmark::State& state) {
    QuietDiagnostics quiet;
    QTemporaryDir dir;
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "configurations.sqlite";
    Uuid id;
    std::size_t keys = 0;
    {
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        auto configuration =
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::fullSize, true);
        configuration->selections()->setTab(SelectedTab::remap);
        keys = configuration->keymap()->enabledKeysWithoutSpacers().size();
        library.insert(configuration);
        id = configuration->id();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<KeyquiltApp>(standardOptions(path));
        app->window().resize(1280, 800);
        PaintWatch shown;
        app->window().installEventFilter(&shown);
        app->show();
        waitFor(shown.painted);
        QCoreApplication::processEvents();
        ConfigurationView& editor = *app->contentView().editor();
        PaintWatch editorPainted;
        editor.installEventFilter(&editorPainted);
        ConfigurationListView& list = *app->contentView().list();
        const QModelIndex row = app->listModel().indexOf(id);
        const QPoint at = list.visualRect(row).center();
        state.ResumeTiming();

        // A click where a person clicks: press and release on the row.
        QWidget* viewport = list.viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        if (!waitFor(editorPainted.painted) || app->viewModel().isPlaceholder() || editor.showsIntroduction()) {
            state.SkipWithError("the template did not open");
            break;
        }

        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_ClickTemplateRowToRemapPainted)->Unit(benchmark::kMillisecond)->UseRealTime(); // budget: <= 50 ms

namespace {
} // namespace

// Opening the store, listing the twenty configurations and showing the window, up to the first
// paint of the configuration list. No document may be decoded on the way.
static void BM_StartToFirstPaint(benchmark::State& state) {
    auto& fixture = *TwentyConfigurations::shared();
    std::size_t decoded = 0;
    for (auto _ : state) {
        PaintWatch watch;
        auto app = std::make_unique<KeyquiltApp>(standardOptions(fixture.path));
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
    malloc_trim(0);
    if (decoded != 0) state.SkipWithError("a configuration was decoded at start");
    state.counters["configurations"] = 20;
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Selecting the largest configuration in the shown window: its row read from the store, decoded,
// and the editor frame laid out around it up to its first paint. Budget: at most nlohmann's parse
// of the row's bytes (both cold), and at most 100 MB resident once it is open.
static void BM_OpenLargest(benchmark::State& state) {
    auto& fixture = *TwentyConfigurations::shared();
    QuietDiagnostics quiet;
    double openedMs = 0;
    double loadedMs = 0;
    double residentBefore = 0;
    double residentAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<KeyquiltApp>(standardOptions(fixture.path));
        app->window().resize(1280, 800);
        PaintWatch shown;
        app->window().installEventFilter(&shown);
        app->show();
        waitFor(shown.painted);
        QCoreApplication::processEvents();
        PaintWatch editorPainted;
        ConfigurationView& editor = *app->contentView().editor();
        editor.installEventFilter(&editorPainted);
        ConfigurationListView& list = *app->contentView().list();
        const QModelIndex row = app->listModel().indexOf(fixture.largest);
        residentBefore = residentMB("VmRSS:");
        QElapsedTimer clock;
        // Read and decoded: the view model is handed the configuration.
        QObject::connect(&app->viewModel(), &ViewModel::configurationChanged, &editor,
                         [&] { loadedMs += double(clock.nsecsElapsed()) / 1e6; });
        clock.start();
        state.ResumeTiming();

        list.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        if (!waitFor(editorPainted.painted) || app->viewModel().isPlaceholder() || editor.showsIntroduction()) {
            state.SkipWithError("the largest configuration did not open");
            break;
        }

        state.PauseTiming();
        openedMs += double(clock.nsecsElapsed()) / 1e6;
        residentAfter = residentMB("VmRSS:");
        app.reset();
        QCoreApplication::processEvents();
        malloc_trim(0); // what the last window freed goes back, so each opening is measured alike
        state.ResumeTiming();
    }
    if (state.iterations() == 0) return;
    const double peak = residentMB("VmHWM:");

    // The reference, read only now so that it takes no memory above: nlohmann's parse of the
    // row's bytes, read from the store as opening reads them, cold as the opening was (what
    // earlier parses freed given back first), one parse per opening.
    const auto coding = ConfigurationStore(fixture.path).loadCoding(fixture.largest);
    if (!coding) {
        state.SkipWithError("the largest configuration is not stored");
        return;
    }
    double parseMs = 0;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        malloc_trim(0);
        QElapsedTimer clock;
        clock.start();
        auto stored = ConfigurationStore(fixture.path).loadCoding(fixture.largest);
        auto json = nlohmann::json::parse(*stored);
        benchmark::DoNotOptimize(json);
        parseMs += double(clock.nsecsElapsed()) / 1e6;
    }
    parseMs /= double(state.iterations());
    const double meanMs = openedMs / double(state.iterations());
    state.counters["storedMB"] = double(coding->size()) / 1e6;
    state.counters["parseMs"] = parseMs;
    state.counters["readAndDecodeMs"] = loadedMs / double(state.iterations());
    state.counters["xParse"] = meanMs / parseMs; // budget: <= 1.0
    state.counters["residentBeforeMB"] = residentBefore;
    state.counters["residentMB"] = residentAfter; // budget: <= 100
    state.counters["peakResidentMB"] = peak;
}
BENCHMARK(BM_OpenLargest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A child of BM_StartEmptyStoreToFirstPaint: starts Keyquilt over an empty store in `folder`, or a
// minimal Qt Widgets window, and prints the milliseconds from entering main() to the first paint.
int startChild(const std::string& what, const std::string& folder, int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    PaintWatch watch;
    double ms = -1;
    if (what == "minimal") {
        QMainWindow window;
        auto* label = new QLabel(QStringLiteral("Keyquilt"));
        window.setCentralWidget(label);
        window.resize(1280, 800);
        label->installEventFilter(&watch);
        window.show();
        if (waitFor(watch.painted)) ms = double(clock.nsecsElapsed()) / 1e6;
    } else {
        // As Keyquilt's main() does.
        const FontListReader fonts;
        setUpApplication();
        KeyquiltApp app(standardOptions(std::filesystem::path(folder) / "configurations.sqlite"));
        app.window().installEventFilter(&watch);
        app.show();
        if (waitFor(watch.painted)) ms = double(clock.nsecsElapsed()) / 1e6;
    }
    std::printf("%f\n", ms);
    std::fflush(stdout);
    return ms < 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && std::string_view(argv[1]).starts_with("--start-child=")) {
        int childArgc = 1;
        return startChild(std::string(argv[1] + std::string_view("--start-child=").size()), argv[2], childArgc, argv);
    }
    // Before anything else of the process is built: the store is written by a child.
    TwentyConfigurations fixture;
    if (!fixture.make()) {
        std::fprintf(stderr, "could not write the benchmark store\n");
        return 1;
    }
    TwentyConfigurations::shared() = &fixture;
    QApplication app(argc, argv);
    setUpApplication(); // as Keyquilt's main() does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
