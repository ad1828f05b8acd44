#include "engine/core/Scene.h"
#include "logistics/WobbleStack.h"

#include <gtest/gtest.h>

namespace {

// A pivot at the origin and a wobbling object one unit above it; one frame per fixed step unless
// a test says otherwise.
struct Wobble {
    Wobble() {
        pivot.transform().SetPosition({0, 0, 0});
        object.transform().SetPosition(kRest);
        stack.pivot = pivot.transform();
    }
    void Frames(int count, float delta = 0.02f) {
        for (int i = 0; i < count; ++i)
            scene.Step(delta);
    }
    glm::vec3 Position() const { return object.transform().position(); }

    static constexpr glm::vec3 kRest{0, 1, 0};
    engine::Scene scene;
    engine::GameObject& pivot = scene.CreateGameObject("pivot");
    engine::GameObject& object = scene.CreateGameObject("wobble");
    WobbleStack& stack = object.AddComponent<WobbleStack>();
};

TEST(WobbleStackTest, StartsWhereItIsAndSettlesBackToItsRestWithAStillPivot) {
    Wobble w;
    w.Frames(3);
    EXPECT_LT(glm::distance(w.Position(), Wobble::kRest), 1e-5f);
    EXPECT_NEAR(glm::dot(w.object.transform().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);

    w.pivot.transform().SetPosition({0.5f, 0, 0});
    w.Frames(5);
    EXPECT_GT(glm::distance(w.Position(), glm::vec3(0.5f, 1, 0)), 0.05f); // trails the pivot
    EXPECT_NEAR(glm::distance(w.Position(), w.pivot.transform().position()), 1.0f, 1e-4f);
    w.Frames(1500);
    EXPECT_LT(glm::distance(w.Position(), glm::vec3(0.5f, 1, 0)), 1e-3f);
}

TEST(WobbleStackTest, WithoutStiffnessItKeepsSwingingAndLosesTheConservedShareEachStep) {
    Wobble w;
    w.stack.conservation = 0.9f;
    w.Frames(2);
    w.pivot.transform().SetPosition({0.3f, 0, 0});
    w.Frames(3); // the spring sets it swinging, then lets go
    w.stack.stiffness = 0.0f;
    std::vector<float> steps;
    glm::vec3 last = w.Position();
    for (int i = 0; i < 8; ++i) {
        w.Frames(1);
        steps.push_back(glm::distance(w.Position(), last));
        last = w.Position();
    }
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i] / steps[i - 1], 0.9f, 0.01f);
    EXPECT_GT(steps.back(), 1e-3f);
}

// Two physics steps in one frame leave the drawn object at the newest step, as one step per frame
// does; it never falls back toward the older point.
TEST(WobbleStackTest, AFrameLongerThanAStepShowsTheNewestStep) {
    Wobble oneStepFrames, twoStepFrames;
    for (Wobble* w : {&oneStepFrames, &twoStepFrames}) {
        w->Frames(2);
        w->pivot.transform().SetPosition({1, 0, 0});
    }
    for (int i = 0; i < 6; ++i) {
        oneStepFrames.Frames(2, 0.02f);
        twoStepFrames.Frames(1, 0.04f);
        EXPECT_LT(glm::distance(oneStepFrames.Position(), twoStepFrames.Position()), 1e-5f) << "frame " << i;
    }
}

} // namespace
