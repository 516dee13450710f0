// The benchmarks' main(): also the fresh processes that some of them run (FreshProcess.h).

#include <benchmark/benchmark.h>

#include "FreshProcess.h"

int main(int argc, char** argv) {
    if (const auto status = kq::bench::runChildIfAsked(argc, argv)) return *status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
