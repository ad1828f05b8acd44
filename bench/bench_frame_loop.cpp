// What the frame loop adds per updating component: Scene::Step over N components that each count
// their updates, against a plain loop of virtual OnUpdate calls over the same components.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

class UpdateCounter : public engine::Component {
public:
    void OnUpdate() override { ++m_updates; }
    int64_t updates() const { return m_updates; }

private:
    int64_t m_updates = 0;
};

struct CountingScene {
    explicit CountingScene(long count) {
        counters.reserve(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i)
            counters.push_back(&scene.CreateGameObject("counter").AddComponent<UpdateCounter>());
        // The first frames start the components and settle the phase lists.
        scene.Step(kFrameDelta);
        scene.Step(kFrameDelta);
    }
    int64_t TotalUpdates() const {
        int64_t total = 0;
        for (const UpdateCounter* counter : counters)
            total += counter->updates();
        return total;
    }

    engine::Scene scene;
    std::vector<UpdateCounter*> counters;
};

void BM_SceneStep(benchmark::State& state) {
    CountingScene counting(state.range(0));
    const int64_t before = counting.TotalUpdates();

    bench::AllocationMeter allocations;
    for (auto _ : state)
        counting.scene.Step(kFrameDelta);
    allocations.Report(state);

    if (counting.TotalUpdates() - before != state.iterations() * state.range(0))
        state.SkipWithError("not every component was updated once per frame");
    bench::SetItemsPerIteration(state, state.range(0));
}

// Called through the base class, as the frame loop does; kept out of line so the calls stay virtual.
[[gnu::noinline]] void UpdateAll(const std::vector<engine::Component*>& components) {
    for (engine::Component* component : components)
        component->OnUpdate();
}

void BM_VirtualCallLoop(benchmark::State& state) {
    CountingScene counting(state.range(0));
    const std::vector<engine::Component*> components(counting.counters.begin(), counting.counters.end());

    bench::AllocationMeter allocations;
    for (auto _ : state)
        UpdateAll(components);
    allocations.Report(state);
    bench::SetItemsPerIteration(state, state.range(0));
}

// The same loop plus the liveness check the frame loop makes before each call, which reads the
// component's separately allocated anchor: shows how much of the difference that read is.
[[gnu::noinline]] void UpdateAllAlive(const std::vector<engine::Component*>& components) {
    for (engine::Component* component : components)
        if (component->IsAlive())
            component->OnUpdate();
}

void BM_VirtualCallLoopCheckingAlive(benchmark::State& state) {
    CountingScene counting(state.range(0));
    const std::vector<engine::Component*> components(counting.counters.begin(), counting.counters.end());
    for (auto _ : state)
        UpdateAllAlive(components);
    bench::SetItemsPerIteration(state, state.range(0));
}

// The fixed per-frame cost of the loop's stages with nothing to update.
void BM_EmptySceneStep(benchmark::State& state) {
    CountingScene counting(0);
    bench::AllocationMeter allocations;
    for (auto _ : state)
        counting.scene.Step(kFrameDelta);
    allocations.Report(state);
}

BENCHMARK(BM_SceneStep)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VirtualCallLoop)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VirtualCallLoopCheckingAlive)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptySceneStep);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(
        argc, argv,
        {{"BM_SceneStep", "BM_VirtualCallLoop", 1.5}, {"BM_SceneStep", "BM_VirtualCallLoopCheckingAlive"}});
}
