// The window with its standard views over a store of twenty configurations, one of them the
// largest: the time from opening the store to the window's first paint, opening the largest
// configuration (store read, decode, first paint of the editor frame) with the memory it leaves
// resident, and the first visit of each editor tab with it open. Runs offscreen; build in release
// for real numbers.
//
// The store files are written by a child process before the window's process builds anything.
// Opening the largest and visiting its tabs are each measured in a fresh process of their own, as
// a user meets them: every cache cold, and the resident memory that of this work alone.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../LargestConfiguration.h"
#include "../QuietDiagnostics.h"
#include "Median.h"
#include "SlideFrames.h"
#include "app/ConfigurationView.h"
#include "app/ContentView.h"
#include "app/HostedViews.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/SidebarColumn.h"
#include "app/support/ApplicationSetUp.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"
#include "runtime/AnimationClock.h"
#include "runtime/Animations.h"
#include "views/widgets/SegmentedControl.h"
#include "runtime/SlideTransition.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ViewModel.h"
#include "WindowChild.h"

using namespace kq;
using namespace kq::bench;

namespace {

std::shared_ptr<Configuration> smallConfiguration(const std::string& name) {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Configuration>(
        name,
        std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                 KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main})));
}

// Store files with nineteen small configurations and the largest, one for each editor tab the
// largest opens in.
struct TwentyConfigurations {
    QTemporaryDir dir;
    std::filesystem::path path; // the largest opens in the remap tab
    Uuid largest;

    std::filesystem::path pathOpeningIn(SelectedTab tab) const {
        return path.parent_path() / ("opens-in-" + std::to_string(static_cast<int>(tab))) / path.filename();
    }

    // Writes the stores in a child process; false when that failed.
    bool make() {
        path = std::filesystem::path(dir.path().toStdString()) / "configurations.sqlite";
        const std::filesystem::path idFile = path.parent_path() / "largest.id";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            int status = 1;
            try {
                auto big = bench::largestConfiguration();
                auto write = [&](const std::filesystem::path& file) {
                    std::filesystem::create_directories(file.parent_path());
                    ConfigurationStore store(file);
                    ConfigurationLibrary library(store);
                    for (int i = 1; i < 20; ++i) library.insert(smallConfiguration("Layout " + std::to_string(i)));
                    library.insert(big);
                };
                big->selections()->setTab(SelectedTab::remap);
                write(path);
                for (SelectedTab tab : allSelectedTabs()) {
                    big->selections()->setTab(tab);
                    write(pathOpeningIn(tab));
                }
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

// The process's resident memory now, and its peak, in MB of 1,000,000 bytes as the budgets count
// them (Linux reports kB of 1,024 bytes).
double residentMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) * 1024.0 / 1e6;
    }
    return 0.0;
}

// Offscreen, Qt's screen is 800 by 600 unless a file describes another: the windows measured here
// would be cut down to it. One larger than any window measured, for this process and its children.
class OffscreenScreen {
public:
    OffscreenScreen() {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty() && platform != "offscreen") return;
        path_ =
            std::filesystem::temp_directory_path() / ("keyquilt-bench-screen-" + std::to_string(getpid()) + ".json");
        std::ofstream(path_) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 2560, "height": 1600, )"
                                R"("logicalDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(path_.string()));
    }
    ~OffscreenScreen() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(path_, ignored);
    }
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

private:
    std::filesystem::path path_;
};

// Where this process's windows are shown, as the tab benchmarks label their figures.
const char* whereShown() {
    return std::getenv("DISPLAY") && qgetenv("QT_QPA_PLATFORM") == "xcb" ? "X server" : "offscreen";
}

const char* tabName(SelectedTab tab) {
    switch (tab) {
    case SelectedTab::macro: return "macro";
    case SelectedTab::deviceEdit: return "deviceEdit";
    case SelectedTab::remap: return "remap";
    case SelectedTab::combo: return "combo";
    }
    return "";
}

} // namespace

// Whether start-up is timed on an X server through the observer (bench/startup/), up to the frame
// that shows the window's content; otherwise (offscreen) up to the first paint.
static bool observedOnX() {
#ifdef KEYQUILT_STARTUP_OBSERVER
    return std::getenv("DISPLAY") != nullptr;
#else
    return false;
#endif
}

