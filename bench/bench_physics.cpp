// One fixed step of a level-sized world: characters steered by force with a ground cast each, hinged
// chains of rolls under moving anchors, trigger volumes and static colliders. Measured through our
// components (Scene::Step with a PhysicsWorld, one physics step per frame) and the same world built
// directly on Bullet in this binary, at 1x, 2x and 4x the load.

#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "player/ForceBasedCharacterController.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// At 0.02 s a step, the 300 warm-up steps let both worlds settle for 6 simulated seconds before
// anything is measured.
constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 300;

// Where everything goes, the same for both worlds: a seeded layout on a floor whose side grows with
// the load, so the density stays that of the level.
struct Layout {
    struct Box {
        glm::vec3 position, size;
    };
    // The seed depends on the scale alone, so two layouts of the same scale are identical. All
    // positions come from one random stream: an extra draw anywhere shifts everything placed after
    // it, in both worlds alike.
    explicit Layout(int scale) {
        std::mt19937 random(7u + static_cast<unsigned>(scale));
        // The side grows with the square root so that the area grows with the load. At scale 4 it
        // is 80, and 6400 square units are four times the 1600 of scale 1.
        side = 40.0f * std::sqrt(static_cast<float>(scale));
        // Keeps objects off the walls: at scale 1 the centres stay within 18 units, while the
        // inner wall faces are at 19.5.
        std::uniform_real_distribution<float> across(-side * 0.45f, side * 0.45f);
        // The floor is 1 thick and centred at -0.5, which puts its top at y = 0. The other heights
        // are chosen from there.
        statics.push_back({{0, -0.5f, 0}, {side, 1, side}});
        // Even w gives a wall across x, odd w one across z. The sign flips after the first two, so
        // the order is +x, +z, -x, -z.
        for (int w = 0; w < 4; ++w) {
            const float s = w < 2 ? 1.0f : -1.0f;
            statics.push_back(w % 2 == 0 ? Box{{s * side * 0.5f, 1, 0}, {1, 2, side}}
                                         : Box{{0, 1, s * side * 0.5f}, {side, 2, 1}});
        }
        // The floor and four walls count towards the total, so scale 1 adds 95 blocks to reach 100
        // statics.
        while (statics.size() < static_cast<size_t>(100 * scale))
            statics.push_back({{across(random), 1, across(random)}, {1, 2, 1}});
        for (int i = 0; i < 20 * scale; ++i)
            triggers.push_back({{across(random), 1, across(random)}, {3, 2, 3}});
        for (int i = 0; i < 30 * scale; ++i) {
            // A character's position is that of its feet, here 0.05 above the floor, so it drops a
            // little at the start.
            characters.push_back({across(random), 0.05f, across(random)});
            headings.push_back(std::uniform_real_distribution<float>(0, 6.2831853f)(random));
        }
        for (int i = 0; i < 6 * scale; ++i)
            anchors.push_back({across(random), 4, across(random)});
    }
    // The direction character i is steered in at step n, and where anchor i is.
    glm::vec3 Heading(size_t i, uint64_t n) const {
        // The heading turns 0.01 radians a step, or 0.5 a second, so a character walks a wide
        // curve and comes round after about 628 steps.
        const float a = headings[i] + 0.01f * static_cast<float>(n);
        return {std::cos(a), 0, std::sin(a)};
    }
    glm::vec3 Anchor(size_t i, uint64_t n) const {
        // The anchor circles its base at radius 1.5 with 0.04 * 50 = 2 radians a second, about 3
        // units a second. Adding i sets neighbouring chains one radian apart, so they don't swing
        // in step.
        const float a = 0.04f * static_cast<float>(n) + static_cast<float>(i);
        return anchors[i] + glm::vec3(std::cos(a), 0, std::sin(a)) * 1.5f;
    }

    float side;
    std::vector<Box> statics, triggers;
    std::vector<glm::vec3> characters, anchors;
    std::vector<float> headings;
    static constexpr int kRollsPerChain = 10;
};

// ------------------------------------------------------------------------------------------------
// Through our components

class Wander : public engine::Component {
public:
    const Layout* layout = nullptr;
    size_t index = 0;
    Tessmark::ForceBasedCharacterController* controller = nullptr;
    // The step count is passed on first and raised afterwards, so the first fixed update asks for
    // step 0, as BareLevel does with its own counter.
    void OnFixedUpdate() override { controller->SetMoveDirection(layout->Heading(index, m_steps++)); }

private:
    uint64_t m_steps = 0;
};

class Orbit : public engine::Component {
public:
    const Layout* layout = nullptr;
    size_t index = 0;
    // Moves the transform of a kinematic body. Step 0 gives the position the anchor was built at,
    // so the chain gets no jerk at the start.
    void OnFixedUpdate() override { transform().SetPosition(layout->Anchor(index, m_steps++)); }

private:
    uint64_t m_steps = 0;
};

