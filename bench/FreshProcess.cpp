#include "FreshProcess.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <string_view>

namespace kq::bench {

namespace {

std::map<std::string, ChildSetUp>& children() {
    static std::map<std::string, ChildSetUp> registered;
    return registered;
}

std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

bool registerChild(const std::string& name, ChildSetUp setUp) {
    children()[name] = std::move(setUp);
    return true;
}

double childMs(const std::string& name, const std::vector<std::string>& arguments) {
    std::string command = "/proc/" + std::to_string(getpid()) + "/exe --child " + quoted(name);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    std::fflush(nullptr);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double ms = -1;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    return pclose(pipe) == 0 ? ms : -1;
}

std::optional<int> runChildIfAsked(int argc, char** argv) {
    if (argc < 3 || std::string_view(argv[1]) != "--child") return std::nullopt;
    const auto found = children().find(argv[2]);
    if (found == children().end()) {
        std::fprintf(stderr, "no child %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> arguments(argv + 3, argv + argc);
    const bool setUpOnly = !arguments.empty() && arguments.back() == "--set-up-only";
    if (setUpOnly) arguments.pop_back();
    try {
        const std::function<void()> work = found->second(arguments);
        if (setUpOnly) {
            std::printf("0\n");
            std::fflush(stdout);
            _exit(0);
        }
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        std::printf("%f\n", std::chrono::duration<double, std::milli>(stop - start).count());
        std::fflush(stdout);
        // What the work left behind is freed by the system, not timed by whoever waits.
        _exit(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "child %s failed: %s\n", argv[2], error.what());
        return 1;
    }
}

Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double fraction) {
        const double place = fraction * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(place);
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
    };
    return {at(0.5), at(0.25), at(0.75)};
}

void reportSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
    if (values.empty()) return;
    const Spread spread = spreadOf(std::move(values));
    state.counters[name] = spread.median;
    state.counters[name + "Q1"] = spread.q1;
    state.counters[name + "Q3"] = spread.q3;
}

} // namespace kq::bench
