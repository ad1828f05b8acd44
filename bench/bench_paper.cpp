// The carried paper stack on the real level. Handover/plumbrook/<n>: one roll handed from a stack of
// n to a room and one handed back on from the desk's pool, landing at once (the two re-links of
// every hinge of the stack, n - 1 and n joints, plus the pools, the jump and the stack's own
// bookkeeping). Handover/bullet/<n>: the same two re-links done directly on Bullet's hinge
// constraints of a bare chain of n bodies (each constraint removed, made anew with its pivots,
// axes and limits, and added), on the engine's physics allocator. StackFrame/<n>: one whole frame
// of the level while the player stands holding n rolls.

#include "GameTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/tween/TweenSystem.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletPaperDesk.h"
#include "player/Player.h"
#include "support/AllocationCounter.h"
#include "support/BenchLevel.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 64.0f;

// The level loaded as the game loads it, with the player holding `rolls` landed rolls.
class PaperLevel {
public:
    explicit PaperLevel(int rolls) {
        scene = &m_level.scene();
        m_loaded = m_level.Load();
        if (!m_loaded)
            return;
        player = scene->FindObjectOfType<Player>(true);
        stack = scene->FindObjectOfType<PlayerToiletPaperStackManager>(true);
        desk = scene->FindObjectOfType<ToiletPaperDesk>(true);
        m_level.Frames(2);
        for (int i = 0; i < rolls; ++i)
            HandOn();
        m_level.Frames(64);
    }

    bool loaded() const { return m_loaded && player && stack && desk; }
    void Frames(int count) { m_level.Frames(count); }

    // A roll from the desk's pool onto the stack, landed at once.
    void HandOn() {
        engine::Ref<engine::GameObject> roll = desk->toiletPaperPool()->Get();
        player->OnAddToiletPaper(roll.Get());
        engine::Tweens(*scene).KillTweensOf(roll->transform(), true);
    }
    // The top roll off to a room, whose plain roll goes straight back to its pool.
    void HandOff() {
        engine::GameObject* plain = player->GetToiletPaper();
        desk->toiletPaperWithoutHingeJointPool()->Release(engine::Ref<engine::GameObject>(plain));
    }

    engine::Scene* scene = nullptr;
    Player* player = nullptr;
    PlayerToiletPaperStackManager* stack = nullptr;
    ToiletPaperDesk* desk = nullptr;

private:
    bench::BenchLevel m_level{kFrame};
    bool m_loaded = false;
};

void HandoverPlumbrook(benchmark::State& state) {
    PaperLevel level(static_cast<int>(state.range(0)));
    if (!level.loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }
    for (int i = 0; i < 16; ++i) {
        level.HandOff();
        level.HandOn();
    }
    bench::AllocationMeter meter;
    for (auto _ : state) {
        level.HandOff();
        level.HandOn();
    }
    meter.Report(state);
    state.counters["rolls"] = level.stack->count();
    bench::SetItemsPerIteration(state, 1);
}

// A bare chain: a kinematic anchor and n bodies, each hinged on the one below, re-linked by hand.
struct BareChain {
    explicit BareChain(int n) {
        anchorShape = std::make_unique<btSphereShape>(0.05f);
        rollShape = std::make_unique<btBoxShape>(btVector3(0.1f, 0.09f, 0.1f));
        btRigidBody::btRigidBodyConstructionInfo anchorInfo(0.0f, nullptr, anchorShape.get());
        anchor = std::make_unique<btRigidBody>(anchorInfo);
        anchor->setCollisionFlags(anchor->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(anchor.get());
        btVector3 inertia;
        rollShape->calculateLocalInertia(0.2f, inertia);
        for (int k = 0; k < n; ++k) {
            btRigidBody::btRigidBodyConstructionInfo info(0.2f, nullptr, rollShape.get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(0, -0.1f + 0.2f * static_cast<float>(k), 0));
            rolls.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(rolls.back().get());
        }
        hinges.resize(static_cast<size_t>(n));
        Relink(n);
    }
    ~BareChain() {
        for (auto& hinge : hinges)
            if (hinge)
                world.removeConstraint(hinge.get());
        for (auto& roll : rolls)
            world.removeRigidBody(roll.get());
        world.removeRigidBody(anchor.get());
    }
    // What a stack of `count` rolls re-links: every hinge on the body below, with its share of
    // the range.
    void Relink(int count) {
        btRigidBody* previous = anchor.get();
        for (int k = 0; k < count; ++k) {
            auto& hinge = hinges[static_cast<size_t>(k)];
            if (hinge)
                world.removeConstraint(hinge.get());
            const btVector3 pivotB = k == 0 ? btVector3(0, -0.1f, 0) : btVector3(0, 0.2f, 0);
            hinge = std::make_unique<btHingeConstraint>(*rolls[static_cast<size_t>(k)], *previous,
                                                        btVector3(0, 0, 0), pivotB, btVector3(1, 0, 0),
                                                        btVector3(1, 0, 0));
            const float share = static_cast<float>(count - k) / static_cast<float>(count);
            hinge->setLimit(-0.349f * share, 0.349f * share);
            world.addConstraint(hinge.get(), true);
            previous = rolls[static_cast<size_t>(k)].get();
        }
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::unique_ptr<btSphereShape> anchorShape;
    std::unique_ptr<btBoxShape> rollShape;
    std::unique_ptr<btRigidBody> anchor;
    std::vector<std::unique_ptr<btRigidBody>> rolls;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges;
};

void HandoverBullet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareChain chain(n);
    for (int i = 0; i < 16; ++i) {
        chain.Relink(n - 1);
        chain.Relink(n);
    }
    bench::AllocationMeter meter;
    for (auto _ : state) {
        // The top hinge goes with its roll; the rest re-link, then the new top links with them.
        chain.world.removeConstraint(chain.hinges.back().get());
        chain.hinges.back().reset();
        chain.Relink(n - 1);
        chain.Relink(n);
    }
    meter.Report(state);
    bench::SetItemsPerIteration(state, 1);
}

void StackFrame(benchmark::State& state) {
    PaperLevel level(static_cast<int>(state.range(0)));
    if (!level.loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }
    level.Frames(128);
    bench::AllocationMeter meter;
    for (auto _ : state)
        level.Frames(1);
    meter.Report(state);
    state.counters["rolls"] = level.stack->count();
}

BENCHMARK(HandoverPlumbrook)
    ->Name("Handover/plumbrook")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(HandoverBullet)->Name("Handover/bullet")->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(StackFrame)->Name("StackFrame")->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    engine::InstallPhysicsAllocator();
    RegisterGameTypes(engine::TypeRegistry::Global());
    return bench::RunBenchmarks(argc, argv, {{"Handover/plumbrook", "Handover/bullet", 1.3}});
}