// The components hold pointers to layout, so it is declared before the scene and outlives it. The
// physics world takes the scene in its constructor and is destroyed first.
struct OurLevel {
    explicit OurLevel(int scale) : layout(scale) {
        // The batch stays open over the whole build and is closed once the last object has its
        // pointers and joints set.
        engine::Scene::ActivationBatch batch(scene);
        for (const auto& box : layout.statics)
            Box(scene.CreateGameObject("static"), box, false);
        for (const auto& box : layout.triggers)
            Box(scene.CreateGameObject("trigger"), box, true);
        for (size_t i = 0; i < layout.characters.size(); ++i) {
            engine::GameObject& hero = scene.CreateGameObject("hero");
            hero.transform().SetPosition(layout.characters[i]);
            // Collider and rigid body sit on a child, while the controller and Wander sit on the
            // parent.
            engine::GameObject& body = scene.CreateGameObject("body", &hero.transform());
            auto& capsule = body.AddComponent<engine::CapsuleCollider>();
            // A 1.6 tall capsule centred at 0.8 has its lowest point at the object's origin, so
            // the origin marks the feet.
            capsule.SetCenter({0, 0.8f, 0});
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.6f);
            capsule.SetFriction(0.0f);
            auto& rb = body.AddComponent<engine::Rigidbody>();
            rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
            auto& controller = hero.AddComponent<Tessmark::ForceBasedCharacterController>();
            controller.rb = rb;
            auto& wander = hero.AddComponent<Wander>();
            wander.layout = &layout;
            wander.index = i;
            wander.controller = &controller;
        }
        for (size_t i = 0; i < layout.anchors.size(); ++i) {
            engine::GameObject& anchor = scene.CreateGameObject("anchor");
            anchor.transform().SetPosition(layout.Anchor(i, 0));
            anchor.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
            auto& anchorBody = anchor.AddComponent<engine::Rigidbody>();
            anchorBody.SetIsKinematic(true);
            auto& orbit = anchor.AddComponent<Orbit>();
            orbit.layout = &layout;
            orbit.index = i;
            engine::Rigidbody* previous = &anchorBody;
            for (int k = 0; k < Layout::kRollsPerChain; ++k) {
                engine::GameObject& roll = scene.CreateGameObject("roll");
                // Roll k hangs 0.2 * (k + 1) below the anchor. With the anchor at y = 4 the first
                // is at 3.8 and the tenth at 2.0, and the 0.18 tall boxes leave gaps of 0.02.
                roll.transform().SetPosition(layout.Anchor(i, 0) -
                                             glm::vec3(0, 0.2f * static_cast<float>(k + 1), 0));
                roll.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.18f, 0.3f});
                auto& rb = roll.AddComponent<engine::Rigidbody>();
                rb.SetMass(0.2f);
                auto& hinge = roll.AddComponent<engine::HingeJoint>();
                hinge.SetConnectedBody(previous);
                // The joint lies 0.1 above the roll's centre, halfway to the centre of the body
                // above it.
                hinge.SetAnchor({0, 0.1f, 0});
                hinge.SetLimits({-20.0f, 20.0f});
                hinge.SetUseLimits(true);
                // The next roll hangs from this one, which turns the separate hinges into a chain.
                previous = &rb;
            }
        }
        batch.Close();
    }
    // Adds a collider but no Rigidbody, as the counterpart of the plain collision object in
    // BareLevel::Static.
    static void Box(engine::GameObject& object, const Layout::Box& box, bool trigger) {
        object.transform().SetPosition(box.position);
        auto& collider = object.AddComponent<engine::BoxCollider>();
        collider.SetSize(box.size);
        collider.SetIsTrigger(trigger);
    }

    Layout layout;
    engine::Scene scene;
    engine::PhysicsWorld world{scene};
};

// ------------------------------------------------------------------------------------------------
// Directly on Bullet

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

