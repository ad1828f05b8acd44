// The life cycle of a whole loaded scene: content objects, an inactive subtree and a template
// instance with an override, followed through activation, deactivation and destruction.

#include "Journal.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

using engine::GameObject;
using test::Lines;
using test::Recorder;

using EarlyRecorder = test::OrderedRecorder<-5>;

// Loads the fixture scene afresh for each test, so the journal already holds the creation lines
// when a test body begins. The scene sits in an optional so that a test can end it early and still
// read the journal afterwards.
class SceneLifecycleTest : public ::testing::Test {
protected:
    // The registry is global, so the types are registered once for the suite, before the first
    // constructor loads content that names them.
    static void SetUpTestSuite() {
        auto& registry = engine::TypeRegistry::Global();
        registry.Register<Recorder>("TestRecorder").Field("m_Label", &Recorder::m_Label);
        registry.Register<EarlyRecorder, Recorder>("TestEarlyRecorder");
    }

    SceneLifecycleTest() {
        // The fixed step equals the delta passed by Step(), so one Step() gives one fixed update
        // for each active component.
        scene->time().fixedDeltaTime = 0.25f;
        // The capture must exist before loading starts, because its line count becomes loadErrors.
        engine::LogCapture log;
        assets.LoadDirectory(PLUMBROOK_TEST_FIXTURES "/engine/lifecycle");
        // With any other number of scene files nothing is loaded, and the tests then fail on
        // missing journal lines or in Root().
        if (assets.sceneFiles().size() == 1)
            engine::SceneLoader(*scene, assets).LoadFile(assets.sceneFiles()[0], "hall.json");
        loadErrors = log.Lines().size();
    }

    // Searches root objects only and throws for an unknown id, so a changed fixture ends the test
    // instead of yielding a bad reference.
    GameObject& Root(const std::string& id) {
        std::vector<GameObject*> roots;
        scene->GetRootObjects(roots);
        auto it =
            std::find_if(roots.begin(), roots.end(), [&](GameObject* o) { return o->contentId() == id; });
        if (it == roots.end())
            throw std::out_of_range(id);
        return **it;
    }
    void Step() { scene->Step(0.25f); }

    test::Journal journal; // outlives the scene, which notes its last hooks when it goes
    engine::AssetDatabase assets;
    std::optional<engine::Scene> scene{std::in_place};
    size_t loadErrors = 0;
};

TEST_F(SceneLifecycleTest, LoadedComponentsFollowTheLifeCycleAcrossActivationAndDestruction) {
    EXPECT_EQ(loadErrors, 0u);
    EXPECT_EQ(journal.Take(), (Lines{"clock:create", "clock:enable", "hall:create", "hall:enable",
                                     "lamp_a:create", "lamp_a:enable", "bulb:create", "bulb:enable"}))
        << "lower execution order first, then file order; the override was read before any OnCreate";

    Step();
    // Each phase runs through all components before the next phase begins, and clock leads in
    // every one.
    EXPECT_EQ(journal.Take(),
              (Lines{"clock:start", "hall:start", "lamp_a:start", "bulb:start", "clock:fixed", "hall:fixed",
                     "lamp_a:fixed", "bulb:fixed", "clock:update", "hall:update", "lamp_a:update",
                     "bulb:update", "clock:late", "hall:late", "lamp_a:late", "bulb:late"}));

    GameObject& cellar = Root("cellar");
    // The cellar was loaded inactive and left no line so far; its first activation brings the
    // creation that the others had during loading.
    cellar.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"cellar:create", "cellar:enable", "crate:create", "crate:enable"}));
    Step();
    // The step also runs updates; TakeLifeCycle() leaves those lines out.
    EXPECT_EQ(journal.TakeLifeCycle(), (Lines{"cellar:start", "crate:start"}));

    GameObject& hall = Root("hall");
    hall.SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"hall:disable", "lamp_a:disable", "bulb:disable"}));

    scene->Destroy(cellar);
    Step();
    EXPECT_EQ(journal.TakeLifeCycle(),
              (Lines{"cellar:disable", "crate:disable", "cellar:destroy", "crate:destroy"}));

    hall.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"hall:enable", "lamp_a:enable", "bulb:enable"}));
    Step();
    EXPECT_EQ(journal.TakeLifeCycle(), Lines{}) << "no second OnStart";
}

TEST_F(SceneLifecycleTest, DestroyingTheSceneEndsEveryLiveComponentOnce) {
    // Drops the lines from loading, and the second Take() drops the three disable lines, so what
    // remains comes from the scene's end alone.
    journal.Take();
    Root("hall").SetActive(false);
    journal.Take();
    scene.reset();
    Lines lines = journal.Take();
    // Sorting leaves the order of destruction open; only which hooks ran, and how often, is
    // checked.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (Lines{"bulb:destroy", "clock:destroy", "clock:disable", "hall:destroy", "lamp_a:destroy"}))
        << "inactive components are not disabled again; never-created ones are not destroyed";
}

} // namespace
