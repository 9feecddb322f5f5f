#pragma once

// Google Benchmark's console table, keeping each run's real time under its name for the ratios a
// benchmark prints at the end: the median with --benchmark_repetitions, otherwise the single run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace quelmo::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // The kept time of the run so named (in the benchmark's unit), or nullptr when it did not run.
    const double *time(const std::string &name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? nullptr : &found->second;
    }

    // "  <what>  <ours> ms vs <bare> ms  = <ratio>x", when both ran.
    void printRatio(const char *what, const std::string &ours, const std::string &bare) const
    {
        const double *o = time(ours);
        const double *b = time(bare);
        if (!o || !b || *b <= 0)
            return;
        std::printf("  %-52s %9.3f ms vs %9.3f ms  = %.2fx\n", what, *o, *b, *o / *b);
    }

private:
    std::map<std::string, double> m_times;
};

// One line of the ratios printed after the table: what is compared, our run and the bare one.
struct Ratio
{
    const char *what;
    std::string ours;
    std::string bare;
};

// Runs the benchmarks the arguments select with a RatioReporter, then prints `ratios`.
inline void runWithRatios(int &argc, char **argv, std::initializer_list<Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio &ratio : ratios)
        reporter.printRatio(ratio.what, ratio.ours, ratio.bare);
    benchmark::Shutdown();
}

} // namespace quelmo::bench