// Milliseconds of a whole process of `program` (no arguments), the loading of its libraries
// included, from before it is started: on an X server up to the damage after which its window's
// pixels show content, as the observer (bench/startup/startup_observer.cpp) sees it; offscreen to
// after it ended, with the module preloaded that ends it at its first paint. `home` is its own
// HOME and XDG folders (an empty store, at a first start). -1 when it failed.
static double wholeProcessMs(const char* program, const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    const bool observed = observedOnX();
    int output[2] = {-1, -1};
    if (observed && pipe(output) != 0) return -1;
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", observed ? "xcb" : "offscreen", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
#ifdef KEYQUILT_STARTUP_OBSERVER
        if (observed) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            execl(KEYQUILT_STARTUP_OBSERVER, KEYQUILT_STARTUP_OBSERVER, "--", program, static_cast<char*>(nullptr));
            _exit(127);
        }
#endif
        setenv("LD_PRELOAD", KEYQUILT_FIRST_FRAME_EXIT, 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string said;
    if (observed) {
        close(output[1]);
        char buffer[256];
        for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
        close(output[0]);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (!observed) return std::chrono::duration<double, std::milli>(stop - start).count();
    const std::size_t at = said.find("content_ms=");
    return at == std::string::npos ? -1 : std::strtod(said.c_str() + at + 11, nullptr);
}

// Start-up of Keyquilt (the real executable) over an empty store up to its first frame, against a
// minimal Qt Widgets window (bench/startup/minimal_window.cpp), each a whole fresh process,
// alternately, timed from outside (wholeProcessMs). Budget (DESIGN.md): xMinimalWindow <= 1.3 as
// whole processes on an X server, by the frame that shows the window's content: run with DISPLAY
// set (bench/startup/startup_ratio.py does the same from a shell, with an X server of its own).
// The medians of each, and the ratio of the medians.
static void BM_StartEmptyStoreToFirstPaint(benchmark::State& state) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    std::vector<double> app, reference;
    int run = 0;
    for (auto _ : state) {
        // Which of the two runs first alternates, so that neither always meets the caches the
        // other left.
        const bool minimalFirst = run % 2 == 1;
        double minimal = 0;
        if (minimalFirst) {
            state.PauseTiming();
            minimal = wholeProcessMs(KEYQUILT_MINIMAL_WINDOW, folder / "minimal");
            state.ResumeTiming();
        }
        const double ours = wholeProcessMs(KEYQUILT_APP, folder / std::to_string(run++));
        if (!minimalFirst) {
            state.PauseTiming();
            minimal = wholeProcessMs(KEYQUILT_MINIMAL_WINDOW, folder / "minimal");
            state.ResumeTiming();
        }
        if (ours < 0 || minimal < 0) {
            state.SkipWithError("a process did not paint its window");
            return;
        }
        app.push_back(ours);
        reference.push_back(minimal);
        state.SetIterationTime(ours / 1000.0);
    }
    state.SetLabel(observedOnX() ? "X server, frame with content" : "offscreen, first paint");
    state.counters["startMs"] = median(app);
    state.counters["minimalWindowMs"] = median(reference);
    state.counters["xMinimalWindow"] = median(app) / median(reference); // budget: <= 1.3
}
BENCHMARK(BM_StartEmptyStoreToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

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
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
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

// Selecting the largest configuration in the shown window, in a fresh process each time: its row
// read from the store, decoded, and the editor frame laid out around it up to its first paint,
// with every cache cold. Against it, alternately, nlohmann's parse of the row's bytes as read
// from the store, also in a fresh process; on both sides the store is open before the clock
// starts. Budget (DESIGN.md): open the largest configuration from
// the store ≤ 0.7 × nlohmann's parse of its stored bytes (cold against cold), ≤ 100 MB resident
// with it open (its remap tab shown, measured in that process alone, after a person's pause in
// which the window does its idle work). Also reported: the resident memory once the decoded
// configuration reached the window, before any view of it was made (what the model and the store
// keep), and the longest the window's event loop was busy at a stretch in the pause after the open,
// where it does its idle work piece by piece (a click that comes meanwhile waits that long at most
// before its own work starts).
static void BM_OpenLargest(benchmark::State& state) {
    auto& fixture = *TwentyConfigurations::shared();
    const std::string store = fixture.path.string();
    const std::string id = fixture.largest.text();
    double openedMs = 0, loadedMs = 0, parseMs = 0, residentBefore = 0, residentDecoded = 0, resident = 0, peak = 0,
           storedMB = 0, stall = 0;
    for (auto _ : state) {
        const std::vector<double> opened = runChild("open", {store, id});
        state.PauseTiming();
        const std::vector<double> parsed = runChild("parse", {store, id});
        state.ResumeTiming();
        if (opened.size() != 7 || parsed.size() != 2) {
            state.SkipWithError("a child did not open the largest configuration");
            break;
        }
        openedMs += opened[0];
        loadedMs += opened[1];
        residentBefore = std::max(residentBefore, opened[2]);
        resident = std::max(resident, opened[3]);
        peak = std::max(peak, opened[4]);
        residentDecoded = std::max(residentDecoded, opened[5]);
        stall = std::max(stall, opened[6]);
        parseMs += parsed[0];
        storedMB = parsed[1];
        state.SetIterationTime(opened[0] / 1000.0);
    }
    if (state.iterations() == 0 || parseMs <= 0) return;
    const double n = double(state.iterations());
    state.counters["storedMB"] = storedMB;
    state.counters["parseMs"] = parseMs / n;
    state.counters["readAndDecodeMs"] = loadedMs / n;
    state.counters["xParse"] = openedMs / parseMs; // budget: <= 0.7
    state.counters["residentBeforeMB"] = residentBefore;
    state.counters["residentDecodedMB"] = residentDecoded;
    state.counters["residentMB"] = resident; // budget: <= 100 (the most of any run)
    state.counters["peakResidentMB"] = peak;
    state.counters["idleWorkStallMs"] = stall; // the most of any run
}
BENCHMARK(BM_OpenLargest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// What the frames of the slides in a benchmark's runs said: the worst of each (SlideFrames).
struct SlideFigures {
    double lag = 0, gapMs = 0, endMs = 0, gapRanMs = 0, gapWaitedMs = 0;

    // Takes in a tab's figures as a child printed them (printShown), after the tab and its first frame.
    void add(const double* figures) {
        lag = std::max(lag, figures[0]);
        if (figures[1] > gapMs) {
            gapMs = figures[1];
            gapRanMs = figures[3];
            gapWaitedMs = figures[4];
        }
        endMs = std::max(endMs, figures[2]);
    }
    void report(benchmark::State& state) const {
        state.counters["slideLag"] = lag;     // budget: <= 0.1 (of the curve's way)
        state.counters["slideGapMs"] = gapMs; // budget: <= 25
        // Of that gap, the window's thread on a CPU, and ready to run with no CPU free: a gap that
        // other work on a busy machine made shows as waiting.
        state.counters["slideGapRanMs"] = gapRanMs;
        state.counters["slideGapWaitedMs"] = gapWaitedMs;
        state.counters["slideEndMs"] = endMs; // budget: <= 385
        state.counters["slideNominalMs"] = Animations::kDefaultDurationMs;
    }
};

// The first visit of each editor tab with the largest configuration open, in the real window with
// its inspector, at 1,440 by 900 and at 1,024 by 700, as the user sees it: the window's frames from
// the click on the tab up to its final picture, read against the same slide drawn again with the
// animation clock stepped by hand (SlideFrames, slideByHand). A frame shows the tab once it makes
// at least half the change the slide's first step makes (the tab picker, the inspector and the
// views coming in, drawn where and as clear as they are then); one that shows the last tab
// unchanged, or a view coming at opacity 0, does not count. Each iteration opens the largest once
// in each tab, in a fresh process, and visits the other three from there, so every tab is met first
// from each of the others. Reported: the median and the worst first frame of each tab and the worst
// of all; of every slide, the most a frame was behind the slide on time (the part of the way from
// the picture before to the picture after that the slide drawn by hand has made at the frame's
// time, less the frame's own, in what the slide moves and fades), the longest time the screen kept
// one picture (from the click on) with the window's thread's time in it on a CPU and waiting for
// one, and the latest end of the frame with the final picture, beside the slide's nominal length;
// the resident memory with the remap tab open and after all four tabs were visited. Budgets
// (DESIGN.md): switching editor tab <= 25 ms, the first visit included; a slide no frame more than
// 10 % behind its curve, no gap over 25 ms, ending within 10 % (385 ms); <= 100 MB resident with
// the largest configuration open (remap tab). The resident memory once every tab was visited is
// shown beside it (DESIGN.md sets it no budget).
static void BM_FirstEditorTabVisit(benchmark::State& state) {
    auto& fixture = *TwentyConfigurations::shared();
    const std::string id = fixture.largest.text();
    const std::string size = sizeArgument(QSize(int(state.range(0)), int(state.range(1))));
    std::array<std::vector<double>, 4> firstMs{};
    double worst = 0, remapResident = 0, allResident = 0;
    SlideFigures slides;
    constexpr std::size_t kPerTab = 7;
    for (auto _ : state) {
        double iterationMs = 0;
        for (SelectedTab start : allSelectedTabs()) {
            // Prints the resident memory as opened, then each tab visited with its figures, then the
            // resident memory once all were visited.
            const std::vector<double> run = runChild("visit", {fixture.pathOpeningIn(start).string(), id, size});
            if (run.size() != 1 + 3 * kPerTab + 1) {
                state.SkipWithError("a child did not visit every tab as the user sees it");
                return;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                const double* tab = &run[1 + kPerTab * i];
                const double ms = tab[1];
                firstMs.at(static_cast<std::size_t>(tab[0])).push_back(ms);
                worst = std::max(worst, ms);
                iterationMs += ms;
                slides.add(tab + 2);
            }
            if (start == SelectedTab::remap) {
                remapResident = std::max(remapResident, run.front());
                allResident = std::max(allResident, run.back());
            }
        }
        state.SetIterationTime(iterationMs / 12.0 / 1000.0);
    }
    for (SelectedTab tab : allSelectedTabs()) {
        const std::vector<double>& times = firstMs[static_cast<std::size_t>(tab)];
        if (times.empty()) continue;
        state.counters[std::string(tabName(tab)) + "FirstMs"] = median(times);
        state.counters[std::string(tabName(tab)) + "WorstMs"] = *std::max_element(times.begin(), times.end());
    }
    state.SetLabel(whereShown());
    state.counters["worstFirstMs"] = worst;            // budget: <= 25
    state.counters["remapResidentMB"] = remapResident; // budget: <= 100
    state.counters["allTabsResidentMB"] = allResident;
    slides.report(state);
}
BENCHMARK(BM_FirstEditorTabVisit)
    ->Args({1440, 900})
    ->Args({1024, 700})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A click on another editor tab right after the largest configuration opened in the remap tab,
// before the window did any of its idle work, at 1,440 by 900 and at 1,024 by 700: the click comes
// in the first turn of the event loop after the drawn keyboard's first paint, with that work still
// waiting. Each tab is clicked in a fresh process of its own and read from the window's frames as
// in BM_FirstEditorTabVisit, whatever of the idle work the event loop runs first: the first frame
// that shows the tab (the median and the worst of each tab), and of every slide the most a frame
// was behind the slide on time, the longest time the screen kept one picture (with the window's
// thread's time in it on a CPU and waiting for one) and the latest end beside the slide's nominal
// length. Budgets (DESIGN.md): switching editor tab <= 25 ms, the first visit
// included; a slide no frame more than 10 % behind its curve, no gap over 25 ms, ending within
// 10 % (385 ms).
static void BM_ClickTabRightAfterOpen(benchmark::State& state) {
    auto& fixture = *TwentyConfigurations::shared();
    const std::string store = fixture.path.string();
    const std::string id = fixture.largest.text();
    const std::string size = sizeArgument(QSize(int(state.range(0)), int(state.range(1))));
    std::array<std::vector<double>, 4> clickMs{};
    double worst = 0;
    SlideFigures slides;
    for (auto _ : state) {
        double iterationMs = 0;
        for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::macro, SelectedTab::combo}) {
            const std::vector<double> run =
                runChild("click-now", {store, id, std::to_string(static_cast<int>(tab)), size});
            if (run.size() != 7) {
                state.SkipWithError("a child did not show the tab as the user sees it");
                return;
            }
            clickMs.at(static_cast<std::size_t>(tab)).push_back(run[1]);
            worst = std::max(worst, run[1]);
            iterationMs += run[1];
            slides.add(&run[2]);
        }
        state.SetIterationTime(iterationMs / 3.0 / 1000.0);
    }
    for (SelectedTab tab : {SelectedTab::deviceEdit, SelectedTab::macro, SelectedTab::combo}) {
        const std::vector<double>& times = clickMs[static_cast<std::size_t>(tab)];
        if (times.empty()) continue;
        state.counters[std::string(tabName(tab)) + "Ms"] = median(times);
        state.counters[std::string(tabName(tab)) + "WorstMs"] = *std::max_element(times.begin(), times.end());
    }
    state.SetLabel(whereShown());
    state.counters["worstMs"] = worst; // budget: <= 25
    slides.report(state);
}
BENCHMARK(BM_ClickTabRightAfterOpen)
    ->Args({1440, 900})
    ->Args({1024, 700})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// A child of BM_OpenLargest: opens configuration `id` of `store` in the shown window and prints the
