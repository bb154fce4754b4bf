// Flight steps per second with the software extended type against the x87's
// long double, the same flights in one run, and their ratio.
#include "bench/bareflight.h"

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

template <stepresult (*step)(simstate &, trailpixel &)> void flight(benchmark::State &bench) {
    static simstate s;
    startbareflight(s, static_cast<int>(bench.range(0)), seed);
    long long steps = 0;
    int checksum = 0;
    for (auto _ : bench) {
        for (long long i = 0; i < stepsperrun; ++i) {
            trailpixel pixel;
            if (step(s, pixel) == stepresult::escaped) {
                newlaunch(s);
            } else {
                checksum += pixel.x + pixel.y + pixel.colour;
            }
        }
        steps += stepsperrun;
    }
    benchmark::DoNotOptimize(checksum);
    bench.SetItemsProcessed(steps);
}

void x87(benchmark::State &bench) {
    flight<advanceprobe>(bench);
}
void software(benchmark::State &bench) {
    flight<softadvanceprobe>(bench);
}

// The fastest of several runs: other work on the machine only slows a run.
double fastest(const std::vector<double> &rates) {
    return *std::max_element(rates.begin(), rates.end());
}

void sizes(benchmark::internal::Benchmark *bench) {
    bench->Arg(5)
        ->Arg(20)
        ->Repetitions(7)
        ->ComputeStatistics("max", fastest)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(x87)->Apply(sizes);
BENCHMARK(software)->Apply(sizes);

class ratioreporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && run.run_type == Run::RT_Aggregate &&
                run.aggregate_name == "max") {
                rate[run.run_name.function_name + "/" + run.run_name.args] = items->second;
            }
        }
    }
};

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
    ratioreporter reporter;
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
