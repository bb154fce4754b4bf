// Flight steps per second with the software extended type against the x87's
// long double, the same flights in one run, and their ratio as the median
// of interleaved pairs.
#include "bench/bareflightrate.h"
#include "bench/benchmain.h"
#include "bench/medianrates.h"
#include "bench/pairedratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The flight step built once more with the software type (bench/CMakeLists.txt).
stepresult softadvanceprobe(simstate &s, trailpixel &pixel);

namespace {

constexpr long long stepsperrun = 1'000'000;
constexpr std::time_t seed = 1234;

void x87(benchmark::State &bench) {
    bareflightrate<advanceprobe>(bench, stepsperrun, seed);
}
void software(benchmark::State &bench) {
    bareflightrate<softadvanceprobe>(bench, stepsperrun, seed);
}

void sizes(benchmark::internal::Benchmark *bench) {
    planetcounts(bench, {5, 20});
}

BENCHMARK(x87)->Apply(sizes);
BENCHMARK(software)->Apply(sizes);

} // namespace

int main(int argc, char **argv) {
    return benchmarkmain(argc, argv, [](ratereporter &reporter) {
        for (const int planets : {5, 20}) {
            if (reporter.rate.count("x87/" + std::to_string(planets)) == 0) {
                continue; // filtered out on the command line
            }
            static simstate hard, soft;
            startbareflight(hard, planets, seed);
            startbareflight(soft, planets, seed);
            const pairedratio r = pairup(
                [] { benchmark::DoNotOptimize(bareflight<advanceprobe>(hard, stepsperrun)); },
                [] { benchmark::DoNotOptimize(bareflight<softadvanceprobe>(soft, stepsperrun)); },
                stepsperrun);
            std::printf(
                "%2d planets: x87 %.2f M steps/s, software %.2f M steps/s, software/x87 %s\n",
                planets, r.ratea / 1e6, r.rateb / 1e6, describe(r).c_str());
        }
    });
}
