#pragma once
// The point the main camera follows: the player, a little ahead in the direction it walks, held
// where the camera's whole view stays on the level. The camera keeps its fixed pitch and offset
// from this point; each frame the focus is clamped so that every corner of the view meets the
// floor (the lower corners) or the top of the outer walls (the upper corners) inside the level's
// bounds, widened by a thin band: the sky shows at most as that band above the far wall. When the
// level is smaller than the view along an axis, the focus stays at the level's middle there. The
// player is always kept m_ScreenMargin inside the view's edges, before the bounds: by the side
// walls near the camera the view may reach past them rather than lose the player.
//
// The look-ahead is the distance the player covers in m_LookAheadTime, at most m_MaxLookAhead,
// eased in and out over m_LookAheadSmoothing seconds so starting and stopping do not jolt the
// view. With reduced motion set, there is none. The focus stands still while game time does.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "settings/GameSettings.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

class FollowCameraFocus : public engine::Component {
public:
    void OnStart() override;
    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<FollowCameraFocus>& t);

private:
    struct Range {
        glm::vec2 min{0.0f}, max{0.0f}; // x and z of the focus
    };
    // Where the bounds let the focus stand for the virtual camera's rotation, lens and offset and
    // the real camera's aspect, at the given height.
    Range AllowedRange(float height) const;
    // The directions of the view's corners (upper left, upper right, lower left, lower right),
    // `inset` of the view in from its edges.
    std::array<glm::vec3, 4> ViewCorners(float inset) const;
    // Where a ray from the camera meets a plane `rise` above the camera, relative to the focus.
    std::optional<glm::vec2> Reach(const glm::vec3& ray, float rise) const;
    glm::vec3 Clamped(glm::vec3 focus, const glm::vec3& player) const;

    engine::Ref<engine::Transform> m_Target;
    engine::Ref<engine::VirtualCamera> m_VirtualCamera;
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<GameSettings> m_Settings;
    glm::vec3 m_BoundsMin{-10.0f, 0.0f, -10.0f}; // y: the floor
    glm::vec3 m_BoundsMax{10.0f, 2.0f, 10.0f};   // y: the top of the outer walls
    float m_SkyBand = 0.3f;
    float m_ScreenMargin = 0.1f; // of the view, that the player always stays inside of
    float m_LookAheadTime = 0.25f;
    float m_MaxLookAhead = 1.5f;
    float m_LookAheadSmoothing = 0.4f;

    glm::vec3 m_lastTarget{0.0f};
    glm::vec3 m_lookAhead{0.0f};
};
