// The tween layer against tweeny on the same work: every tween drives floats of its own target
// object, with the same eases, one update per iteration.
//   BM_Tween_Float100k:    100,000 single-float tweens, in-out quadratic (Float10k: 10,000, which
//                          fit in the caches).
//   BM_Tween_Sequence100k: 100,000 looping sequences of three steps, each step one float of the
//                          target with its own ease (in quad, out cubic, in-out sine); tweeny runs
//                          them as three-point tweens of three values, restarted at their end
//                          (Sequence10k: 10,000).
//   BM_Tween_StartWarm:    creating a tween, running it to its end and releasing it, pool warm.
//   BM_Tween_Transform10k: 10,000 objects, each with a move, a scale and a local rotation tween
//                          running: the general step through the target kinds (no tweeny side).
// Our side keeps track of every target's liveness (a destroyed target stops its tweens quietly);
// tweeny's side has no such check.

#include <cstdint>
// tweeny's headers use fixed-width integers without including <cstdint>.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <tuple>
#include <tweeny/tweeny.h>
#include <utility>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameMs = 16;

struct Box : engine::Object {
    void SetX(float v) { x = v; }
    void SetY(float v) { y = v; }
    void SetZ(float v) { z = v; }
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

void BM_FloatOurs(benchmark::State& state, int count) {
    std::unique_ptr<Box[]> boxes(new Box[count]);
    engine::Scene scene;
    engine::TweenSystem& tweens = engine::Tweens(scene);
    tweens.Reserve(count);
    for (int i = 0; i < count; ++i)
        tweens.Float<&Box::SetX>(boxes[i], 0.0f, 1.0f, 3600.0f).SetEase(engine::Ease::InOutQuad);
    tweens.Update(kFrame, kFrame);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

void BM_FloatTweeny(benchmark::State& state, int count) {
    std::unique_ptr<Box[]> boxes(new Box[count]);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(count);
    for (int i = 0; i < count; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(3600000).via(tweeny::easing::quadraticInOut));
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            boxes[i].SetX(tweens[static_cast<size_t>(i)].step(kFrameMs));
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

void BM_SequenceOurs(benchmark::State& state, int count) {
    std::unique_ptr<Box[]> boxes(new Box[count]);
    engine::Scene scene;
    engine::TweenSystem& tweens = engine::Tweens(scene);
    tweens.Reserve(count * 4);
    for (int i = 0; i < count; ++i) {
        engine::Sequence s = tweens.MakeSequence();
        s.Append(tweens.Float<&Box::SetX>(boxes[i], 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::InQuad));
        s.Append(tweens.Float<&Box::SetY>(boxes[i], 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::OutCubic));
        s.Append(tweens.Float<&Box::SetZ>(boxes[i], 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::InOutSine));
        s.SetLoops(-1);
    }
    tweens.Update(kFrame, kFrame);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

void BM_SequenceTweeny(benchmark::State& state, int count) {
    std::unique_ptr<Box[]> boxes(new Box[count]);
    using Three = tweeny::tween<float, float, float>;
    std::vector<Three> tweens;
    tweens.reserve(count);
    for (int i = 0; i < count; ++i)
        tweens.push_back(tweeny::from(0.0f, 0.0f, 0.0f)
                             .to(1.0f, 0.0f, 0.0f)
                             .during(500)
                             .via(tweeny::easing::quadraticIn)
                             .to(1.0f, 1.0f, 0.0f)
                             .during(500)
                             .via(tweeny::easing::cubicOut)
                             .to(1.0f, 1.0f, 1.0f)
                             .during(500)
                             .via(tweeny::easing::sinusoidalInOut));
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Three& tween = tweens[static_cast<size_t>(i)];
            if (tween.progress() >= 1.0f)
                tween.seek(0);
            const auto& v = tween.step(kFrameMs);
            boxes[i].SetX(v[0]);
            boxes[i].SetY(v[1]);
            boxes[i].SetZ(v[2]);
        }
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

void BM_StartWarm(benchmark::State& state) {
    Box box;
    engine::Scene scene;
    engine::TweenSystem& tweens = engine::Tweens(scene);
    for (int i = 0; i < 64; ++i)
        tweens.Float<&Box::SetX>(box, 0.0f, 1.0f, 0.0f);
    tweens.Update(kFrame, kFrame);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        engine::Sequence s = tweens.MakeSequence();
        s.Append(tweens.Float<&Box::SetX>(box, 0.0f, 1.0f, 0.0f).SetEase(engine::Ease::OutQuad));
        s.Join(tweens.Float<&Box::SetY>(box, 0.0f, 1.0f, 0.0f));
        tweens.Update(kFrame, kFrame);
    }
    allocations.Report(state);
}

void BM_TransformOurs(benchmark::State& state) {
    constexpr int kObjects = 10000;
    engine::Scene scene;
    engine::TweenSystem& tweens = engine::Tweens(scene);
    tweens.Reserve(kObjects * 3);
    for (int i = 0; i < kObjects; ++i) {
        engine::Transform& t = scene.CreateGameObject("box").transform();
        const float f = static_cast<float>(i);
        tweens.Move(t, glm::vec3(f, 1.0f, -f), 3600.0f).SetEase(engine::Ease::InOutQuad);
        tweens.Scale(t, glm::vec3(2.0f), 3600.0f).SetEase(engine::Ease::OutCubic);
        tweens.RotateLocal(t, glm::vec3(0.0f, 90.0f, 0.0f), 3600.0f);
    }
    tweens.Update(kFrame, kFrame);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, kObjects * 3);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Comparison> comparisons;
    // The goal is set at 100k, where the step is bound by memory; 10k fits in the caches and shows
    // the cost per step alone, for reference.
    const std::tuple<const char*, int, double> sizes[] = {{"100k", 100000, 0.25}, {"10k", 10000, 0.0}};
    for (const auto& [suffix, size, goal] : sizes) {
        const int count = size;
        const std::string floats = std::string("BM_Tween_Float") + suffix;
        const std::string sequences = std::string("BM_Tween_Sequence") + suffix;
        benchmark::RegisterBenchmark((floats + "/plumbrook").c_str(), [count](benchmark::State& state) {
            BM_FloatOurs(state, count);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((floats + "/tweeny").c_str(), [count](benchmark::State& state) {
            BM_FloatTweeny(state, count);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((sequences + "/plumbrook").c_str(), [count](benchmark::State& state) {
            BM_SequenceOurs(state, count);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((sequences + "/tweeny").c_str(), [count](benchmark::State& state) {
            BM_SequenceTweeny(state, count);
        })->Unit(benchmark::kMicrosecond);
        comparisons.push_back({floats + "/plumbrook", floats + "/tweeny", goal});
        comparisons.push_back({sequences + "/plumbrook", sequences + "/tweeny", goal});
    }
    benchmark::RegisterBenchmark("BM_Tween_StartWarm/plumbrook", BM_StartWarm);
    benchmark::RegisterBenchmark("BM_Tween_Transform10k/plumbrook", BM_TransformOurs)
        ->Unit(benchmark::kMicrosecond);
    return bench::RunBenchmarks(argc, argv, comparisons);
}
