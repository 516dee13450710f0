#pragma once

// What the window benchmarks' children share: a child is this program started again as
// `--start-child=NAME ARGUMENTS...` (runChild), which makes the real window over a copy of a store
// (ChildWindow), does its work in a fresh process and prints its numbers. Children that live in a
// file of their own register there (registerWindowChild) and main() runs the one asked for.

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConfigurationView.h"
#include "app/ContentView.h"
#include "app/HostedViews.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "app/support/ApplicationSetUp.h"
#include "model/Uuid.h"
#include "viewstate/ViewModel.h"

namespace kq::bench {

// Flags the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

inline bool waitFor(const bool& flag) {
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return flag;
}

inline KeyquiltApp::Options standardOptions(const std::filesystem::path& path) {
    KeyquiltApp::Options options;
    options.storePath = path;
    options.views = HostedViews::standard();
    return options;
}

// Delivers every event that is due (posted events, zero-delay timers, layouts, paints) and those
// they post in turn, until none is left.
inline void drainEvents() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer clock;
    clock.start();
    do QCoreApplication::sendPostedEvents();
    while (dispatcher->processEvents(QEventLoop::AllEvents) && clock.elapsed() < 10'000);
}

// A person's pause of 0.6 s between two clicks: what the window does meanwhile (work left for idle
// moments) is done before the next one. Returns the longest the event loop was kept from a click
// meanwhile, in ms: the gap between two turns of a timer that asks for every turn.
inline double pauseAsAPerson() {
    QElapsedTimer clock, beat;
    double longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, double(beat.nsecsElapsed()) / 1e6);
        beat.start();
    });
    clock.start();
    beat.start();
    turns.start();
    while (clock.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    turns.stop();
    drainEvents();
    return longest;
}

// Runs this program again as `--start-child=WHAT ARGUMENTS...` and returns the numbers the child
// printed; none when it failed.
inline std::vector<double> runChild(const std::string& what, const std::vector<std::string>& arguments) {
    std::string command = "/proc/" + std::to_string(getpid()) + "/exe --start-child=" + what;
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    std::fflush(nullptr);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::vector<double> numbers;
    double number = 0;
    while (std::fscanf(pipe, "%lf", &number) == 1) numbers.push_back(number);
    return pclose(pipe) == 0 ? numbers : std::vector<double>{};
}

// A child's window over a copy of a store (so what it saves on quit changes nothing the next child
// reads), shown at `size` (1,440 by 900 unless given) with its inspector, as Keyquilt's main() sets
// the application up.
struct ChildWindow {
    QTemporaryDir scratch;
    std::unique_ptr<KeyquiltApp> app;

    explicit ChildWindow(const std::filesystem::path& store, QSize size = {1440, 900}) {
        const std::filesystem::path copy = std::filesystem::path(scratch.path().toStdString()) / store.filename();
        std::filesystem::copy_file(store, copy);
        setUpApplication();
        app = std::make_unique<KeyquiltApp>(standardOptions(copy));
        app->window().resize(size);
        app->contentView().setInspectorPresented(true);
        PaintWatch shown;
        app->window().installEventFilter(&shown);
        app->show();
        waitFor(shown.painted);
        app->window().removeEventFilter(&shown);
        drainEvents();
    }

    // Selects the configuration's row in the list, as a click on it does; false when the editor
    // was not painted with it.
    bool open(const Uuid& id) {
        PaintWatch painted;
        ConfigurationView& editor = *app->contentView().editor();
        editor.installEventFilter(&painted);
        app->contentView().list()->selectionModel()->select(app->listModel().indexOf(id),
                                                            QItemSelectionModel::ClearAndSelect);
        const bool opened =
            waitFor(painted.painted) && !app->viewModel().isPlaceholder() && !editor.showsIntroduction();
        editor.removeEventFilter(&painted);
        return opened;
    }
};

// "WIDTHxHEIGHT", as the children take a window size.
inline std::string sizeArgument(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

inline QSize parseSize(const char* text) {
    int width = 0, height = 0;
    if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return {};
    return {width, height};
}

// The main() of a child kept in a file of its own, given the program's arguments (after
// `--start-child=NAME`, its own).
using WindowChildMain = std::function<int(int argc, char** argv)>;

inline std::map<std::string, WindowChildMain>& windowChildren() {
    static std::map<std::string, WindowChildMain> registered;
    return registered;
}

// Registers a child under `name`; at namespace scope, in the file of its benchmark.
inline bool registerWindowChild(const std::string& name, WindowChildMain child) {
    windowChildren()[name] = std::move(child);
    return true;
}

// For main(): runs the registered child that the arguments ask for and returns its exit status;
// none when they ask for no such child.
inline std::optional<int> runWindowChildIfAsked(int argc, char** argv) {
    constexpr std::string_view prefix = "--start-child=";
    if (argc < 2 || !std::string_view(argv[1]).starts_with(prefix)) return std::nullopt;
    const auto found = windowChildren().find(std::string(std::string_view(argv[1]).substr(prefix.size())));
    if (found == windowChildren().end()) return std::nullopt;
    return found->second(argc, argv);
}

} // namespace kq::bench
