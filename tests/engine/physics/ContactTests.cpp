/*
 * Steps small scenes and checks which contact hooks fire, in what order and on whose side, for
 * trigger volumes and solid colliders. ContactRecorder puts enters and exits in a log but only
 * counts stays, so a test can compare the log exactly while the number of touching steps is free
 * to vary. After a change to the scene the tests run at least one more step before they read the
 * log. Havoc and Thrower misbehave inside a hook to show that delivery to the other listeners goes
 * on.
 */
#include "PhysicsTestScene.h"
#include "engine/core/Log.h"
#include "engine/physics/CollisionLayers.h"

#include <gtest/gtest.h>

namespace {

using test::ContactRecorder;
using test::PhysicsScene;

// A ball dropped through a trigger volume onto the floor: the volume reports enter once, a stay
// per step while the two overlap and exit once, to both sides, and the floor reports a collision.
TEST(PhysicsContactTest, TriggerEnterStayExitReachBothSidesOnceEach) {
    PhysicsScene s;
    s.Floor();
    engine::GameObject& zone = s.Object("zone", {0, 2, 0});
    // The volume spans y 1.5 to 2.5, so a ball of radius 0.25 overlaps it while its centre falls
    // from 2.75 to 1.25.
    s.Box(zone, {2, 1, 2}, true);
    auto& zoneLog = zone.AddComponent<ContactRecorder>();
    engine::Rigidbody& ball = s.Ball("ball", {0, 4, 0});
    auto& ballLog = ball.gameObject().AddComponent<ContactRecorder>();

    s.Steps(150);

    EXPECT_EQ(zoneLog.log, (std::vector<std::string>{"TriggerEnter ball", "TriggerExit ball"}));
    EXPECT_EQ(ballLog.log,
              (std::vector<std::string>{"TriggerEnter zone", "TriggerExit zone", "CollisionEnter floor"}));
    // The count depends on fall speed and step length, hence a range; staying under 40 of the 150
    // steps shows that stays end with the exit. The ball's own counter would not do here, as it
    // also counts the steps spent resting on the floor.
    EXPECT_GT(zoneLog.stays, 3);
    EXPECT_LT(zoneLog.stays, 40);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);
}

TEST(PhysicsContactTest, CollisionRecordNamesTheOtherSideWithPointsAndNormal) {
    PhysicsScene s;
    engine::GameObject& floor = s.Floor();
    auto& floorLog = floor.AddComponent<ContactRecorder>();
    engine::Rigidbody& ball = s.Ball("ball", {0, 1, 0});
    auto& ballLog = ball.gameObject().AddComponent<ContactRecorder>();

    s.Steps(80);

    ASSERT_EQ(ballLog.log, std::vector<std::string>{"CollisionEnter floor"});
    ASSERT_EQ(floorLog.log, std::vector<std::string>{"CollisionEnter ball"});
    // ContactRecorder overwrites lastCollision on each stay, so this is the latest resting
    // contact, not the first touch.
    const engine::Collision& seenByBall = ballLog.lastCollision;
    EXPECT_EQ(seenByBall.gameObject, &floor);
    ASSERT_GT(seenByBall.contactCount, 0);
    EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f); // from the floor toward the ball
    EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.0f, 0.02f);
    // The floor gets the same contact seen from its side, so the normal is flipped: it points
    // toward the object that receives the record.
    EXPECT_NEAR(floorLog.lastCollision.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_GT(ballLog.stays, 55); // a resting contact stays, without flicker
}

// Whatever takes the ball out while it is inside the volume, the volume hears one exit and no
// later stay; putting it back inside reports enter again.
TEST(PhysicsContactTest, LeavingByDisableDeactivateOrDestroyReportsExitOnce) {
    enum class Way { DisableCollider, DeactivateObject, DestroyObject, DisableVolume };
    for (Way way : {Way::DisableCollider, Way::DeactivateObject, Way::DestroyObject, Way::DisableVolume}) {
        SCOPED_TRACE(static_cast<int>(way));
        PhysicsScene s;
        engine::GameObject& zone = s.Object("zone", {0, 0, 0});
        engine::BoxCollider& volume = s.Box(zone, {4, 4, 4}, true);
        auto& zoneLog = zone.AddComponent<ContactRecorder>();
        // Has a recorder but no collider, so any entry in its log would mean that a hook went to
        // an object outside the contact.
        auto& otherLog = s.Object("listener", {}).AddComponent<ContactRecorder>();
        engine::Rigidbody& ball = s.Ball("ball", {0, 0, 0});
        // Without gravity the ball stays at the centre of the volume, so the switch below is the
        // only cause of an exit.
        ball.SetUseGravity(false);
        auto& ballLog = ball.gameObject().AddComponent<ContactRecorder>();
        s.Steps(3);
        ASSERT_EQ(zoneLog.log, std::vector<std::string>{"TriggerEnter ball"});

        auto* ballCollider = ball.gameObject().GetComponent<engine::SphereCollider>();
        switch (way) {
        case Way::DisableCollider:
            ballCollider->SetEnabled(false);
            break;
        case Way::DeactivateObject:
            ball.gameObject().SetActive(false);
            break;
        case Way::DestroyObject:
            s.scene.Destroy(ball.gameObject());
            break;
        case Way::DisableVolume:
            volume.SetEnabled(false);
            break;
        }
        s.Steps(1);
        // Taken one step after the removal, since that step may still settle the contact; from
        // here on the count must stand still.
        const int staysAfterExit = zoneLog.stays;
        s.Steps(5);
        EXPECT_EQ(zoneLog.stays, staysAfterExit);
        if (way == Way::DisableVolume) {
            // The volume's own object is still active and hears its exit too.
            EXPECT_EQ(ballLog.log, (std::vector<std::string>{"TriggerEnter zone", "TriggerExit zone"}));
        }
        EXPECT_EQ(zoneLog.log, (std::vector<std::string>{"TriggerEnter ball", "TriggerExit ball"}));
        EXPECT_TRUE(otherLog.log.empty());

        // The ball and its collider are gone after Destroy, so the references to them must not be
        // used again.
        if (way == Way::DestroyObject)
            continue;
        // Switches all three back on, whichever was off. The final log size of 3 (enter, exit,
        // enter) also shows that enabling what is already enabled adds no extra enter.
        ballCollider->SetEnabled(true);
        ball.gameObject().SetActive(true);
        volume.SetEnabled(true);
        s.Steps(2);
        EXPECT_EQ(zoneLog.log.back(), "TriggerEnter ball");
        EXPECT_EQ(zoneLog.log.size(), 3u);
    }
}