// milliseconds up to the editor's first paint, those up to the decoded configuration reaching the
// view model, the resident memory before and after (settled) and at the peak, in MB, the resident
// memory as the decoded configuration reached the view model, and the longest stall of the event
// loop in the pause after the open, in ms.
int openChild(const std::filesystem::path& store, const Uuid& id, int argc, char** argv) {
    QApplication application(argc, argv);
    QuietDiagnostics quiet;
    ChildWindow window(store);
    const double before = residentMB("VmRSS:");
    QElapsedTimer clock;
    double loadedMs = -1, decoded = 0;
    QObject::connect(&window.app->viewModel(), &ViewModel::configurationChanged, &application, [&] {
        loadedMs = double(clock.nsecsElapsed()) / 1e6;
        decoded = residentMB("VmRSS:");
    });
    clock.start();
    if (!window.open(id)) return 1;
    const double openedMs = double(clock.nsecsElapsed()) / 1e6;
    const double stall = pauseAsAPerson();
    std::printf("%f %f %f %f %f %f %f\n", openedMs, loadedMs, before, residentMB("VmRSS:"), residentMB("VmHWM:"),
                decoded, stall);
    std::fflush(stdout);
    return 0;
}

// A child of BM_OpenLargest: opens `store`, then reads the row of `id` as opening reads it and
// parses its bytes with nlohmann::json; prints the milliseconds of the read and the parse, and the
// bytes' size in MB.
int parseChild(const std::filesystem::path& store, const Uuid& id) {
    // Opened before the clock starts, as the window's store is open before a configuration is.
    const ConfigurationStore opened(store);
    QElapsedTimer clock;
    clock.start();
    const auto stored = opened.loadCoding(id);
    if (!stored) return 1;
    auto json = nlohmann::json::parse(*stored);
    benchmark::DoNotOptimize(json);
    std::printf("%f %f\n", double(clock.nsecsElapsed()) / 1e6, double(stored->size()) / 1e6);
    std::fflush(stdout);
    return 0;
}