struct BareLevel {
    explicit BareLevel(int scale) : layout(scale) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_erp = 0.8f;
        // Bullet then refreshes the bounds of active objects only, not of every object in each
        // step.
        world.setForceUpdateAllAabbs(false);
        for (const auto& box : layout.statics)
            Static(box, false);
        for (const auto& box : layout.triggers)
            Static(box, true);
        // Bullet's capsule height is the distance between the two sphere centres, so 1.0 + 2 * 0.3
        // gives the same 1.6 overall height as in OurLevel.
        capsule = std::make_unique<btCapsuleShape>(0.3f, 1.0f);
        // The compound lifts the capsule by 0.8, which leaves the body's origin at the feet. All
        // characters share this one shape. The false turns off the bounds tree, which a single
        // child has no use for.
        compound = std::make_unique<btCompoundShape>(false);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0)),
                                capsule.get());
        for (const glm::vec3& at : layout.characters) {
            btVector3 inertia;
            compound->calculateLocalInertia(1.0f, inertia);
            auto& body = Body(1.0f, compound.get(), inertia, at);
            // Contacts can no longer tip the capsule over, which matches FreezeRotation in
            // OurLevel.
            body.setAngularFactor(0.0f);
            body.setFriction(0.0f);
            characters.push_back(&body);
        }
        anchorShape = std::make_unique<btSphereShape>(0.1f);
        rollShape = std::make_unique<btBoxShape>(btVector3(0.15f, 0.09f, 0.15f));
        for (size_t i = 0; i < layout.anchors.size(); ++i) {
            auto& anchor = Body(0.0f, anchorShape.get(), btVector3(0, 0, 0), layout.Anchor(i, 0));
            // Zero mass makes Body create a static object. With the kinematic flag Bullet works
            // out a velocity from the positions Step writes, so the hinges feel the anchor moving.
            anchor.setCollisionFlags(anchor.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            anchors.push_back(&anchor);
            btRigidBody* previous = &anchor;
            for (int k = 0; k < Layout::kRollsPerChain; ++k) {
                btVector3 inertia;
                rollShape->calculateLocalInertia(0.2f, inertia);
                auto& roll = Body(0.2f, rollShape.get(), inertia,
                                  layout.Anchor(i, 0) - glm::vec3(0, 0.2f * static_cast<float>(k + 1), 0));
                const btVector3 pivotB = k == 0 ? btVector3(0, -0.1f, 0) : btVector3(0, -0.1f, 0);
                // Both pivots name the same point, 0.1 above this roll's centre and 0.1 below the
                // previous one's, so the joint starts without error. It turns about x.
                auto hinge = std::make_unique<btHingeConstraint>(
                    roll, *previous, btVector3(0, 0.1f, 0), pivotB, btVector3(1, 0, 0), btVector3(1, 0, 0));
                // Bullet takes radians: 20 degrees * pi / 180 = 0.349, the limit given to the
                // joints in OurLevel.
                hinge->setLimit(-0.349f, 0.349f);
                // The true stops collisions between the two linked bodies, so neighbouring rolls
                // don't push against their own joint.
                world.addConstraint(hinge.get(), true);
                hinges.push_back(std::move(hinge));
                previous = &roll;
            }
        }
    }
    // The world holds raw pointers and is declared before the vectors that own the objects, so it
    // would outlive them. Everything is taken out first, and the hinges before the bodies they
    // refer to.
    ~BareLevel() {
        for (auto& hinge : hinges)
            world.removeConstraint(hinge.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    void Static(const Layout::Box& box, bool trigger) {
        // Bullet wants half sizes, while Layout stores full ones. Growing the vector moves only
        // the owning pointers, so the address given to the object stays valid.
        shapes.push_back(std::make_unique<btBoxShape>(Bt(box.size * 0.5f)));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(box.position)));
        // A trigger still has its overlaps detected, but the flag stops it from pushing anything.
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // The mask leaves out the static group, so two statics never form a pair, however many of
        // them overlap.
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(object));
    }
    // The character's own capsule is skipped before Bullet computes a contact, as our ground cast does.
    struct GroundProbe final : btCollisionWorld::ClosestConvexResultCallback {
        GroundProbe(const btCollisionObject& self, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), self(self) {}
        // The sweep starts inside the character's own capsule and would hit it at once. Everything
        // else goes through the usual group and mask test.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != &self && ClosestConvexResultCallback::needsCollision(proxy);
        }
        const btCollisionObject& self;
    };
    btRigidBody& Body(float mass, btCollisionShape* shape, const btVector3& inertia, const glm::vec3& at) {
        // There is no motion state, so the pose is read and written on the body itself, as Step
        // does.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(at));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Bodies never fall asleep, so the load stays the same over the whole run.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }
    // Anchors and characters get their input for the current step number first, then Bullet
    // advances and the number goes up. Moving the increment would put this world a step out of
    // line with OurLevel.
    void Step() {
        for (size_t i = 0; i < anchors.size(); ++i)
            anchors[i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), Bt(layout.Anchor(i, steps))));
        btSphereShape probe(0.2f);
        for (size_t i = 0; i < characters.size(); ++i) {
            btRigidBody& body = *characters[i];
            const btVector3 feet = body.getWorldTransform().getOrigin();
            // The 0.2 sphere starts with its lowest point 0.1 above the feet and ends 0.1 below
            // them, so ground counts as found a little before and after actual contact.
            GroundProbe ground(body, feet + btVector3(0, 0.3f, 0), feet + btVector3(0, 0.1f, 0));
            world.convexSweepTest(
                &probe, btTransform(btQuaternion::getIdentity(), feet + btVector3(0, 0.3f, 0)),
                btTransform(btQuaternion::getIdentity(), feet + btVector3(0, 0.1f, 0)), ground);
            btVector3 horizontal = body.getLinearVelocity();
            horizontal.setY(0);
            const btVector3 desired = Bt(layout.Heading(i, steps) * 10.0f);
            if (ground.hasHit())
                body.applyCentralForce((desired - horizontal) / kStep);
            const glm::vec3 heading = layout.Heading(i, steps);
            btTransform pose = body.getWorldTransform();
            // Turns +z onto the heading: for (1, 0, 0) atan2(1, 0) is a quarter turn about y.
            // Angular velocity is cleared below so that no spin builds on the pose set by hand.
            pose.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(heading.x, heading.z)));
            body.setWorldTransform(pose);
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        // Zero substeps makes Bullet take exactly one step of the given length, with no leftover
        // time carried over or interpolated.
        world.stepSimulation(kStep, 0, kStep);
        ++steps;
    }

    Layout layout;
    // The world is given pointers to the four parts above it, so they are declared first and
    // destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges;
    std::unique_ptr<btCapsuleShape> capsule;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> anchorShape;
    std::unique_ptr<btBoxShape> rollShape;
    // Borrowed pointers to bodies that the bodies vector owns.
    std::vector<btRigidBody*> characters, anchors;
    uint64_t steps = 0;
};

