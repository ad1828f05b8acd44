#include "PhysicsTestScene.h"
#include "engine/physics/PhysicsMemory.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A kinematic body whose shape is a compound (an off-centre capsule) swings through a row of
// trigger boxes, so Bullet makes and drops a pair, its contact algorithm and the algorithm's child
// array every few steps. After one swing each of those reuses a block: no later step takes fresh
// memory from the heap.
TEST(PhysicsMemoryTest, ASteadyWorldTakesNoFreshMemoryForBullet) {
    test::PhysicsScene s;
    for (int i = 0; i < 8; ++i)
        s.Box(s.Object("gate", {static_cast<float>(i) * 2.0f - 7.0f, 1, 0}), {0.5f, 2, 2}, true);
    engine::GameObject& swinger = s.Object("swinger", {0, 1, 0});
    auto& capsule = swinger.AddComponent<engine::CapsuleCollider>();
    capsule.SetCenter({0, 0.5f, 0});
    capsule.SetRadius(0.3f);
    swinger.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    swinger.AddComponent<test::ContactRecorder>();
    constexpr int kSwing = 100;
    auto swing = [&](int steps) {
        for (int n = 0; n < steps; ++n) {
            const float phase = static_cast<float>(n) * 6.2831853f / static_cast<float>(kSwing);
            swinger.transform().SetPosition({8.0f * std::sin(phase), 1, 0});
            s.Steps(1);
        }
    };
    swing(kSwing);
    const uint64_t warm = engine::PhysicsHeapAllocations();
    EXPECT_GT(warm, 0u) << "Bullet does not allocate through the physics allocator";
    const int enters = static_cast<int>(swinger.GetComponent<test::ContactRecorder>()->log.size());
    swing(2 * kSwing);
    EXPECT_EQ(engine::PhysicsHeapAllocations(), warm);
    EXPECT_GT(static_cast<int>(swinger.GetComponent<test::ContactRecorder>()->log.size()), enters + 16);
}

} // namespace
