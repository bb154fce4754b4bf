// The bare flight as a Google Benchmark: steps a second of a given step.
#pragma once

#include "bench/bareflight.h"

#include <benchmark/benchmark.h>

#include <ctime>

// A benchmark of the bare flight by step over bench.range(0) planets from
// seed, runsteps steps an iteration; one flight state for each step kept
// from run to run, so that repetitions go on flying where the last one
// stopped.
template <stepresult (*step)(simstate &, trailpixel &)>
void bareflightrate(benchmark::State &bench, long long runsteps, std::time_t seed) {
    static simstate s;
    startbareflight(s, static_cast<int>(bench.range(0)), seed);
    long long steps = 0;
    int checksum = 0;
    for (auto _ : bench) {
        checksum += bareflight<step>(s, runsteps);
        steps += runsteps;
    }
    benchmark::DoNotOptimize(checksum);
    bench.SetItemsProcessed(steps);
}