// The application of a child that times frames: it tells when a window's frame ended, the
// UpdateRequest in which the window lays itself out, paints and hands its pixels to the screen.
class FrameClock : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void()> frameEnded;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool frame = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                           static_cast<QWidget*>(receiver)->isWindow();
        const bool result = QApplication::notify(receiver, event);
        if (frame && frameEnded) frameEnded();
        return result;
    }
};

// Flags the end of the window's frame in which a widget in `root` was painted (a paint that
// `when` accepts), then goes on noting the window's frames up to the first one that ends with the
// picture `settled` says is final. Timed as the frame ends, not as the event loop turns next: each
// widget a tab change shows posts Qt an update of itself, hundreds for the drawn keyboard, and
// those come before the next turn. A paint outside a frame (a direct repaint) ends with the event
// posted behind it.
class PaintDone : public QObject {
public:
    explicit PaintDone(QWidget& root) : root_(root) {
        // The application's filter: the paints that count are those of views anywhere in `root`.
        QCoreApplication::instance()->installEventFilter(this);
        if (auto* frames = dynamic_cast<FrameClock*>(QCoreApplication::instance()))
            frames->frameEnded = [this] { frameEnded(); };
    }
    ~PaintDone() override {
        QCoreApplication::instance()->removeEventFilter(this);
        if (auto* frames = dynamic_cast<FrameClock*>(QCoreApplication::instance())) frames->frameEnded = nullptr;
    }
    std::function<bool(const QWidget&)> when = [](const QWidget&) { return true; }; // a paint that counts
    std::function<bool()> settled = [] { return true; };                            // the picture is final
    QElapsedTimer clock;
    double doneMs = -1;
    double settledMs = -1;
    std::vector<double> frames;          // the ends of the window's frames since the clock started, in ms
    bench::SlideFrames* slide = nullptr; // keeps the pictures of those frames, when set

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_ && clock.isValid() && object->isWidgetType()) {
            const auto& painted = *static_cast<const QWidget*>(object);
            if ((&painted == &root_ || root_.isAncestorOf(&painted)) && when(painted)) {
                posted_ = true;
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            }
        }
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        done();
        return true;
    }
    // Runs the event loop until that paint is done (10 s at most); its milliseconds, or -1.
    double wait() const { return waitFor(doneMs); }
    // Runs the event loop until the frame with the final picture ended (10 s at most); its
    // milliseconds, or -1.
    double waitSettled() const { return waitFor(settledMs); }
    // The longest time between the ends of two frames in a row, up to the one with the final picture.
    double longestGap() const {
        double longest = 0;
        for (std::size_t i = 1; i < frames.size() && frames[i] <= settledMs; ++i)
            longest = std::max(longest, frames[i] - frames[i - 1]);
        return longest;
    }

