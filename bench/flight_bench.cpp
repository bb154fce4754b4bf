// Steps per second of the whole headless run loop (key test, step, plot)
// against the bare step arithmetic with no key test and no trail, and their ratio.
#include "bench/bareflight.h"
#include "screen/script/keyscript.h"
#include "sim/runloop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr long long stepsperrun = 2'000'000;
constexpr std::time_t seed = 1234;

void barearithmetic(benchmark::State &bench) {
    static simstate s;
    startbareflight(s, static_cast<int>(bench.range(0)), seed);
    long long steps = 0;
    int checksum = 0;
    for (auto _ : bench) {
        checksum += bareflight(s, stepsperrun);
        steps += stepsperrun;
    }
    benchmark::DoNotOptimize(checksum);
    bench.SetItemsProcessed(steps);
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

// The fastest of several runs: other work on the machine only ever slows a
// run down, so the best rate is the one to compare.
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

BENCHMARK(barearithmetic)->Apply(sizes);
BENCHMARK(wholeloop)->Apply(sizes);

// Keeps each rate so the ratios can be printed after the table.
class ratioreporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            const bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "max";
            if (items != run.counters.end() && (best || run.run_type == Run::RT_Iteration)) {
                rate[run.run_name.function_name + "/" + run.run_name.args] =
                    items->second; // the best, where kept, comes last
            }
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    ratioreporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *planets : {"5", "20"}) {
        const double bare = reporter.rate["barearithmetic/" + std::string(planets)];
        const double whole = reporter.rate["wholeloop/" + std::string(planets)];
        if (bare > 0 && whole > 0) {
            std::printf("%2s planets: bare %.1f M steps/s, whole loop %.1f M steps/s, ratio %.3f\n",
                        planets, bare / 1e6, whole / 1e6, whole / bare);
        }
    }
    benchmark::Shutdown();
    return 0;
}
