/*
 * Runs a benchmark program and, after the usual console output, prints how each candidate fares
 * against its baseline. ReportRuns stores one time per benchmark instance as results come in, and
 * Finalize pairs them up by name once all have run, so a baseline may run after its candidate.
 * Pairs with a missing side are left out, as happens when a filter or an error drops one.
 */
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <ostream>
#include <unistd.h>

namespace bench {
namespace {

struct Measurement {
    double nanoseconds;
    bool perItem;
};

class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    explicit ComparisonReporter(const std::vector<Comparison>& comparisons)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), m_comparisons(comparisons) {
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median stands for the instance; it is reported after the runs.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const std::string name = run.run_name.str();
            // The map sorts by name, so the order of first appearance is kept separately for the
            // table. A median has the same run name as its repetitions and overwrites their value
            // without adding a second entry.
            if (m_measured.find(name) == m_measured.end())
                m_runOrder.push_back(name);
            m_measured[name] = Measure(run);
        }
    }

    void Finalize() override {
        bool printedHeader = false;
        for (const Comparison& comparison : m_comparisons) {
            for (const std::string& name : m_runOrder) {
                if (name.compare(0, comparison.candidate.size(), comparison.candidate) != 0)
                    continue;
                // What follows the candidate's name must be empty or start with '/', so a longer
                // name sharing the prefix does not match. "BM_VariableSetValue<IntVariable>/4"
                // leaves "/4" and is paired with "BM_PlainStore<int32_t>/4".
                const std::string arguments = name.substr(comparison.candidate.size());
                if (!arguments.empty() && arguments.front() != '/')
                    continue;
                auto baseline = m_measured.find(comparison.baseline + arguments);
                if (baseline == m_measured.end())
                    continue;
                if (!printedHeader) {
                    Line("\n%-72s %15s %15s %8s %s\n", "comparison (CPU time)", "candidate", "baseline",
                         "ratio", "goal");
                    printedHeader = true;
                }
                Print(name + " vs " + baseline->first, m_measured[name], baseline->second, comparison.goal);
            }
        }
        GetOutputStream().flush();
    }

private:
    // Prefers the item rate, turned into time per item: 50 million items per second give 20 ns.
    // Zero or absent rates fall through to time per iteration.
    static Measurement Measure(const Run& run) {
        auto items = run.counters.find("items_per_second");
        if (items != run.counters.end() && items->second.value > 0)
            return {1e9 / items->second.value, true};
        // The adjusted time is in the run's own unit, so 2.5 microseconds become 2.5 * 1e9 / 1e6 =
        // 2500 ns.
        const double perIteration = run.GetAdjustedCPUTime() *
                                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        return {perIteration, false};
    }

    template <class... Args> void Line(const char* format, Args... args) {
        char text[256];
        std::snprintf(text, sizeof text, format, args...);
        GetOutputStream() << text;
    }

    void Print(const std::string& label, const Measurement& candidate, const Measurement& baseline,
               double goal) {
        const bool perItem = candidate.perItem && baseline.perItem;
        const char* unit = perItem ? "ns/item" : "ns/iter";
        // Below 1 the candidate is faster. With a goal of 0.25, 30 ns against 150 ns gives 0.20
        // and counts as met; a goal of 0 leaves the dash.
        const double ratio = candidate.nanoseconds / baseline.nanoseconds;
        char goalText[48] = "-";
        if (goal > 0)
            std::snprintf(goalText, sizeof goalText, "<= %.2fx %s", goal, ratio <= goal ? "met" : "MISSED");
        Line("%-72s %7.3f %s %7.3f %s %7.2fx %s\n", label.c_str(), candidate.nanoseconds, unit,
             baseline.nanoseconds, unit, ratio, goalText);
    }

    std::vector<Comparison> m_comparisons;
    std::map<std::string, Measurement> m_measured;
    std::vector<std::string> m_runOrder;
};

} // namespace

int RunBenchmarks(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ComparisonReporter reporter(comparisons);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Call it after the timing loop, when iterations() holds the final count.
void SetItemsPerIteration(benchmark::State& state, long items) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}

} // namespace bench
