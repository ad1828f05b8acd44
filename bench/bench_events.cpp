// Raising engine::Event against the usual alternative, a vector of std::function called in a loop,
// with the same handlers: a member function on distinct subscriber objects.

#include "engine/events/Event.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace {

// The running total gives each call a visible effect, so the work cannot be dropped as unused.
struct Subscriber {
    long total = 0;
    void OnValue(int value) { total += value; }
};

void BM_EventInvoke(benchmark::State& state) {
    // Sized once and never grown: the event keeps pointers to these elements, and a reallocation
    // would leave them dangling.
    std::vector<Subscriber> subscribers(static_cast<size_t>(state.range(0)));
    engine::Event<void(int)> event;
    for (Subscriber& subscriber : subscribers)
        event.Subscribe<&Subscriber::OnValue>(&subscriber);

    int value = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        event.Invoke(value++);
        // Makes the compiler treat the totals as read after each round, so it cannot merge the
        // additions of several rounds.
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    // Counts handler calls, not rounds: with 16 subscribers one iteration is 16 items.
    bench::SetItemsPerIteration(state, state.range(0));
}

void BM_StdFunctionLoop(benchmark::State& state) {
    std::vector<Subscriber> subscribers(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void(int)>> handlers;
    // Captures the element's address by value, since the loop variable's name ends with each pass.
    for (Subscriber& subscriber : subscribers)
        handlers.emplace_back([target = &subscriber](int v) { target->OnValue(v); });

    int value = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        for (const auto& handler : handlers)
            handler(value);
        ++value;
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, state.range(0));
}

// Both sides use the same subscriber counts so that their results can be paired.
BENCHMARK(BM_EventInvoke)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(4)->Arg(16);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, {{"BM_EventInvoke", "BM_StdFunctionLoop"}});
}
