// The follow camera on the real level: wherever the player stands, the whole view stays on the
// level with at most a thin band of sky, the player stays in view, and walking leads the view a
// little in the walking direction unless reduced motion is set.

#include "camera/FollowCameraFocus.h"

#include "camera/VirtualCameraManager.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "player/Player.h"
#include "settings/GameSettings.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::InputEventKind;

class FollowCameraFocusTest : public LevelFixture {
protected:
    // The level's walls: x -18..18, z -10..10, 2.5 high; the camera may see 0.3 past them.
    static constexpr float kBand = 0.3f + 1e-3f;

    void SetUp() override {
        engine::Camera::SetScreenSize(1280, 720);
        LevelFixture::SetUp();
        camera = VirtualCameraManager::Instance()->mainCamera();
        focus = scene->FindObjectOfType<FollowCameraFocus>();
    }
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }

    void PutPlayerAt(glm::vec2 xz) {
        auto* body = dynamic_cast<engine::GameObject*>(scene->FindByContentId("player_physics_body"));
        ASSERT_NE(body, nullptr);
        body->transform().SetPosition({xz.x, 0.9f, xz.y});
    }
    glm::vec3 PlayerPosition() { return Player::Instance()->transform().position(); }
    // Where a corner ray of the view meets the horizontal plane at the given height.
    glm::vec3 Hit(glm::vec2 viewport, float height) {
        const engine::Ray ray = camera->ViewportPointToRay(viewport);
        EXPECT_LT(ray.direction.y, 0.0f) << "a corner of the view looks up at the sky";
        return ray.origin + ray.direction * ((height - ray.origin.y) / ray.direction.y);
    }
    // Holds a drag of `offset` pixels from the middle of the screen for `frames` frames.
    void Walk(glm::vec2 offset, int frames) {
        const glm::vec2 start(640.0f, 360.0f);
        engine::Input().BeginFrame();
        engine::Input().Apply(InputEvent::Pointer(InputEventKind::PointerDown, 0, start));
        Frames(1);
        for (int i = 0; i < frames; ++i) {
            engine::Input().BeginFrame();
            engine::Input().Apply(InputEvent::Pointer(InputEventKind::PointerMove, 0, start + offset));
            Frames(1);
        }
        engine::Input().BeginFrame();
        engine::Input().Apply(InputEvent::Pointer(InputEventKind::PointerUp, 0, start + offset));
        Frames(1);
    }

    engine::ScopedInput input;
    engine::Camera* camera = nullptr;
    FollowCameraFocus* focus = nullptr;
};

TEST_F(FollowCameraFocusTest, WhereverThePlayerStandsTheViewStaysOnTheLevelAndShowsThePlayer) {
    ASSERT_TRUE(camera && focus);
    struct Case {
        glm::vec2 spot;
        // By a side wall the view reaches past it rather than lose the player, who then stands at
        // the view's margin.
        bool pastTheSide;
    };
    const Case cases[] = {{{0, 0}, false}, {{0, -9.5f}, false}, {{-17, -9.5f}, true}, {{17, -9.5f}, true},
                          {{2, 2}, false}, {{0, 9}, false},     {{-17, 9}, true},     {{17, 9}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at " << c.spot.x << ", " << c.spot.y);
        PutPlayerAt(c.spot);
        Frames(90);
        ASSERT_LT(glm::distance(glm::vec2(PlayerPosition().x, PlayerPosition().z), c.spot), 0.5f);
        // The upper corners look past the far wall only by the band; the lower ones stay on the floor.
        for (const glm::vec2 corner : {glm::vec2(0, 1), glm::vec2(1, 1)}) {
            const glm::vec3 hit = Hit(corner, 2.5f);
            EXPECT_GE(hit.z, -10.0f - kBand);
            if (!c.pastTheSide) {
                EXPECT_LE(std::abs(hit.x), 18.0f + kBand);
            }
        }
        for (const glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0)}) {
            const glm::vec3 hit = Hit(corner, 0.0f);
            EXPECT_LE(hit.z, 10.0f + kBand);
            if (!c.pastTheSide) {
                EXPECT_LE(std::abs(hit.x), 18.0f + kBand);
            }
        }
        const glm::vec3 seen = camera->WorldToViewportPoint(PlayerPosition());
        EXPECT_TRUE(seen.x > 0.09f && seen.x < 0.91f && seen.y > 0.09f && seen.y < 0.91f && seen.z > 0.0f)
            << "the player is out of view at " << seen.x << ", " << seen.y;
        if (c.pastTheSide) {
            EXPECT_NEAR(std::min(seen.x, 1.0f - seen.x), 0.1f, 0.02f) << "only as far as needed";
        }
    }
}

TEST_F(FollowCameraFocusTest, WalkingLeadsTheViewALittleAndReducedMotionKeepsItOnThePlayer) {
    ASSERT_TRUE(focus);
    Frames(30);
    auto lead = [&] {
        glm::vec3 ahead = focus->transform().position() - PlayerPosition();
        ahead.y = 0.0f;
        return ahead;
    };
    EXPECT_LT(glm::length(lead()), 1e-3f) << "standing still, the camera is on the player";

    const glm::vec3 before = PlayerPosition();
    Walk({0.0f, 120.0f}, 40); // screen up: the player walks along -z, toward the rooms
    const glm::vec3 walked = glm::normalize(PlayerPosition() - before);
    EXPECT_GT(glm::dot(lead(), walked), 0.5f) << "the view leads in the walking direction";
    EXPECT_LE(glm::length(lead()), 1.5f + 1e-3f) << "by a little";
    Frames(120);
    EXPECT_LT(glm::length(lead()), 0.05f) << "and eases back once the player stops";

    assets->Find<GameSettings>("game_settings")->SetReducedMotion(true);
    Walk({0.0f, -120.0f}, 40);
    EXPECT_LT(glm::length(lead()), 1e-3f) << "with reduced motion the view does not lead";
}

} // namespace
