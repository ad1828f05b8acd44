#pragma once
// Runs a benchmark program's benchmarks and, after the usual console table, prints each
// comparison between two benchmark families measured in the same run: every instance of
// `candidate` is paired with the `baseline` instance of the same arguments
// ("BM_A/16" with "BM_B/16"). Times are CPU time per item where both sides report items
// (state.SetItemsProcessed), else per iteration.

#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace bench {

struct Comparison {
    std::string candidate;
    std::string baseline;
    double goal = 0.0; // the largest acceptable candidate/baseline ratio; 0 when there is none
};

int RunBenchmarks(int argc, char** argv, const std::vector<Comparison>& comparisons);

// Marks each iteration as `items` units of work, which is what the comparison divides by.
void SetItemsPerIteration(benchmark::State& state, long items);

} // namespace bench
