/*
 * Times registered work by starting the running program again through a shell and reading the
 * milliseconds that the child prints. The parent's side goes through runChild; the child's side is
 * runChildIfAsked, which finds the work in a registry filled before main() reaches it. The two
 * sides share a small protocol: one number first on standard output and exit status 0, so set-up
 * and work must print nothing there themselves. The parent turns any other outcome into a negative
 * figure, and the statistics at the end condense the figures of the runs into counters.
 */
#include "FreshProcess.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <string_view>

namespace kq::bench {

namespace {

// A local static is built at first use, so registrations made during static initialisation of
// other source files find it ready in whatever order they run.
std::map<std::string, ChildSetUp>& children() {
    static std::map<std::string, ChildSetUp> registered;
    return registered;
}

// Makes one shell word of the argument. A single quote can't stand inside single quotes, so each
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

} // namespace

bool registerChild(const std::string& name, ChildSetUp setUp) {
    children()[name] = std::move(setUp);
    return true;
}

namespace {

// The child's own figure and the whole process's milliseconds; negative when it failed.
struct ChildRun {
    double workMs = -1;
    double processMs = -1;
};

ChildRun runChild(const std::string& name, const std::vector<std::string>& arguments, bool setUpOnly) {
    // The path names this process by number because the shell resolves it: /proc/self/exe would
    // mean the shell there.
    std::string command = "/proc/" + std::to_string(getpid()) + "/exe --child " + quoted(name);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    if (setUpOnly) command += " --set-up-only";
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    double ms = -1;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    // pclose waits for the child to end, so it must come before the second clock reading. A child
    // that printed a figure but exited with another status still counts as failed.
    const bool ended = pclose(pipe) == 0;
    const auto stop = std::chrono::steady_clock::now();
    if (!ended || ms < 0) return {};
    return {ms, std::chrono::duration<double, std::milli>(stop - start).count()};
}

} // namespace

double childMs(const std::string& name, const std::vector<std::string>& arguments) {
    return runChild(name, arguments, false).workMs;
}

FreshWork::FreshWork(std::string name, std::vector<std::string> arguments)
    : name_(std::move(name)), arguments_(std::move(arguments)) {}

double FreshWork::run() {
    const ChildRun whole = runChild(name_, arguments_, false);
    const ChildRun setUpOnly = runChild(name_, arguments_, true);
    // A failure of either child records nothing, which keeps work_ and outside_ the same length,
    // run for run.
    if (whole.workMs < 0 || setUpOnly.workMs < 0) return -1;
    work_.push_back(whole.workMs);
    // With 120 ms for the whole process and 90 ms for the one stopped early, the work is 30 ms
    // from outside. Noise can make the difference of a very short work negative.
    outside_.push_back(whole.processMs - setUpOnly.processMs);
    return whole.workMs;
}

void reportOutside(benchmark::State& state, const std::string& name, const FreshWork& work,
                   const FreshWork& reference) {
    if (work.workMs().empty() || reference.workMs().empty()) return;
    const double outside = spreadOf(work.outsideMs()).median / spreadOf(reference.outsideMs()).median;
    const double inside = spreadOf(work.workMs()).median / spreadOf(reference.workMs()).median;
    state.counters[name + "Outside"] = outside;
    state.counters[name + "Agreement"] = inside / outside;
}

std::vector<double> pairedRatios(benchmark::State& state, FreshWork& work, FreshWork& reference) {
    std::vector<double> ratios;
    bool referenceFirst = false;
    for (auto _ : state) {
        // Which of the two runs first alternates, so that neither always meets the caches the
        // other left.
        double workMs = 0, referenceMs = 0;
        if (referenceFirst) referenceMs = reference.run();
        workMs = work.run();
        if (!referenceFirst) referenceMs = reference.run();
        referenceFirst = !referenceFirst;
        // The failed pair adds no ratio, and the loop must be left once the state carries an
        // error.
        if (workMs < 0 || referenceMs < 0) {
            state.SkipWithError("a child failed");
            break;
        }
        ratios.push_back(workMs / referenceMs);
    }
    return ratios;
}

std::optional<int> runChildIfAsked(int argc, char** argv) {
    if (argc < 3 || std::string_view(argv[1]) != "--child") return std::nullopt;
    const auto found = children().find(argv[2]);
    if (found == children().end()) {
        std::fprintf(stderr, "no child %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> arguments(argv + 3, argv + argc);
    // The flag counts only in the last place, where runChild puts it; it is removed so that the
    // set-up sees the same arguments in both modes.
    const bool setUpOnly = !arguments.empty() && arguments.back() == "--set-up-only";
    if (setUpOnly) arguments.pop_back();
    try {
        const std::function<void()> work = found->second(arguments);
        if (setUpOnly) {
            // Zero passes the parent's check for negative figures, so a stopped child counts as a
            // success.
            std::printf("0\n");
            std::fflush(stdout);
            _exit(0);
        }
        const auto start = std::chrono::steady_clock::now();
        work();
        // What the work freed goes back to the system inside the timing, as the end of a process
        // gives it back: a whole process timed from outside counts it, and the reference (a parse
        // into nlohmann::json) frees far more than the work it is compared with.
        malloc_trim(0);
        const auto stop = std::chrono::steady_clock::now();
        std::printf("%f\n", std::chrono::duration<double, std::milli>(stop - start).count());
        std::fflush(stdout);
        // _exit skips destructors and exit handlers, so tearing down the set-up doesn't add to the
        // process time. It doesn't flush stdio either, hence the fflush before it.
        _exit(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "child %s failed: %s\n", argv[2], error.what());
        return 1;
    }
}

Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    // Interpolates between the two nearest sorted values. For 10, 20, 30, 40 the first quartile
    // lies at place 0.75, giving 10 + 10 × 0.75 = 17.5. Capping the upper index keeps a single
    // value within bounds.
    auto at = [&](double fraction) {
        const double place = fraction * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(place);
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
    };
    return {at(0.5), at(0.25), at(0.75)};
}

void reportSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
    // Without values the counters are left out, not reported as zeros.
    if (values.empty()) return;
    const Spread spread = spreadOf(std::move(values));
    state.counters[name] = spread.median;
    state.counters[name + "Q1"] = spread.q1;
    state.counters[name + "Q3"] = spread.q3;
}

} // namespace kq::bench