private:
    double waitFor(const double& ms) const {
        QElapsedTimer waited;
        waited.start();
        // Asleep between events, as a window's event loop is: a loop that polls keeps its CPU
        // awake and its thread always running. The timer wakes it now and then, for the bound.
        QTimer bound;
        bound.start(100);
        while (ms < 0 && waited.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return ms;
    }
    void done() {
        if (doneMs < 0) doneMs = double(clock.nsecsElapsed()) / 1e6;
    }
    void frameEnded() {
        if (!clock.isValid()) return;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        frames.push_back(now);
        if (slide) slide->frameEnded(now);
        if (posted_) done();
        if (doneMs >= 0 && settledMs < 0 && settled()) settledMs = now;
    }

    QWidget& root_;
    bool posted_ = false;
};

// Whether the editor shows `tab`'s views, its tab change handled: the picker marks the segment as
// it is clicked, and a frame already on its way then paints that before the tab's views came.
bool showsViewsOf(const ConfigurationView& editor, SelectedTab tab) {
    using Slot = ConfigurationView::Slot;
    const auto shows = [&](Slot slot) {
        const QWidget* view = editor.hostedView(slot);
        return view && view->isVisible();
    };
    switch (tab) {
    case SelectedTab::macro: return shows(Slot::macro) && !shows(Slot::allDevice);
    case SelectedTab::deviceEdit: return shows(Slot::allDevice) && !shows(Slot::selectConditionAndLayer);
    case SelectedTab::remap:
        return shows(Slot::allDevice) && shows(Slot::selectConditionAndLayer) && !shows(Slot::comboList);
    case SelectedTab::combo: return shows(Slot::comboList);
    }
    return false;
}