// A hook that destroys, deactivates and adds bodies while the contacts of one step are handed out.
class Havoc : public engine::Component {
public:
    // Must be set before the first step, because the hook uses it without a null check.
    test::PhysicsScene* s = nullptr;
    int enters = 0;
    void OnTriggerEnter(engine::Collider& other) override {
        // Counted first, so each spawned ball gets its own name, from "spawned1" on.
        ++enters;
        if (other.gameObject().name() == "a")
            s->scene.Destroy(other.gameObject());
        if (other.gameObject().name() == "b")
            other.gameObject().SetActive(false);
        // The point lies well outside the zone, which reaches from -2 to 2 on each axis, so
        // spawned balls cause no enters of their own and the count ends at 3.
        s->Ball("spawned" + std::to_string(enters), {5, 5, 5});
    }
};

TEST(PhysicsContactTest, HooksThatDestroyDeactivateAndAddBodiesAreSafe) {
    PhysicsScene s;
    engine::GameObject& zone = s.Object("zone", {0, 0, 0});
    s.Box(zone, {4, 4, 4}, true);
    zone.AddComponent<Havoc>().s = &s;
    auto& zoneLog = zone.AddComponent<ContactRecorder>();
    for (const char* name : {"a", "b", "c"})
        s.Ball(name, {0, 0, 0}).SetUseGravity(false);

    s.Steps(4);

    EXPECT_EQ(zone.GetComponent<Havoc>()->enters, 3);
    // The enters of a and b are logged even though Havoc removes both during that same delivery.
    // The recorder reads the other object's name on exit too, so the destroyed a has to be
    // readable until its exit is handed out. Nothing happens to c, so it has no exit.
    EXPECT_EQ(zoneLog.log, (std::vector<std::string>{"TriggerEnter a", "TriggerEnter b", "TriggerEnter c",
                                                     "TriggerExit b", "TriggerExit a"}));
}

class Thrower : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision&) override { throw std::runtime_error("bad hook"); }
};

TEST(PhysicsContactTest, AThrowingHookIsLoggedAndTheOthersStillHearTheContact) {
    engine::LogCapture log;
    PhysicsScene s;
    s.Floor();
    // Starts 0.05 above its resting height of 0.25, so it lands within the ten steps.
    engine::Rigidbody& ball = s.Ball("ball", {0, 0.3f, 0});
    // Added ahead of the recorder: with hooks called in that order, an exception that cut the
    // delivery short would leave the recorder's log empty.
    ball.gameObject().AddComponent<Thrower>();
    auto& after = ball.gameObject().AddComponent<ContactRecorder>();
    s.Steps(10);
    EXPECT_EQ(after.log, std::vector<std::string>{"CollisionEnter floor"});
    EXPECT_TRUE(log.Contains("'ball'"));
    EXPECT_TRUE(log.Contains("OnCollisionEnter failed: bad hook"));
}

TEST(PhysicsContactTest, LayersThatDoNotCollideNeverMeet) {
    engine::CollisionLayers::Global().SetCollide(0, 9, false);
    PhysicsScene s;
    engine::GameObject& floor = s.Floor();
    // The collider already exists when the layer changes, so the physics side has to follow the
    // new layer. The ball stays on layer 0, the other half of the pair switched off above.
    floor.SetLayer(9);
    engine::Rigidbody& ball = s.Ball("ball", {0, 1, 0});
    s.Steps(40);
    // A ball held by the floor would rest at y 0.25; below -0.5 it must have gone through.
    EXPECT_LT(ball.transform().position().y, -0.5f);
    engine::CollisionLayers::Global().Reset();
}

} // namespace
