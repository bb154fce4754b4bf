// The main of every Google Benchmark program here: the processor, the
// benchmarks in random turns with their median rates, then the program's
// own paired ratios.
#pragma once

#include "bench/medianrates.h"
#include "bench/processor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

// pairs(reporter) prints the ratios from the rates of what ran (a benchmark
// filtered out on the command line has none).
template <typename then> int benchmarkmain(int argc, char **argv, then pairs) {
    printprocessor(stdout);
    std::vector<char *> storage;
    interleaved(argc, argv, storage);
    benchmark::Initialize(&argc, argv);
    ratereporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Medians of paired ratios (runs taking turns, each pair's ratio kept):\n");
    pairs(reporter);
    benchmark::Shutdown();
    return 0;
}
