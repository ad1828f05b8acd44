// What resuming a waiting routine costs, side by side with a bare resume of a coroutine of the same
// shape (same body and parameters, resumed from a plain vector of handles), plus what starting
// routines and merely waiting allocate. Pairs are named <name>/plumbrook and <name>/bare.
//
// Frames are advanced by hand (clock, frame count) and only the scene's routine scheduler is
// stepped. Scene::Step would add its other stages, which with no updating components are a fixed
// few dozen nanoseconds per frame; stepping the scheduler alone leaves nothing in the measurement
// but the routine loop, so the per-resume figure is the routine's own cost.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/routines/Routine.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

class RoutineOwner : public engine::Component {};

engine::Routine CountEachFrame(int64_t* resumes) {
    for (;;) {
        ++*resumes;
        co_await engine::NextFrame();
    }
}

engine::Routine CountEvery(float seconds, int64_t* resumes) {
    for (;;) {
        ++*resumes;
        co_await engine::WaitForSeconds(seconds);
    }
}

// The bare coroutine: no scheduler, no wait state; suspends and is resumed by whoever holds it.
struct BareRoutine {
    struct promise_type {
        BareRoutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareRoutine BareEachFrame(int64_t* resumes) {
    for (;;) {
        ++*resumes;
        co_await std::suspend_always{};
    }
}

BareRoutine BareEvery(float seconds, int64_t* resumes) {
    for (;;) {
        ++*resumes;
        benchmark::DoNotOptimize(seconds);
        co_await std::suspend_always{};
    }
}

engine::Routine CountAfterOneFrame(int64_t* resumes) {
    co_await engine::NextFrame();
    ++*resumes;
}

void StepRoutines(engine::Scene& scene) {
    engine::Time& time = scene.time();
    ++time.frameCount;
    time.time += kFrameDelta;
    time.unscaledTime += kFrameDelta;
    time.realtimeSinceStartup += kFrameDelta;
    scene.routines().Step();
}

enum class Wait { NextFrame, DueSeconds, PendingSeconds };

engine::Routine MakeRoutine(Wait wait, int64_t* resumes) {
    if (wait == Wait::NextFrame)
        return CountEachFrame(resumes);
    // Half a frame is over by the next frame, so those routines are resumed every frame.
    return CountEvery(wait == Wait::DueSeconds ? kFrameDelta / 2 : 1e9f, resumes);
}

// One iteration is one frame over state.range(0) routines that all wait the same way.
void RunWaitingRoutines(benchmark::State& state, Wait wait) {
    const long count = state.range(0);
    engine::Scene scene;
    RoutineOwner& owner = scene.CreateGameObject("owner").AddComponent<RoutineOwner>();
    int64_t resumes = 0;
    for (long i = 0; i < count; ++i)
        owner.StartRoutine(MakeRoutine(wait, &resumes));
    StepRoutines(scene);

    const int64_t before = resumes;
    bench::AllocationMeter allocations;
    for (auto _ : state)
        StepRoutines(scene);
    allocations.Report(state);

    const int64_t expected = wait == Wait::PendingSeconds ? 0 : state.iterations() * count;
    if (resumes - before != expected)
        state.SkipWithError("routines were not resumed as often as their waits say");
    bench::SetItemsPerIteration(state, count);
}

void BM_NextFrame_Plumbrook(benchmark::State& state) {
    RunWaitingRoutines(state, Wait::NextFrame);
}
void BM_DueSeconds_Plumbrook(benchmark::State& state) {
    RunWaitingRoutines(state, Wait::DueSeconds);
}
// Routines whose wait is far from over: the per-frame cost of checking them.
void BM_PendingSeconds_Plumbrook(benchmark::State& state) {
    RunWaitingRoutines(state, Wait::PendingSeconds);
}

// One iteration is one frame: every coroutine resumed once, as the scheduler would.
void RunBareRoutines(benchmark::State& state, Wait wait) {
    int64_t resumes = 0;
    std::vector<std::coroutine_handle<BareRoutine::promise_type>> handles;
    for (long i = 0; i < state.range(0); ++i)
        handles.push_back(
            (wait == Wait::NextFrame ? BareEachFrame(&resumes) : BareEvery(kFrameDelta / 2, &resumes))
                .handle);
    for (auto handle : handles)
        handle.resume();

    bench::AllocationMeter allocations;
    for (auto _ : state)
        for (auto handle : handles)
            handle.resume();
    allocations.Report(state);

    benchmark::DoNotOptimize(resumes);
    for (auto handle : handles)
        handle.destroy();
    bench::SetItemsPerIteration(state, state.range(0));
}

void BM_NextFrame_Bare(benchmark::State& state) {
    RunBareRoutines(state, Wait::NextFrame);
}
void BM_DueSeconds_Bare(benchmark::State& state) {
    RunBareRoutines(state, Wait::DueSeconds);
}

// One iteration starts one routine; a frame is stepped after each batch, which resumes and ends the
// batch. Once the frame pool and the scheduler's tables are warm this must not allocate.
void BM_RoutineStart_WarmPool(benchmark::State& state) {
    constexpr int64_t kBatch = 1024;
    engine::Scene scene;
    RoutineOwner& owner = scene.CreateGameObject("owner").AddComponent<RoutineOwner>();
    int64_t resumes = 0;
    for (int frame = 0; frame < 2; ++frame) {
        for (int64_t i = 0; i < kBatch; ++i)
            owner.StartRoutine(CountAfterOneFrame(&resumes));
        StepRoutines(scene);
    }

    int64_t started = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        owner.StartRoutine(CountAfterOneFrame(&resumes));
        if (++started % kBatch == 0)
            StepRoutines(scene);
    }
    allocations.Report(state);
}

// 100k is the figure that counts; 1k fits in the caches and so shows the cost that is not memory.
BENCHMARK(BM_NextFrame_Plumbrook)
    ->Name("NextFrame/plumbrook")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextFrame_Bare)->Name("NextFrame/bare")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DueSeconds_Plumbrook)->Name("DueSeconds/plumbrook")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DueSeconds_Bare)->Name("DueSeconds/bare")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PendingSeconds_Plumbrook)
    ->Name("PendingSeconds/plumbrook")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutineStart_WarmPool);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(
        argc, argv,
        {{"NextFrame/plumbrook", "NextFrame/bare", 1.5}, {"DueSeconds/plumbrook", "DueSeconds/bare", 2.5}});
}
