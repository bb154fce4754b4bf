// Steps per second of the whole headless run loop (key test, step, plot)
// against the plain exact step with no key test and no trail, and against
// the floor of the step's dependent arithmetic, all in one run.
#include "bench/bareflightrate.h"
#include "bench/bestrates.h"
#include "headless/keyscript.h"
#include "sim/runloop.h"
#include "yardsticks/chainfloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr long long stepsperrun = 2'000'000;
constexpr std::time_t seed = 1234;

// The plain exact step: the yardstick.
void plainstep(benchmark::State &bench) {
    bareflightrate<plainadvance<ext, rootof>>(bench, stepsperrun, seed);
}

// The run loop's own step, bare.
void faststep(benchmark::State &bench) {
    bareflightrate<advanceprobe>(bench, stepsperrun, seed);
}

void wholeloop(benchmark::State &bench) {
    static simstate s;
    const std::string count = std::to_string(bench.range(0));
    const char *argv[] = {"flyby", count.c_str()};
    keyscript script;
    std::string error;
    parsekeyscript("steps:" + std::to_string(stepsperrun), script, error);
    long long steps = 0;
    for (auto _ : bench) {
        runflyby(s, 2, argv, scripteddriver(script), seed);
        steps += stepsperrun;
    }
    bench.SetItemsProcessed(steps);
}

// The chain alone, over the same field, every flight restarted from its
// launch point after as many steps as an average flight lasts (it never
// escapes, so it would otherwise fly off for good).
template <void (*chain)(simstate &)> void chainrate(benchmark::State &bench) {
    static simstate s;
    startbareflight(s, static_cast<int>(bench.range(0)), seed);
    constexpr int flight = 500;
    long long steps = 0;
    for (auto _ : bench) {
        for (long long i = 0; i < stepsperrun; i += flight) {
            s.x = s.startx;
            s.y = s.starty;
            s.vx = s.vy = 0;
            for (int j = 0; j < flight; ++j) {
                chain(s);
            }
        }
        benchmark::DoNotOptimize(s.x);
        steps += stepsperrun;
    }
    bench.SetItemsProcessed(steps);
}

void chainfloor(benchmark::State &bench) {
    chainrate<chainstep<ext, rootof>>(bench);
}

void groupedchainfloor(benchmark::State &bench) {
    chainrate<groupedchainstep<ext, rootof>>(bench);
}

void skewedchainfloor(benchmark::State &bench) {
    chainrate<skewedchainstep<ext, rootof, 3>>(bench);
}

void skewed6chainfloor(benchmark::State &bench) {
    chainrate<skewedchainstep<ext, rootof, 6>>(bench);
}

void sizes(benchmark::internal::Benchmark *bench) {
    planetcounts(bench, {1, 5, 10, 20});
}

BENCHMARK(plainstep)->Apply(sizes);
BENCHMARK(faststep)->Apply(sizes);
BENCHMARK(wholeloop)->Apply(sizes);
BENCHMARK(chainfloor)->Apply(sizes);
BENCHMARK(groupedchainfloor)->Apply(sizes);
BENCHMARK(skewedchainfloor)->Apply(sizes);
BENCHMARK(skewed6chainfloor)->Apply(sizes);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    ratereporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *planets : {"1", "5", "10", "20"}) {
        const std::string n = planets;
        const double plain = reporter.rate["plainstep/" + n];
        const double fast = reporter.rate["faststep/" + n];
        const double whole = reporter.rate["wholeloop/" + n];
        const double floor = std::max(
            {reporter.rate["chainfloor/" + n], reporter.rate["groupedchainfloor/" + n],
             reporter.rate["skewedchainfloor/" + n], reporter.rate["skewed6chainfloor/" + n]});
        if (plain > 0 && whole > 0) {
            std::printf("%2s planets: plain %.2f, step %.2f, whole loop %.2f, floor %.2f M steps/s;"
                        " whole/plain %.3f, step/plain %.3f, whole/floor %.0f %%\n",
                        planets, plain / 1e6, fast / 1e6, whole / 1e6, floor / 1e6, whole / plain,
                        fast / plain, floor > 0 ? 100 * whole / floor : 0.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}
