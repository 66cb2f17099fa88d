#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Runs the registered benchmarks with the repetitions of each taken in turns with the others', so that a slower
// spell of the machine falls on every figure alike.
inline void runBenchmarksInTurns(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    static char inTurns[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, inTurns);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
