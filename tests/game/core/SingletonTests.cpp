/*
 * Exercises the singleton lookup of GameReference and ObjectHolder against a live scene. Each test
 * builds its own scene and makes it current before adding components, then compares what
 * Instance() returns with the component expected to hold the role. MakeReference builds the
 * GameReference objects, and the tests vary its flags, destroy objects and ask again, so both the
 * registration of a new component and the search that replaces a lost one are covered.
 */
#include "core/GameReference.h"
#include "core/ObjectHolder.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

engine::GameObject& MakeReference(engine::Scene& scene, bool duplicateAllow, bool verbose) {
    engine::GameObject& object = scene.CreateGameObject("reference");
    object.SetActive(false); // flags are authored before the component is created
    GameReference& reference = object.AddComponent<GameReference>();
    reference.duplicateAllow = duplicateAllow;
    reference.verbose = verbose;
    // Activation comes last so that both flags are set when the component goes live. A forbidden
    // duplicate is already destroyed by the time the object is returned, so such a caller may only
    // ask whether it is alive.
    object.SetActive(true);
    return object;
}

TEST(SingletonTest, LastCreatedWinsWhenDuplicatesAreAllowed) {
    engine::Scene scene;
    scene.MakeCurrent();
    MakeReference(scene, true, true);
    engine::GameObject& second = MakeReference(scene, true, true);
    EXPECT_EQ(GameReference::Instance(), second.GetComponent<GameReference>());
}

TEST(SingletonTest, ForbiddenDuplicateIsDestroyedAndFirstStays) {
    struct Case {
        bool verbose;
        bool expectLine;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        engine::Scene scene;
        scene.MakeCurrent();
        engine::GameObject& first = MakeReference(scene, false, c.verbose);
        // The capture starts after the first reference exists, so only the creation of the
        // duplicate can supply the expected line.
        engine::LogCapture log;
        engine::GameObject& duplicate = MakeReference(scene, false, c.verbose);
        EXPECT_EQ(log.Contains("Destroy duplicate singleton"), c.expectLine);
        EXPECT_FALSE(duplicate.IsAlive());
        EXPECT_EQ(GameReference::Instance(), first.GetComponent<GameReference>());
    }
}

TEST(SingletonTest, InstanceSearchesTheSceneAfterTheRegisteredOneIsGone) {
    engine::Scene scene;
    scene.MakeCurrent();
    engine::GameObject& first = MakeReference(scene, true, true);
    engine::GameObject& second = MakeReference(scene, true, true);
    // The second reference is the registered one. Destroying it leaves Instance() to search the
    // scene, where the first is still alive.
    scene.Destroy(second);
    EXPECT_EQ(GameReference::Instance(), first.GetComponent<GameReference>());
    scene.Destroy(first);
    EXPECT_EQ(GameReference::Instance(), nullptr);
}

TEST(SingletonTest, ASearchThatFoundNothingDoesNotHideALaterInstance) {
    engine::Scene scene;
    scene.MakeCurrent();
    engine::GameObject& first = MakeReference(scene, true, true);
    scene.Destroy(first);
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(GameReference::Instance(), nullptr);
    // The query is repeated because an empty result must neither change on the second call nor be
    // remembered once a later reference appears.
    EXPECT_EQ(GameReference::Instance(), nullptr);
    engine::GameObject& later = MakeReference(scene, true, true);
    EXPECT_EQ(GameReference::Instance(), later.GetComponent<GameReference>());
}

TEST(SingletonTest, ObjectHolderIsTheSingletonOfAllComponents) {
    engine::Scene scene;
    scene.MakeCurrent();
    ObjectHolder& holder = scene.CreateGameObject("holder").AddComponent<ObjectHolder>();
    EXPECT_EQ(ObjectHolder::Instance(), &holder);
}

} // namespace

namespace {

TEST(SingletonTest, ObjectHolderSearchFindsAnObjectHolderNotAnyComponent) {
    engine::Scene scene;
    scene.MakeCurrent();
    scene.CreateGameObject("unrelated, found first by a search for any component");
    ObjectHolder& first = scene.CreateGameObject("holder 1").AddComponent<ObjectHolder>();
    ObjectHolder& second = scene.CreateGameObject("holder 2").AddComponent<ObjectHolder>();
    ASSERT_EQ(ObjectHolder::Instance(), &second);
    scene.Destroy(second.gameObject());
    EXPECT_EQ(ObjectHolder::Instance(), &first);
}

} // namespace