// Both worlds allocate through the engine's physics allocator, whose fresh blocks the meter counts
// too; bullet_allocs_per_iter shows the share Bullet asked for.
void ReportAllocations(benchmark::State& state, const bench::AllocationMeter& meter, uint64_t bulletStart) {
    meter.Report(state);
    // kAvgIterations divides the count by the iterations. The start value is read after warm-up,
    // so building and settling the world are left out.
    state.counters["bullet_allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(engine::PhysicsHeapAllocations() - bulletStart),
                           benchmark::Counter::kAvgIterations);
}

void LevelStepPlumbrook(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmSteps; ++i)
        level.scene.Step(kStep);
    const uint64_t bulletStart = engine::PhysicsHeapAllocations();
    bench::AllocationMeter meter;
    for (auto _ : state)
        level.scene.Step(kStep);
    ReportAllocations(state, meter, bulletStart);
    std::vector<Tessmark::ForceBasedCharacterController*> controllers;
    level.scene.FindObjectsOfType(controllers);
    // The mean speed shows whether the characters really move. It is computed the same way in
    // LevelStepBullet, so a difference in behaviour shows up next to the times.
    float speed = 0.0f;
    for (auto* controller : controllers)
        speed += glm::length(controller->rb->velocity()) / static_cast<float>(controllers.size());
    state.counters["character_speed"] = speed;
    bench::SetItemsPerIteration(state, 1);
}

void LevelStepBullet(benchmark::State& state) {
    BareLevel level(static_cast<int>(state.range(0)));
    // The same warm-up as for our components, so both are measured from step 300 of the same
    // layout.
    for (int i = 0; i < kWarmSteps; ++i)
        level.Step();
    const uint64_t bulletStart = engine::PhysicsHeapAllocations();
    bench::AllocationMeter meter;
    for (auto _ : state)
        level.Step();
    ReportAllocations(state, meter, bulletStart);
    float speed = 0.0f;
    for (btRigidBody* body : level.characters)
        speed += body->getLinearVelocity().length() / static_cast<float>(level.characters.size());
    state.counters["character_speed"] = speed;
    bench::SetItemsPerIteration(state, 1);
}

BENCHMARK(LevelStepPlumbrook)
    ->Name("level_step/plumbrook")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelStepBullet)->Name("level_step/bullet")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Installed before the first Bullet object exists, so that no block is allocated by one
    // allocator and released through another.
    engine::InstallPhysicsAllocator();
    // The allocator's blocks are shared by the process: filled once at the largest load, so no
    // world pays in its measured steps for the peak of pairs of a smaller one that ran before it.
    {
        // Scale 4 is the largest registered load. Both worlds are alive at once here and are
        // destroyed before the benchmarks start.
        OurLevel ours(4);
        BareLevel bare(4);
        for (int i = 0; i < kWarmSteps; ++i) {
            ours.scene.Step(kStep);
            bare.Step();
        }
    }
    return bench::RunBenchmarks(argc, argv, {{"level_step/plumbrook", "level_step/bullet", 1.2}});
}