// The editor's views on show.
using ShownViews = std::array<const QWidget*, ConfigurationView::slotCount>;
ShownViews shownViews(const ConfigurationView& editor) {
    ShownViews shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QWidget* view = editor.hostedView(static_cast<ConfigurationView::Slot>(i));
        shown[i] = view && view->isVisible() ? view : nullptr;
    }
    return shown;
}

// Whether `painted`, being painted, shows some of `tab`'s content: a part of a view the tab
// brought (one not among `before`) that is not drawn at opacity 0. A view that slides in is drawn
// so in the first frame after the click, under the picture of the view that leaves, which is all
// the user sees then. Where the tab brought no view (its views are a part of the last tab's), any
// paint once the tab's views show.
bool showsContentOf(const ConfigurationView& editor, SelectedTab tab, const ShownViews& before,
                    const QWidget& painted) {
    if (!showsViewsOf(editor, tab) || !painted.isVisible()) return false;
    bool brought = false;
    for (std::size_t i = 0; i < ConfigurationView::slotCount; ++i) {
        const QWidget* view = editor.hostedView(static_cast<ConfigurationView::Slot>(i));
        if (!view || !view->isVisible() || std::find(before.begin(), before.end(), view) != before.end()) continue;
        brought = true;
        if (view != &painted && !view->isAncestorOf(&painted)) continue;
        const auto* slide = qobject_cast<const SlideFadeEffect*>(view->graphicsEffect());
        return !slide || slide->opacity() > 0;
    }
    return !brought;
}

// Watches `done` from a click on `tab` on: first for `tab`'s content, then for the end of every
// slide in the editor.
void watchForContent(PaintDone& done, const ConfigurationView& editor, SelectedTab tab) {
    const ShownViews before = shownViews(editor);
    done.when = [&editor, tab, before](const QWidget& painted) {
        return editor.tabPicker()->currentTag() == static_cast<int>(tab) &&
               showsContentOf(editor, tab, before, painted);
    };
    done.settled = [&editor] { return !isSliding(&editor); };
}

// Presses and releases the mouse on `tab`'s segment of the editor's tab picker, as a person clicks.
void pressTab(SegmentedControl& picker, SelectedTab tab) {
    int index = 0;
    while (index < picker.count() && picker.tag(index) != static_cast<int>(tab)) ++index;
    const QPointF at = QRectF(picker.segmentRect(index)).center();
    const QPointF global = picker.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &release);
}

// Runs the event loop until the tab's views were painted and every slide in the editor ended, then
// has the window draw its final picture (anything still due painted) and takes it: the frames'
// picture after the change. False when the tab's views were not painted.
bool waitForFinalPicture(PaintDone& done, ConfigurationView& editor, bench::SlideFrames& frames) {
    const bool shown = done.wait() >= 0 && done.waitSettled() >= 0;
    drainEvents();
    editor.window()->repaint();
    frames.end();
    return shown;
}

