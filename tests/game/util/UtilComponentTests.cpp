/*
 * Checks small utility components by adding them to objects in a Scene and reading the effect:
 * application-wide frame settings, a flag on the object, or fields filled from JSON. The frame
 * settings outlive a scene, so the test that changes them saves the old values and puts them back.
 */
#include "engine/content/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "util/FPSRequest.h"
#include "util/LazyTransform.h"
#include "util/PersistAcrossScenes.h"

#include <gtest/gtest.h>

namespace {

TEST(UtilComponentTest, FPSRequestSetsTheFrameRateAndSwitchesVSyncOff) {
    const int savedRate = engine::Application::targetFrameRate();
    const int savedVSync = engine::Application::vSyncCount();
    // Starts from 1 so that the 0 checked below can come only from the component.
    engine::Application::SetVSyncCount(1);
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("settings");
    // The object is inactive while the component is added, so targetFPS already holds 30 when
    // activation lets the component apply it.
    object.SetActive(false);
    object.AddComponent<Tessmark::Utils::FPSRequest>().targetFPS = 30;
    object.SetActive(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    engine::Application::SetTargetFrameRate(savedRate);
    engine::Application::SetVSyncCount(savedVSync);
}

TEST(UtilComponentTest, PersistAcrossScenesMarksItsObject) {
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("keeper");
    object.AddComponent<Tessmark::Utils::PersistAcrossScenes>();
    EXPECT_TRUE(object.keepAcrossScenes());
}

TEST(UtilComponentTest, LazyTransformSettingsAreReadFromContent) {
    // The type is looked up by its registered name, as content refers to it, and its description
    // drives the field reading below.
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("LazyTransform");
    ASSERT_NE(type, nullptr);
    engine::Scene scene;
    auto& lazy = scene.CreateGameObject("hand").AddComponent<LazyTransform>();
    engine::ReadContext context("scene.json", nullptr);
    engine::ReadObjectFields(
        *type, lazy, engine::Json::parse(R"({"delayTime": 0.2, "updateMode": "Immediately"})"), context);
    // Together with the values below, this shows that both field names and the enum's text form
    // were recognised.
    EXPECT_TRUE(context.errors().empty());
    EXPECT_FLOAT_EQ(lazy.delayTime, 0.2f);
    EXPECT_EQ(lazy.updateMode, LazyTransform::UpdateMode::Immediately);
}

} // namespace
