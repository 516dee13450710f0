#pragma once

// Work measured as a user meets it: every run in a fresh process of its own (this program started
// again), so that nothing an earlier run left in the heap or the caches helps or hinders it, and a
// reference such as nlohmann's parse is as cold as the work it is compared with. The child makes
// what the work needs first (a configuration, an open store, bytes read from a file) and times the
// work alone, with the memory it freed given back to the system; started with --set-up-only it
// stops before the work, so that the difference of the two as whole processes checks the figure
// from outside.

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kq::bench {

// A kind of child: makes what the work needs from `arguments` and returns the work.
using ChildSetUp = std::function<std::function<void()>(const std::vector<std::string>& arguments)>;

// Registers a kind of child under `name`; at namespace scope, in the file of its benchmark.
bool registerChild(const std::string& name, ChildSetUp setUp);

// Runs this program again as child `name` and returns the milliseconds its work took; negative
// when it failed.
double childMs(const std::string& name, const std::vector<std::string>& arguments);

// One kind of child work, timed from inside (the child's own figure, as childMs) and checked from
// outside: each run starts the child once to do the work and then once to stop before it, and times
// both whole processes from before they start until they have ended, library loading and exit
// included. Their difference is the work as seen from outside.
class FreshWork {
public:
    FreshWork(std::string name, std::vector<std::string> arguments);
    // Runs both children and returns the work's milliseconds as the child timed them; negative when
    // either failed.
    double run();
    // Each run's milliseconds from inside, and from outside.
    const std::vector<double>& workMs() const { return work_; }
    const std::vector<double>& outsideMs() const { return outside_; }

private:
    std::string name_;
    std::vector<std::string> arguments_;
    std::vector<double> work_, outside_;
};

// Reports the ratio of the medians of two works from outside as `name`Outside, and as
// `name`Agreement the same ratio from inside over it (1 when the figure from inside and the one
// from outside agree; DESIGN.md asks for agreement within 10 %).
void reportOutside(benchmark::State& state, const std::string& name, const FreshWork& work, const FreshWork& reference);

// Runs `work` and `reference` once each per iteration of `state`, the one or the other first by
// turns, and returns the ratios of
// their figures from inside, one a pair; on a failed child the state carries the error and the
// ratios end there.
std::vector<double> pairedRatios(benchmark::State& state, FreshWork& work, FreshWork& reference);

// For main(): runs the child that the arguments ask for (--child NAME ARGUMENTS...
// [--set-up-only]) and returns its exit status; none when they ask for no child.
std::optional<int> runChildIfAsked(int argc, char** argv);

// The median of `values` and the quartiles around it.
struct Spread {
    double median = 0, q1 = 0, q3 = 0;
};
Spread spreadOf(std::vector<double> values);
// The same as counters `name`, `name`Q1 and `name`Q3.
void reportSpread(benchmark::State& state, const std::string& name, std::vector<double> values);

} // namespace kq::bench
