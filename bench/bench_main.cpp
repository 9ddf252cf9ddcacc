/*
 * Runs the selected benchmarks through a console reporter that also stores times by name, then
 * divides pairs of them to print the registered ratios after the usual output.
 */
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

std::vector<RatioLine>& Ratios()
{
    // Built on the first call, so static initialisers in other files can add lines before main,
    // whatever order they run in.
    static std::vector<RatioLine> ratios;
    return ratios;
}

namespace {

// Prints as usual, and keeps each benchmark's time per iteration for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
            // With repetitions, the mean stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioLine& ratio : Ratios()) {
        const auto slow = reporter.times.find(ratio.slower);
        const auto fast = reporter.times.find(ratio.faster);
        // A command-line filter can leave either benchmark unrun; its ratio is then skipped.
        if (slow == reporter.times.end() || fast == reporter.times.end() || fast->second <= 0) continue;
        // Times of 500 and 10 print as 50.0x; each is in its benchmark's own time unit, so a pair
        // must share one.
        std::printf("%-40s %8.1fx  %s\n", (ratio.faster + " vs " + ratio.slower).c_str(), slow->second / fast->second,
                    ratio.what.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