// Clicks `tab` on the editor's tab picker, as a person does (press and release on its segment),
// and keeps the window's frames up to its final picture in `frames`. False when the tab's views
// were not painted. Not inlined, so a profiler can collect it alone.
[[gnu::noinline]] static bool clickTab(ConfigurationView& editor, SelectedTab tab, bench::SlideFrames& frames) {
    PaintDone done(editor);
    watchForContent(done, editor, tab);
    done.slide = &frames;
    frames.begin();
    done.clock.start();
    pressTab(*editor.tabPicker(), tab);
    return waitForFinalPicture(done, editor, frames);
}

// The slide of a click on `tab` once more, after a click back on `from`, drawn with the animation
// clock stepped by hand, one frame at a time: the frames a slide on time shows, to read the first
// one against. Each frame is kept with the time of the slide it shows from the click (its first
// frame is one frame in, as the slide is timed). False when a tab's views were not painted.
bool slideByHand(ConfigurationView& editor, SelectedTab from, SelectedTab tab, bench::SlideFrames& frames) {
    bench::SlideFrames back(*editor.window());
    if (!clickTab(editor, from, back)) return false;
    back.clear();
    pauseAsAPerson();
    ManualAnimationClock animation;
    PaintDone done(editor);
    watchForContent(done, editor, tab);
    frames.begin();
    done.clock.start();
    pressTab(*editor.tabPicker(), tab);
    // The window draws each step as a frame of its own: the first once the change is handled,
    // each next one as the clock moves on.
    const auto nextFrame = [&](std::size_t drawn) {
        QElapsedTimer waited;
        waited.start();
        while (done.frames.size() == drawn && waited.elapsed() < 2'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const int step = Animations::kFrameMs;
    nextFrame(0);
    frames.frameEnded(step);
    for (int at = 2 * step; at < Animations::kDefaultDurationMs + 2 * step; at += step) {
        const std::size_t drawn = done.frames.size();
        animation.advance(step);
        nextFrame(drawn);
        frames.frameEnded(at);
    }
    animation.runToEnd();
    return waitForFinalPicture(done, editor, frames);
}

// What the user saw of a click on a tab, read against the same slide drawn by hand; `shown` is
// false when a tab's views were not painted or the two slides were not between the same pictures.
struct TabShown {
    bench::SlideFrames::Reading slide;
    bool shown = false;
};

TabShown readSlide(ConfigurationView& editor, SelectedTab from, SelectedTab tab, bench::SlideFrames& seen) {
    bench::SlideFrames byHand(*editor.window());
    if (!slideByHand(editor, from, tab, byHand)) return {};
    TabShown shown{seen.readAgainst(byHand), true};
    if (const QString folder = qEnvironmentVariable("KEYQUILT_SLIDE_PICTURES"); !folder.isEmpty()) {
        const QString name = QStringLiteral("%1-to-%2").arg(tabName(from), tabName(tab));
        seen.save(folder, name + QStringLiteral("-seen"));
        byHand.save(folder, name + QStringLiteral("-by-hand"));
        for (const auto& [ms, made, expected] : shown.slide.shown)
            std::fprintf(stderr, "%s: frame at %.1f ms, progress %.3f, on time %.3f\n", qPrintable(name), ms, made,
                         expected);
    }
    shown.shown = shown.slide.comparable && shown.slide.firstMs >= 0;
    return shown;
}

// One line of a child's output for a tab: the tab, the first frame that showed the slide's first
// step, the most a frame was behind the slide on time, the longest time the screen kept one
// picture and the end of the frame with the final picture; then, of that longest time, how long
// the window's thread ran and how long it waited for a CPU.
void printShown(SelectedTab tab, const TabShown& shown) {
    const auto& slide = shown.slide;
    std::printf(" %d %f %f %f %f %f %f", static_cast<int>(tab), slide.firstMs, slide.worstLag, slide.longestGapMs,
                slide.endMs, slide.gapRanMs, slide.gapWaitedMs);
}

// A child of BM_ClickTabRightAfterOpen: opens configuration `id` of `store` in a window of `size`
// and clicks `tab` in the first turn of the event loop after a plate of the drawn keyboard was
// first painted, keeping the window's frames; then reads them against the same slide drawn by hand
// (slideByHand). Prints what printShown does.
int clickNowChild(const std::filesystem::path& store, const Uuid& id, SelectedTab tab, QSize size, int argc,
                  char** argv) {
    FrameClock application(argc, argv);
    QuietDiagnostics quiet;
    ChildWindow window(store, size);
    if (window.app->window().size() != size) return 1;
    ConfigurationView& editor = *window.app->contentView().editor();
    SegmentedControl& picker = *editor.tabPicker();
    SelectedTab from = tab;
    PaintDone done(editor);
    bench::SlideFrames seen(window.app->window());
    // Before the plate's own paint code, which asks for the idle work: the click is queued ahead.
    struct FirstPlatePaint : QObject {
        std::function<void()> then;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (then && event->type() == QEvent::Paint && object->inherits("kq::DeviceView"))
                std::exchange(then, nullptr)();
            return false;
        }
    } plate;
    plate.then = [&] {
        QTimer::singleShot(0, &application, [&] {
            from = window.app->viewModel().configuration()->selections()->tab();
            watchForContent(done, editor, tab);
            done.slide = &seen;
            seen.begin();
            done.clock.start();
            pressTab(picker, tab);
        });
    };
    application.installEventFilter(&plate);
    if (!window.open(id)) return 1;
    done.wait();
    application.removeEventFilter(&plate);
    if (done.doneMs < 0 || !waitForFinalPicture(done, editor, seen)) return 1;
    pauseAsAPerson();
    const TabShown shown = readSlide(editor, from, tab, seen);
    if (!shown.shown) return 1;
    printShown(tab, shown);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

// A child of BM_FirstEditorTabVisit: opens configuration `id` of `store` in a window of `size`,
// in the tab stored with it, and clicks each other tab in turn, keeping the window's frames; each
// tab's are read against the same slide drawn by hand (slideByHand) before the next click. Prints
// the resident memory (MB) once it is open; each tab visited, what printShown does; and the
// resident memory once every tab was visited.
int visitChild(const std::filesystem::path& store, const Uuid& id, QSize size, int argc, char** argv) {
    FrameClock application(argc, argv);
    QuietDiagnostics quiet;
    ChildWindow window(store, size);
    // Measured at the size asked for, or not at all.
    if (window.app->window().size() != size || !window.open(id)) return 1;
    pauseAsAPerson();
    std::printf("%f", residentMB("VmRSS:"));
    ConfigurationView& editor = *window.app->contentView().editor();
    SelectedTab from = window.app->viewModel().configuration()->selections()->tab();
    const SelectedTab first = from;
    for (SelectedTab tab : allSelectedTabs()) {
        if (tab == first) continue;
        // The tab's views slide in, as on screen, before the next click.
        TabShown shown;
        {
            bench::SlideFrames seen(*editor.window());
            if (!clickTab(editor, tab, seen)) return 1;
            pauseAsAPerson();
            shown = readSlide(editor, from, tab, seen);
        }
        if (!shown.shown) return 1;
        printShown(tab, shown);
        from = tab;
        pauseAsAPerson();
    }
    std::printf(" %f\n", residentMB("VmRSS:"));
    std::fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A child inherits the parent's screen.
    const bool child = argc >= 2 && std::string_view(argv[1]).starts_with("--start-child=");
    std::optional<OffscreenScreen> screen;
    if (!child) screen.emplace();
    if (const auto status = runWindowChildIfAsked(argc, argv)) return *status;
    if (argc >= 3 && std::string_view(argv[1]).starts_with("--start-child=")) {
        const std::string what(argv[1] + std::string_view("--start-child=").size());
        int childArgc = 1;
        if (what == "make-store") {
            auto* fixture = new TwentyConfigurations;
            fixture->dir.setAutoRemove(false);
            if (!fixture->make()) return 1;
            std::printf("%s %s\n", fixture->path.string().c_str(), fixture->largest.text().c_str());
            return 0;
        }
        if (what == "open" || what == "parse" || what == "visit" || what == "click-now") {
            const auto id = argc >= 4 ? Uuid::parse(argv[3]) : std::nullopt;
            if (!id) return 1;
            if (what == "click-now") {
                const QSize size = argc >= 6 ? parseSize(argv[5]) : QSize();
                if (size.isEmpty()) return 1;
                return clickNowChild(argv[2], *id, static_cast<SelectedTab>(std::stoi(argv[4])), size, childArgc, argv);
            }
            if (what == "open") return openChild(argv[2], *id, childArgc, argv);
            if (what == "visit") {
                const QSize size = argc >= 5 ? parseSize(argv[4]) : QSize();
                return size.isEmpty() ? 1 : visitChild(argv[2], *id, size, childArgc, argv);
            }
            return parseChild(argv[2], *id);
        }
        return 1;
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
