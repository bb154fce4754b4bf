// Flight steps per second with the software extended type against the x87's
// long double, the same flights in one run, and their ratio.
#include "bench/bareflightrate.h"
#include "bench/bestrates.h"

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
    // The runs of both types take turns in random order, so that a change
    // in the machine's load falls on both alike; a flag given on the
    // command line still overrides this one.
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    ratereporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *planets : {"5", "20"}) {
        const double hard = reporter.rate["x87/" + std::string(planets)];
        const double soft = reporter.rate["software/" + std::string(planets)];
        if (hard > 0 && soft > 0) {
            std::printf("%2s planets: x87 %.2f M steps/s, software %.2f M steps/s, ratio %.2f\n",
                        planets, hard / 1e6, soft / 1e6, soft / hard);
        }
    }
    benchmark::Shutdown();
    return 0;
}
