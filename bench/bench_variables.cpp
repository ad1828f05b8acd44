// Assigning an observable variable that raises its change event, against the hand-written
// equivalent: a plain stored value, a change check and a vector of std::function handlers.
// Every assignment changes the value, so each one dispatches.

#include "data/Variable.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

template <class T> struct Listener {
    T total{};
    void OnChanged(Orvelle::Events::ValueDataChanged<T> change) {
        total += change.newValue() - change.oldValue();
    }
};

template <class T> constexpr T kAlternating[2] = {T(1), T(2)};

template <class VariableType> void BM_VariableSetValue(benchmark::State& state) {
    using T = typename VariableType::ValueType;
    std::vector<Listener<T>> listeners(static_cast<size_t>(state.range(0)));
    VariableType asset;
    for (Listener<T>& listener : listeners)
        asset.onValueChanged.template Subscribe<&Listener<T>::OnChanged>(&listener);
    // Game code reaches a variable through a pointer to content, so its type is not known here either.
    Variable<T>* variable = &asset;
    benchmark::DoNotOptimize(variable);

    unsigned flip = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        variable->SetValue(kAlternating<T>[flip ^= 1]);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

template <class T> void BM_PlainStore(benchmark::State& state) {
    std::vector<Listener<T>> listeners(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void(T, T)>> handlers;
    for (Listener<T>& listener : listeners)
        handlers.emplace_back([target = &listener](T oldValue, T newValue) {
            target->OnChanged(Orvelle::Events::ValueDataChanged<T>(oldValue, newValue));
        });

    T stored{};
    unsigned flip = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        const T old = stored;
        stored = kAlternating<T>[flip ^= 1];
        if (old != stored)
            for (const auto& handler : handlers)
                handler(old, stored);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    benchmark::DoNotOptimize(stored);
}

BENCHMARK_TEMPLATE(BM_VariableSetValue, IntVariable)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK_TEMPLATE(BM_PlainStore, int32_t)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK_TEMPLATE(BM_VariableSetValue, FloatVariable)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK_TEMPLATE(BM_PlainStore, float)->Arg(0)->Arg(1)->Arg(4);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv,
                                {{"BM_VariableSetValue<IntVariable>", "BM_PlainStore<int32_t>"},
                                 {"BM_VariableSetValue<FloatVariable>", "BM_PlainStore<float>"}});
}
