// Steps per second of the whole headless run loop (key test, step, plot)
// against the plain exact step with no key test and no trail, and against
// the floor of the step's dependent arithmetic, all in one run: a table of
// median rates, then each ratio as the median of interleaved pairs.
#include "bench/bareflightrate.h"
#include "bench/benchmain.h"
#include "bench/medianrates.h"
#include "bench/pairedratio.h"
#include "script/keyscript.h"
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

// Flies the whole run loop for stepsperrun steps over planets planets.
void flywhole(int planets) {
    static simstate s;
    const std::string count = std::to_string(planets);
    const char *argv[] = {"flyby", count.c_str()};
    static keyscript script;
    if (script.size() == 0) {
        std::string error;
        parsekeyscript("steps:" + std::to_string(stepsperrun), script, error);
    }
    runflyby(s, 2, argv, scripteddriver(script), seed);
}

void wholeloop(benchmark::State &bench) {
    long long steps = 0;
    for (auto _ : bench) {
        flywhole(static_cast<int>(bench.range(0)));
        steps += stepsperrun;
    }
    bench.SetItemsProcessed(steps);
}

// The chain alone, over the same field, every flight restarted from its
// launch point after as many steps as an average flight lasts (it never
// escapes, so it would otherwise fly off for good).
template <void (*chain)(simstate &)> void flychain(simstate &s) {
    constexpr int flight = 500;
    for (long long i = 0; i < stepsperrun; i += flight) {
        s.x = s.startx;
        s.y = s.starty;
        s.vx = s.vy = 0;
        for (int j = 0; j < flight; ++j) {
            chain(s);
        }
    }
    benchmark::DoNotOptimize(s.x);
}

template <void (*chain)(simstate &)> void chainrate(benchmark::State &bench) {
    static simstate s;
    startbareflight(s, static_cast<int>(bench.range(0)), seed);
    long long steps = 0;
    for (auto _ : bench) {
        flychain<chain>(s);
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

// The pairs behind the ratios at one planet count: the plain step, the
// run loop's step and the fastest floor, each against the whole loop.
void pairratios(int planets, const std::string &fastestfloor) {
    static simstate plain, step, floor;
    startbareflight(plain, planets, seed);
    startbareflight(step, planets, seed);
    startbareflight(floor, planets, seed);
    const auto whole = [planets] { flywhole(planets); };
    const auto flyplain = [] {
        benchmark::DoNotOptimize(bareflight<plainadvance<ext, rootof>>(plain, stepsperrun));
    };
    const auto flystep = [] {
        benchmark::DoNotOptimize(bareflight<advanceprobe>(step, stepsperrun));
    };
    const auto flyfloor = [&fastestfloor] {
        if (fastestfloor == "groupedchainfloor") {
            flychain<groupedchainstep<ext, rootof>>(floor);
        } else if (fastestfloor == "skewedchainfloor") {
            flychain<skewedchainstep<ext, rootof, 3>>(floor);
        } else if (fastestfloor == "skewed6chainfloor") {
            flychain<skewedchainstep<ext, rootof, 6>>(floor);
        } else {
            flychain<chainstep<ext, rootof>>(floor);
        }
    };
    const double work = stepsperrun;
    const pairedratio wholeplain = pairup(flyplain, whole, work);
    const pairedratio stepplain = pairup(flyplain, flystep, work);
    const pairedratio wholefloor = pairup(flyfloor, whole, work);
    std::printf("%2d planets: whole/plain %s, step/plain %s, whole/floor (%s) %s;"
                " whole loop %.2f M steps/s\n",
                planets, describe(wholeplain).c_str(), describe(stepplain).c_str(),
                fastestfloor.c_str(), describe(wholefloor).c_str(), wholeplain.rateb / 1e6);
}

} // namespace

int main(int argc, char **argv) {
    return benchmarkmain(argc, argv, [](ratereporter &reporter) {
        for (const int planets : {1, 5, 10, 20}) {
            std::string n = std::to_string(planets);
            n.insert(n.begin(), '/');
            const std::string whole = "wholeloop", plain = "plainstep";
            if (reporter.rate.count(whole + n) == 0 || reporter.rate.count(plain + n) == 0) {
                continue; // filtered out on the command line
            }
            std::string fastestfloor = "chainfloor";
            for (const std::string name :
                 {"groupedchainfloor", "skewedchainfloor", "skewed6chainfloor"}) {
                if (reporter.rate[name + n] > reporter.rate[fastestfloor + n]) {
                    fastestfloor = name;
                }
            }
            pairratios(planets, fastestfloor);
        }
    });
}
