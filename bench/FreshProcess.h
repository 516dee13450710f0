#pragma once

// Work measured as a user meets it: every run in a fresh process of its own (this program started
// again), so that nothing an earlier run left in the heap or the caches helps or hinders it, and a
// reference such as nlohmann's parse is as cold as the work it is compared with. The child makes
// what the work needs first (a configuration, an open store, bytes read from a file) and times the
// work alone; started with --set-up-only it stops before the work, so that the difference of the
// two as whole processes checks the figure from outside.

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
