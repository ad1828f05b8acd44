/*
 * Checks the two ways the engine answers errors: an exception from a component's hook is caught
 * and logged while the frame, load or teardown goes on, and misuse by the programmer stops a debug
 * build. Faulty throws from one chosen hook, and Witness counts the hooks that still reach it. The
 * tests put both into a scene, drive it through Step, messages, loading or destruction, and then
 * compare the counters and the log. The death tests at the end are compiled only without NDEBUG.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/events/Delegate.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;

// At this length one Step runs one fixed update, so the tests can expect as many fixed steps as
// updates. A different length could break that match.
constexpr float kFrame = 1.0f / 50.0f;

// Throws from the one hook it is told to, every time that hook runs.
class Faulty : public Component {
public:
    // The default lets the type registry make one without arguments. A scene file then sets m_Hook
    // through Reflect.
    explicit Faulty(std::string hook = "OnCreate") : m_Hook(std::move(hook)) {}
    void OnCreate() override { Fail("OnCreate"); }
    void OnEnable() override { Fail("OnEnable"); }
    void OnStart() override { Fail("OnStart"); }
    void OnFixedUpdate() override { Fail("OnFixedUpdate"); }
    void OnUpdate() override { Fail("OnUpdate"); }
    void OnLateUpdate() override { Fail("OnLateUpdate"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }
    void OnApplicationPause(bool) override { Fail("OnApplicationPause"); }
    void OnApplicationQuit() override { Fail("OnApplicationQuit"); }
    static void Reflect(engine::TypeBuilder<Faulty>& t) { t.Field("m_Hook", &Faulty::m_Hook); }
    std::string m_Hook;

private:
    void Fail(const char* hook) {
        // Compares the text, not the pointers. A name that matches no hook makes a component that
        // never throws, so a misspelt parameter shows up as a missing log line.
        if (m_Hook == hook)
            throw std::runtime_error("boom");
    }
};

// Counts what reached it after the fault.
class Witness : public Component {
public:
    void OnCreate() override { ++created; }
    void OnFixedUpdate() override { ++fixedSteps; }
    void OnUpdate() override { ++updates; }
    void OnLateUpdate() override { ++lateUpdates; }
    void OnApplicationQuit() override { ++quits; }
    // Nothing to load from a file, but the type is registered below and so still supplies a
    // Reflect.
    static void Reflect(engine::TypeBuilder<Witness>&) {}
    int created = 0, fixedSteps = 0, updates = 0, lateUpdates = 0, quits = 0;
};

class ThrowingHookTest : public ::testing::TestWithParam<const char*> {};

// The whole life of a faulty component next to a healthy one: the fault is one log line each
// time, and everything else goes on, also for components that arrive after it.
TEST_P(ThrowingHookTest, IsLoggedAndTheFrameGoesOn) {
    const std::string hook = GetParam();
    engine::LogCapture log;
    Scene scene;
    GameObject& faulty = scene.CreateGameObject("faulty");
    faulty.AddComponent<Faulty>(hook);
    Witness& before = scene.CreateGameObject("before").AddComponent<Witness>();
    scene.Step(kFrame);
    scene.Step(kFrame);
    // Stepping alone does not reach every hook. Switching the object off and on runs OnDisable and
    // OnEnable, and the calls after it bring the pause, quit and destroy hooks, so that each
    // parameter gets its chance to throw.
    faulty.SetActive(false);
    faulty.SetActive(true);
    scene.SendApplicationPause(true);
    scene.SendApplicationQuit();
    scene.Destroy(faulty);
    // Added when the fault has already happened, to show that the scene still takes in and runs
    // new components.
    Witness& after = scene.CreateGameObject("after").AddComponent<Witness>();
    scene.Step(kFrame);

    // The line is made of the object's name, the class, the hook and the exception's text.
    EXPECT_TRUE(log.Contains("'faulty' Faulty." + hook + " failed: boom")) << hook;
    // Two steps before the messages and one after the faulty object was destroyed make 3. The last
    // one counts because the pause message by itself does not stop updates.
    EXPECT_EQ(before.updates, 3);
    EXPECT_EQ(before.fixedSteps, 3);
    EXPECT_EQ(before.lateUpdates, 3);
    EXPECT_EQ(before.quits, 1);
    EXPECT_EQ(after.updates, 1) << "a component added after the fault still updates";
    EXPECT_EQ(after.fixedSteps, 1);
    // Only "before" and "after" remain: the faulty object goes away even when its own OnDestroy
    // threw.
    EXPECT_EQ(scene.objectCount(), 2u);
}

// These strings must match the names Faulty passes to Fail. A hook added there is tested only once
// it is listed here too.
INSTANTIATE_TEST_SUITE_P(EveryHook, ThrowingHookTest,
                         ::testing::Values("OnCreate", "OnEnable", "OnStart", "OnFixedUpdate", "OnUpdate",
                                           "OnLateUpdate", "OnDisable", "OnDestroy", "OnApplicationPause",
                                           "OnApplicationQuit"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ThrowingHook, ThroughRunHookAsContactsAreDelivered) {
    engine::LogCapture log;
    Scene scene;
    Witness& witness = scene.CreateGameObject("crate").AddComponent<Witness>();
    // RunHook takes the hook's name as text and its body as a callable, so code outside the
    // scene's frame gets the same guard. The logic_error shows that the guard is not tied to
    // runtime_error.
    engine::RunHook(witness, "OnTriggerEnter", [] { throw std::logic_error("no collider"); });
    EXPECT_TRUE(log.Contains("'crate' Witness.OnTriggerEnter failed: no collider"));
}

TEST(ThrowingHook, LoadWithAFaultyComponentLoadsTheRest) {
    auto& registry = engine::TypeRegistry::Global();
    // The registry is global and outlives the test, so a repeated run in the same process finds
    // the types already there.
    if (!registry.Find("TestFaulty")) {
        registry.Register<Faulty>("TestFaulty");
        registry.Register<Witness>("TestWitness");
    }
    engine::LogCapture log;
    Scene scene;
    engine::AssetDatabase assets;
    engine::SceneLoader loader(scene, assets);
    // The throwing component comes first and a witness follows on the same object, so the test
    // covers both the rest of that object and the next object.
    const engine::Json faultyFirst = {
        {"id", "bad"},
        {"components",
         {{{"type", "TestFaulty"}, {"fields", {{"m_Hook", "OnCreate"}}}}, {{"type", "TestWitness"}}}}};
    // The extra pair of braces keeps a single component inside an array. Without it, components
    // would turn into a plain object.
    const engine::Json healthy = {{"id", "good"}, {"components", {{{"type", "TestWitness"}}}}};
    // Loading returns true although a hook throws on the way: a failed hook is not a failed load.
    ASSERT_TRUE(loader.LoadDocument(
        {{"format", "plumbrook.scene"}, {"version", 1}, {"objects", {faultyFirst, healthy}}}, "level.json"));

    std::vector<Witness*> witnesses;
    scene.FindObjectsOfType(witnesses);
    ASSERT_EQ(witnesses.size(), 2u);
    // Checked before any Step, so OnCreate has to run as part of the load, and once per component.
    for (Witness* w : witnesses)
        EXPECT_EQ(w->created, 1);
    scene.Step(kFrame);
    for (Witness* w : witnesses)
        EXPECT_EQ(w->updates, 1);
    // The line names the C++ class Faulty, not the registered name TestFaulty.
    EXPECT_TRUE(log.Contains("'bad' Faulty.OnCreate failed: boom"));
}

// A scene nobody unloaded is unloaded by its destructor: the teardown hooks are guarded like every
// other, so a throwing one is a log line and the rest of the teardown still runs.
TEST(ThrowingHook, InTheTeardownOfASceneLeftLoadedIsLogged) {
    engine::LogCapture log;
    int witnessesDestroyed = 0;
    // Counts through a pointer because the component is gone by the time the count is read. The
    // pointer must be set before teardown, since OnDestroy follows it without a check.
    struct CountsDestroy : Component {
        int* destroyed = nullptr;
        void OnDestroy() override { ++*destroyed; }
    };
    {
        // The log and the counter live outside this block, so they are still there when the
        // closing brace destroys the scene and the hooks run.
        Scene scene;
        scene.CreateGameObject("first").AddComponent<CountsDestroy>().destroyed = &witnessesDestroyed;
        scene.CreateGameObject("disables").AddComponent<Faulty>("OnDisable");
        scene.CreateGameObject("destroys").AddComponent<Faulty>("OnDestroy");
        // Healthy objects stand on both sides of the faulty ones, so whichever way the teardown
        // goes, one of them comes after a throw.
        scene.CreateGameObject("last").AddComponent<CountsDestroy>().destroyed = &witnessesDestroyed;
        scene.Step(kFrame);
    }
    EXPECT_TRUE(log.Contains("'disables' Faulty.OnDisable failed: boom"));
    EXPECT_TRUE(log.Contains("'destroys' Faulty.OnDestroy failed: boom"));
    EXPECT_EQ(witnessesDestroyed, 2);
}

TEST(ActivationBatch, LeftWithoutCloseRunsNoHookUntilTheNextFrame) {
    Scene scene;
    Witness* witness = nullptr;
    try {
        // While the batch is open, OnCreate is held back. The throw leaves the block by unwinding,
        // so the batch ends without being closed, as in a load that breaks off.
        Scene::ActivationBatch batch(scene);
        witness = &scene.CreateGameObject("w").AddComponent<Witness>();
        throw std::runtime_error("load failed half way");
    } catch (const std::runtime_error&) {
    }
    // The scene owns the object, so the pointer is still good after the batch is gone. The hook
    // has been put off, not lost: the next Step runs OnCreate and then updates in that same frame.
    EXPECT_EQ(witness->created, 0);
    scene.Step(kFrame);
    EXPECT_EQ(witness->created, 1);
    EXPECT_EQ(witness->updates, 1);
    scene.CreateGameObject("later").AddComponent<Witness>();
    EXPECT_EQ(scene.FindObjectOfType<Witness>()->created, 1) << "no batch is left open";
}

#ifndef NDEBUG
class ProgrammerErrorDeathTest : public ::testing::Test {
protected:
    // In this style Google Test starts the test program afresh for each death check instead of
    // only forking, which matters once a process has threads.
    ProgrammerErrorDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgrammerErrorDeathTest, AssertWithAMessage) {
    // The second argument is a pattern looked for in what the dying process prints, so each check
    // demands the right message and not just some crash.
    EXPECT_DEATH(
        {
            engine::Delegate<void()> empty;
            empty();
        },
        "empty delegate");
    EXPECT_DEATH(
        {
            Scene scene;
            GameObject& object = scene.CreateGameObject("a");
            scene.Destroy(object.transform());
        },
        "a Transform cannot be destroyed");
    // Both scenes are alive and both objects valid; the only thing wrong is that the parent
    // belongs to a different scene.
    EXPECT_DEATH(
        {
            Scene one;
            Scene other;
            GameObject& child = one.CreateGameObject("child");
            child.transform().SetParent(&other.CreateGameObject("parent").transform());
        },
        "parented across scenes");
    EXPECT_DEATH(
        {
            Scene one;
            Scene other;
            other.Destroy(one.CreateGameObject("a"));
        },
        "its own scene");
}

// Like a physics world's lock: a frame stepped from inside the scene's own frame, or from a hook
// run between frames, stops the build with the rule.
TEST_F(ProgrammerErrorDeathTest, SceneStepFromInsideTheSceneAsserts) {
    struct StepsItsScene : Component {
        // Without the assertion this would call itself without end, since each nested frame would
        // run OnUpdate again.
        void OnUpdate() override { scene().Step(kFrame); }
        void OnApplicationQuit() override { scene().Step(kFrame); }
    };
    // With quit set, no frame is running when the hook starts, so a check for a running frame
    // alone would miss the nested Step. The two calls below cover both ways in. An assertion ends
    // the process, so the guard around hooks cannot turn it into a log line.
    const auto stepFrom = [](bool quit) {
        Scene scene;
        scene.CreateGameObject("stepper").AddComponent<StepsItsScene>();
        if (quit)
            scene.SendApplicationQuit();
        else
            scene.Step(kFrame);
    };
    EXPECT_DEATH(stepFrom(false), "Scene::Step is called between frames");
    EXPECT_DEATH(stepFrom(true), "Scene::Step is called between frames");
}
#endif

} // namespace
