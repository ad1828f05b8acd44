// One animation stage over 200 guests built from the content's character rig, each playing the
// guest controller's two layers (walking in the idle-walk-run blend tree, arms in the waiting
// pose), reported per character; against the same clips sampled and written by hand (no state
// machine, no layer or blend bookkeeping), to show what the animator adds.

#include "GameTypes.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

// The setup both benchmarks share, so they animate identical characters. If the rig is not found,
// the loop makes nothing and animators stays empty, which the benchmarks must check for.
struct Crowd {
    explicit Crowd(int count) {
        assets.MakeCurrent();
        assets.LoadDirectory(PLUMBROOK_CONTENT_DIR, true);
        scene.MakeCurrent();
        const engine::Template* rig = assets.FindTemplate("character_rig");
        for (int i = 0; rig && i < count; ++i) {
            engine::GameObject* guest = engine::Instantiate(*rig);
            // Rows of 20 one unit apart: guest 45 stands at x 5, z 2.
            guest->transform().SetPosition({float(i % 20), 0.0f, float(i / 20)});
            auto* animator = guest->GetComponent<engine::Animator>();
            // Cycles through three blend values, 0.5, 0.625 and 0.75, so the guests do not all
            // blend alike.
            animator->SetFloat("OriginalMovingBlendKey", 0.5f + 0.25f * float(i % 3) / 2.0f);
            animator->SetTrigger("WaitingToiletBegin");
            animators.push_back(animator);
        }
        system = scene.FindSystem<engine::AnimationSystem>();
        // The benchmark runs the animation stage directly instead of stepping the scene, so
        // nothing else would set the delta.
        scene.time().deltaTime = kFrameDelta;
    }
    // Declared first, so it is already in place while the content loads and is destroyed last. The
    // scene comes after the assets for the same reason: its objects go before the data they were
    // built from.
    engine::LogCapture quiet;
    engine::AssetDatabase assets;
    engine::Scene scene;
    std::vector<engine::Animator*> animators;
    engine::AnimationSystem* system = nullptr;
};

void BM_AnimatorUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count);
    // Covers a missing rig as well as a missing animation system; without the check the loop could
    // time an empty stage.
    if (!crowd.system || crowd.animators.size() != size_t(count)) {
        state.SkipWithError("the character rig or its animator is missing");
        return;
    }
    // Thirty frames are half a second of animation, run before the meter exists so that first-time
    // work stays out of the allocation count.
    for (int warm = 0; warm < 30; ++warm)
        crowd.system->RunStage(engine::FrameStage::Animation, crowd.scene);
    bench::AllocationMeter allocations;
    for (auto _ : state)
        crowd.system->RunStage(engine::FrameStage::Animation, crowd.scene);
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

// The poses the animator computes, by hand: the two blended walk clips of the base layer, then the
// arms' clip over them, written to the same children.
void BM_HandSampled(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count);
    const auto* walk = crowd.assets.Find<engine::AnimationClip>("clip_walk");
    const auto* run = crowd.assets.Find<engine::AnimationClip>("clip_run");
    const auto* arms = crowd.assets.Find<engine::AnimationClip>("clip_hold_belly");
    if (!walk || !run || !arms) {
        state.SkipWithError("clips missing");
        return;
    }
    // One body part with its tracks already looked up, so the timed loop does no string
    // comparison. A null track means that clip does not rotate the part.
    struct Target {
        engine::Transform* transform;
        const engine::AnimationTrack* walk;
        const engine::AnimationTrack* run;
        const engine::AnimationTrack* arms;
    };
    std::vector<Target> targets;
    auto find = [](const engine::AnimationClip* clip,
                   const std::string& path) -> const engine::AnimationTrack* {
        // Matches on rotation as well as path, because a clip may hold several tracks for one
        // part.
        for (const engine::AnimationTrack& t : clip->tracks)
            if (t.path == path && t.property == engine::AnimationProperty::Rotation)
                return &t;
        return nullptr;
    };
    // Takes the rig's first child as the node that clip paths call "Body" and covers its direct
    // children only, not deeper ones.
    for (engine::Animator* animator : crowd.animators)
        for (engine::Transform* part : animator->transform().GetChild(0)->children()) {
            const std::string path = "Body/" + part->gameObject().name();
            targets.push_back({part, find(walk, path), find(run, path), find(arms, path)});
        }
    // A part without a track samples as zero degrees on each axis, so the blend still has two
    // poses to work with.
    auto sample = [](const engine::AnimationTrack* track, float t) {
        return track ? glm::vec3(track->x.Evaluate(t), track->y.Evaluate(t), track->z.Evaluate(t))
                     : glm::vec3(0.0f);
    };
    float time = 0.0f;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        time += kFrameDelta;
        // The fraction of the current second: at 2.25 s the phase is 0.25. Multiplied by a clip's
        // length below, it makes each clip loop once a second whatever its length, and keeps walk
        // and run in step.
        const float phase = time - std::floor(time);
        for (const Target& target : targets) {
            glm::quat pose =
                glm::slerp(engine::RotationFromEulerDegrees(sample(target.walk, phase * walk->length)),
                           engine::RotationFromEulerDegrees(sample(target.run, phase * run->length)), 0.5f);
            // The arms' clip replaces the blended pose outright, but the blend is computed first
            // even for those parts, so its cost is always counted.
            if (target.arms)
                pose = engine::RotationFromEulerDegrees(sample(target.arms, phase * arms->length));
            target.transform->SetLocalRotation(pose);
        }
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, count);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before any Crowd is built, since that loads content and instantiates the rig.
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("AnimatorUpdate/plumbrook", BM_AnimatorUpdate)
        ->Arg(200)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AnimatorUpdate/hand_sampled", BM_HandSampled)
        ->Arg(200)
        ->Unit(benchmark::kMicrosecond);
    return bench::RunBenchmarks(argc, argv, {{"AnimatorUpdate/plumbrook", "AnimatorUpdate/hand_sampled"}});
}
