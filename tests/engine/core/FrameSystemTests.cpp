/*
 * Steps small scenes and compares what helper systems and components wrote down about frame
 * stages, clocks and load notices. The helpers write to strings and vectors owned by the test, or
 * to their own counters. Registry and Member work as a pair in the teardown, unload and move
 * tests: members look the system up by type from their hooks without a null check, so it must
 * exist before they are enabled and still be found in their OnDestroy.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::FrameStage;
using engine::FrameSystem;
using engine::Scene;

// Equal to the 0.02 s step that the clock test divides by; that test steps at 60 Hz instead.
constexpr float kFrame = 1.0f / 50.0f;

// Notes its name each time it runs; `action` lets a test act from inside the stage.
class NamedSystem : public FrameSystem {
public:
    NamedSystem(std::string name, std::string* runs) : name(std::move(name)), runs(runs) {}
    void RunStage(FrameStage, Scene&) override {
        *runs += name;
        if (action)
            action();
    }
    std::string name;
    std::string* runs;
    std::function<void()> action;
};

// Changes the stage's list while it is being walked: b takes out itself and c and appends late,
// whose name is "e". The first step gives a, b, then d; the second gives a, d, e.
TEST(FrameSystems, RemovingItselfAndAnotherDuringAStageSkipsNoOther) {
    Scene scene;
    std::string runs;
    NamedSystem a("a", &runs), b("b", &runs), c("c", &runs), d("d", &runs), late("e", &runs);
    for (NamedSystem* s : {&a, &b, &c, &d})
        scene.AddSystem(FrameStage::Tween, *s);
    b.action = [&] {
        scene.RemoveSystem(b);
        scene.RemoveSystem(c);
        scene.AddSystem(FrameStage::Tween, late);
    };
    scene.Step(kFrame);
    EXPECT_EQ(runs, "abd") << "d is not skipped; the system added during the stage waits for the next one";
    runs.clear();
    scene.Step(kFrame);
    EXPECT_EQ(runs, "ade");
}

// The exception leaves RunStage after a has written its name, so "ab" means the scene caught it
// and went on to b. The log line carries the stage name and the exception's text.
TEST(FrameSystems, ThrowingSystemIsLoggedAndTheOthersRun) {
    engine::LogCapture log;
    Scene scene;
    std::string runs;
    NamedSystem a("a", &runs), b("b", &runs);
    a.action = [] { throw std::runtime_error("lost device"); };
    scene.AddSystem(FrameStage::Render, a);
    scene.AddSystem(FrameStage::Render, b);
    scene.Step(kFrame);
    EXPECT_EQ(runs, "ab");
    EXPECT_TRUE(log.Contains("frame system failed in Render: lost device"));
}

// A service that components register with and leave from their OnDisable/OnDestroy.
class Registry : public FrameSystem {
public:
    explicit Registry(std::vector<std::string>* left) : left(left) {}
    void RunStage(FrameStage, Scene&) override {}
    // Writes through left during destruction, so the vector must be declared before the scene that
    // owns the system. The count tells whether the members had left by then.
    ~Registry() override { left->push_back("system gone with " + std::to_string(members) + " members"); }
    int members = 0;
    std::vector<std::string>* left;
};

class Member : public Component {
public:
    void OnEnable() override { ++scene().FindSystem<Registry>()->members; }
    void OnDisable() override {
        Registry* registry = scene().FindSystem<Registry>();
        --registry->members;
        registry->left->push_back(gameObject().name() + " disabled");
    }
    // Looks the system up again rather than keeping a pointer, so this works only while the scene
    // can still find it during object destruction.
    void OnDestroy() override {
        scene().FindSystem<Registry>()->left->push_back(gameObject().name() + " destroyed");
    }
};

TEST(FrameSystems, TeardownDestroysObjectsBeforeTheSystemsTheyCall) {
    std::vector<std::string> left;
    {
        Scene scene;
        Registry& registry = scene.CreateSystem<Registry>(&left);
        scene.AddSystem(FrameStage::PhysicsStep, registry);
        engine::GameObject& parent = scene.CreateGameObject("parent");
        parent.AddComponent<Member>();
        scene.CreateGameObject("child", &parent.transform()).AddComponent<Member>();
        scene.Step(kFrame);
        EXPECT_EQ(registry.members, 2);
    }
    // Two disabled lines, two destroyed lines and one from the system make five. It is an ASSERT
    // because back() on an empty vector is undefined.
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(left.back(), "system gone with 0 members");
}

TEST(FrameSystems, UnloadRunsTheHooksFreesOwnedSystemsAndLeavesASceneThatStepsAgain) {
    std::vector<std::string> left;
    Scene scene;
    scene.AddSystem(FrameStage::PhysicsStep, scene.CreateSystem<Registry>(&left));
    scene.CreateGameObject("member").AddComponent<Member>();
    scene.Step(kFrame);
    scene.Unload();
    // The full order for one member: its count drops in OnDisable, OnDestroy still finds the
    // system, and the system goes last with 0 members.
    EXPECT_EQ(left, (std::vector<std::string>{"member disabled", "member destroyed",
                                              "system gone with 0 members"}));
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_EQ(scene.FindSystem<Registry>(), nullptr) << "no registration outlives its owned system";
    Registry& again = scene.CreateSystem<Registry>(&left);
    scene.AddSystem(FrameStage::PhysicsStep, again);
    scene.CreateGameObject("second").AddComponent<Member>();
    scene.Step(kFrame);
    EXPECT_EQ(again.members, 1);
}

class Counter : public Component {
public:
    void OnStart() override { ++starts; }
    void OnUpdate() override { ++updates; }
    int starts = 0;
    int updates = 0;
};

// Scene a starts with three members: mover, its child part, and stayer. Moving the root takes the
// child along, so a's count falls from 3 to 1 and b's rises from 0 to 2.
TEST(FrameSystems, MovedObjectsLeaveTheOldScenesSystemsAndJoinTheTargets) {
    std::vector<std::string> leftA, leftB;
    Scene a, b;
    Registry& registryA = a.CreateSystem<Registry>(&leftA);
    a.AddSystem(FrameStage::PhysicsStep, registryA);
    Registry& registryB = b.CreateSystem<Registry>(&leftB);
    b.AddSystem(FrameStage::PhysicsStep, registryB);
    engine::GameObject& mover = a.CreateGameObject("mover");
    mover.AddComponent<Member>();
    Counter& started = mover.AddComponent<Counter>();
    a.CreateGameObject("part", &mover.transform()).AddComponent<Member>();
    a.CreateGameObject("stayer").AddComponent<Member>();
    a.Step(kFrame);
    Counter& waiting = mover.AddComponent<Counter>(); // its OnStart is still to come
    ASSERT_EQ(registryA.members, 3);

    a.MoveToScene(mover, b);
    EXPECT_EQ(registryA.members, 1);
    EXPECT_EQ(registryB.members, 2);
    // No destroyed lines: a move disables the components in the old scene without ending them.
    EXPECT_EQ(leftA, (std::vector<std::string>{"mover disabled", "part disabled"}));
    a.Step(kFrame);
    EXPECT_EQ(started.updates, 1) << "the old scene no longer updates it";
    EXPECT_EQ(waiting.starts, 0) << "nor starts it";
    b.Step(kFrame);
    EXPECT_EQ(started.updates, 2);
    EXPECT_EQ(started.starts, 1);
    EXPECT_EQ(waiting.starts, 1);
    EXPECT_EQ(waiting.updates, 1);
}

// Reads the clock where a fixed step and a frame see it.
class ClockReader : public Component {
public:
    void OnFixedUpdate() override {
        fixedTimes.push_back(time().time);
        fixedClock.push_back(time().fixedTime);
        // Accumulates with &&, so one wrong step leaves it false for good.
        inFixed = inFixed && time().inFixedStep && time().deltaTime == time().fixedDeltaTime;
    }
    void OnUpdate() override { frameTimes.push_back(time().time); }
    std::vector<double> fixedTimes, fixedClock, frameTimes;
    bool inFixed = true;
};

TEST(FrameClock, FixedStepReadsTheFixedClockAndFramesGetTheInterpolationFactor) {
    Scene scene;
    ClockReader& reader = scene.CreateGameObject("clock").AddComponent<ClockReader>();
    // 60 Hz frames over a 50 Hz step: (frame time, fixed steps owed so far, expected factor).
    struct Expect {
        double time;
        size_t steps;
        float factor;
    };
    // Worked for the second frame: 2/60 is about 0.0333 s, one step of 0.02 s is taken, and the
    // 0.0133 s left over is about 0.67 of a step. At the sixth frame 0.1 s is five steps, so
    // nothing is left.
    const Expect expected[] = {
        {1.0 / 60, 0, (1.0f / 60) / 0.02f},         {2.0 / 60, 1, (2.0f / 60 - 0.02f) / 0.02f},
        {3.0 / 60, 2, (3.0f / 60 - 0.04f) / 0.02f}, {4.0 / 60, 3, (4.0f / 60 - 0.06f) / 0.02f},
        {5.0 / 60, 4, (5.0f / 60 - 0.08f) / 0.02f}, {6.0 / 60, 5, 0.0f}};
    for (const Expect& e : expected) {
        scene.Step(1.0f / 60);
        EXPECT_NEAR(scene.time().time, e.time, 1e-6);
        EXPECT_EQ(reader.fixedTimes.size(), e.steps);
        EXPECT_NEAR(scene.time().interpolationFactor, e.factor, 1e-4);
        EXPECT_FALSE(scene.time().inFixedStep);
    }
    // Compared exactly, since during a fixed step time is expected to read the fixed clock's own
    // value.
    EXPECT_EQ(reader.fixedTimes, reader.fixedClock);
    EXPECT_TRUE(reader.inFixed);
    EXPECT_NEAR(reader.frameTimes.back(), 0.1, 1e-6);
}

// Sees the scene as it stands when content has loaded.
class LoadWatcher : public FrameSystem {
public:
    void RunStage(FrameStage, Scene&) override {}
    void OnSceneLoaded(Scene& scene) override {
        ++calls;
        objectsSeen = scene.objectCount();
        std::vector<Starter*> starters;
        scene.FindObjectsOfType(starters);
        for (Starter* s : starters)
            createdNotStarted += s->created && !s->started;
    }
    class Starter : public Component {
    public:
        void OnCreate() override { created = true; }
        void OnStart() override { started = true; }
        static void Reflect(engine::TypeBuilder<Starter>&) {}
        bool created = false, started = false;
    };
    int calls = 0;
    size_t objectsSeen = 0;
    int createdNotStarted = 0;
};

TEST(FrameSystems, SceneLoadedRunsOnceAfterCreationAndBeforeTheFirstStart) {
    auto& registry = engine::TypeRegistry::Global();
    // The registry is shared by the whole process, so a repeated run of the test would otherwise
    // register the name twice.
    if (!registry.Find("TestStarter"))
        registry.Register<LoadWatcher::Starter>("TestStarter");
    Scene scene;
    LoadWatcher& watcher = scene.CreateSystem<LoadWatcher>();
    // The watcher sits in two stages, so a call count of 1 shows that the notice goes out per
    // system and not per registration.
    scene.AddSystem(FrameStage::Navigation, watcher);
    scene.AddSystem(FrameStage::Render, watcher);
    engine::AssetDatabase assets;
    engine::SceneLoader loader(scene, assets);
    const engine::Json object = {{"components", {{{"type", "TestStarter"}}}}};
    loader.LoadDocument({{"format", "plumbrook.scene"}, {"version", 1}, {"objects", {object, object}}},
                        "level.json");
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(watcher.objectsSeen, 2u);
    EXPECT_EQ(watcher.createdNotStarted, 2);
}

} // namespace
