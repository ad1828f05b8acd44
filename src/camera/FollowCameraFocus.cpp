/*
 * Moves its own transform as the point the camera frames: ahead of the walking target, but held so
 * the view stays within the level bounds and the player stays on screen. Each late update turns
 * the target's step into a smoothed look-ahead, then Clamped limits the result. The limits come
 * from casting the view's corner rays onto horizontal planes, taking the camera to stand at the
 * focus plus the follow offset. OnStart records the target's position, which the first update
 * needs to measure a step.
 */
#include "camera/FollowCameraFocus.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

void FollowCameraFocus::Reflect(engine::TypeBuilder<FollowCameraFocus>& t) {
    t.Field("m_Target", &FollowCameraFocus::m_Target)
        .Field("m_VirtualCamera", &FollowCameraFocus::m_VirtualCamera)
        .Field("m_Camera", &FollowCameraFocus::m_Camera)
        .Field("m_Settings", &FollowCameraFocus::m_Settings)
        .Field("m_BoundsMin", &FollowCameraFocus::m_BoundsMin)
        .Field("m_BoundsMax", &FollowCameraFocus::m_BoundsMax)
        .Field("m_SkyBand", &FollowCameraFocus::m_SkyBand)
        .Field("m_ScreenMargin", &FollowCameraFocus::m_ScreenMargin)
        .Field("m_LookAheadTime", &FollowCameraFocus::m_LookAheadTime)
        .Field("m_MaxLookAhead", &FollowCameraFocus::m_MaxLookAhead)
        .Field("m_LookAheadSmoothing", &FollowCameraFocus::m_LookAheadSmoothing);
}

// Rays have depth 1 along the view axis and are not normalised. Without a virtual camera they stay
// zero, which Reach rejects.
std::array<glm::vec3, 4> FollowCameraFocus::ViewCorners(float inset) const {
    std::array<glm::vec3, 4> rays{};
    const engine::VirtualCamera* virtualCamera = m_VirtualCamera.Get();
    if (!virtualCamera)
        return rays;
    const engine::Camera* camera = m_Camera.Get();
    const float aspect = camera ? camera->aspect() : 16.0f / 9.0f;
    const float tanHalf = std::tan(glm::radians(virtualCamera->lens().fieldOfView) * 0.5f);
    const glm::quat rotation = virtualCamera->transform().rotation();
    // The inset is a share of the full screen taken from each side: 0.1 leaves edges at 0.8 of the
    // half-width, 0.5 shrinks the view to its centre.
    const float edge = 1.0f - 2.0f * inset;
    const glm::vec2 corners[] = {{-edge, edge}, {edge, edge}, {-edge, -edge}, {edge, -edge}};
    for (size_t i = 0; i < rays.size(); ++i)
        rays[i] = rotation * glm::vec3(corners[i].x * tanHalf * aspect, corners[i].y * tanHalf, 1.0f);
    return rays;
}

// Gives the x and z offset from the focus, not a world position. Only a downward ray to a plane
// below the camera hits: with rise -10 and ray.y -0.5 the ray is stretched 20 times.
std::optional<glm::vec2> FollowCameraFocus::Reach(const glm::vec3& ray, float rise) const {
    if (ray.y >= 0.0f || rise >= 0.0f)
        return std::nullopt;
    const glm::vec3 offset = m_VirtualCamera ? m_VirtualCamera->followOffset() : glm::vec3(0.0f);
    const glm::vec3 hit = offset + ray * (rise / ray.y);
    return glm::vec2(hit.x, hit.z);
}

FollowCameraFocus::Range FollowCameraFocus::AllowedRange(float height) const {
    const glm::vec2 lo(m_BoundsMin.x - m_SkyBand, m_BoundsMin.z - m_SkyBand);
    const glm::vec2 hi(m_BoundsMax.x + m_SkyBand, m_BoundsMax.z + m_SkyBand);
    Range range{lo, hi};
    if (!m_VirtualCamera)
        return range;
    const float cameraHeight = height + m_VirtualCamera->followOffset().y;
    const std::array<glm::vec3, 4> rays = ViewCorners(0.0f);
    for (size_t i = 0; i < rays.size(); ++i) {
        // The upper corners look furthest: they must meet the walls' top, the lower ones the floor.
        const float plane = i < 2 ? m_BoundsMax.y : m_BoundsMin.y;
        if (const std::optional<glm::vec2> hit = Reach(rays[i], plane - cameraHeight)) {
            // Focus plus hit must stay between lo and hi, so each corner can only narrow the
            // range. With lo.x -10 and a hit at -4, the focus may not go below -6.
            range.min = glm::max(range.min, lo - *hit);
            range.max = glm::min(range.max, hi - *hit);
        }
    }
    return range;
}

glm::vec3 FollowCameraFocus::Clamped(glm::vec3 focus, const glm::vec3& player) const {
    const Range range = AllowedRange(focus.y);
    auto clamp = [](float v, float lo, float hi) {
        // When the view is wider than the level the limits cross, and the focus settles midway: 3
        // and -1 give 1.
        return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f;
    };
    focus.x = clamp(focus.x, range.min.x, range.max.x);
    focus.z = clamp(focus.z, range.min.y, range.max.y);
    if (!m_VirtualCamera)
        return focus;
    // Seeing the player wins over the bounds: the player stays inside the view's inner part, a
    // trapezoid on the floor (far edge 0, 1; near edge 2, 3), wherever the bounds put the focus.
    const std::array<glm::vec3, 4> rays = ViewCorners(m_ScreenMargin);
    const float rise = -m_VirtualCamera->followOffset().y;
    std::array<glm::vec2, 4> at{};
    for (size_t i = 0; i < rays.size(); ++i) {
        const std::optional<glm::vec2> hit = Reach(rays[i], rise);
        // The trapezoid needs all four corners, so a view that reaches the horizon keeps the
        // bounds' result alone.
        if (!hit)
            return focus;
        at[i] = *hit;
    }
    const float nearZ = std::max(at[2].y, at[3].y), farZ = std::min(at[0].y, at[1].y);
    // Depth is settled before x because the trapezoid's width depends on how far away the player
    // is.
    focus.z = std::clamp(focus.z, player.z - nearZ, player.z - farZ);
    // Runs from 0 at the far edge to 1 at the near one: far -12, near 4 and a player at -4 from
    // the focus give 0.5.
    const float along = nearZ > farZ ? (player.z - focus.z - farZ) / (nearZ - farZ) : 0.0f;
    const float left = glm::mix(at[0].x, at[2].x, along), right = glm::mix(at[1].x, at[3].x, along);
    focus.x = std::clamp(focus.x, player.x - std::max(left, right), player.x - std::min(left, right));
    return focus;
}

void FollowCameraFocus::OnStart() {
    if (const engine::Transform* target = m_Target.Get()) {
        m_lastTarget = target->position();
        transform().SetPosition(Clamped(m_lastTarget, m_lastTarget));
    }
}

void FollowCameraFocus::OnLateUpdate() {
    const engine::Transform* target = m_Target.Get();
    const float dt = scene().time().deltaTime;
    // A frame without time must leave before the division by dt below.
    if (!target || dt <= 0.0f)
        return;
    const glm::vec3 position = target->position();
    glm::vec3 walked = position - m_lastTarget;
    walked.y = 0.0f;
    // Updated ahead of the reduced motion branch, so switching that setting off later does not
    // produce one huge step.
    m_lastTarget = position;

    const GameSettings* settings = m_Settings.Get();
    if (settings && settings->reducedMotion()) {
        m_lookAhead = glm::vec3(0.0f);
    } else {
        glm::vec3 wanted = walked * (m_LookAheadTime / dt);
        const float length = glm::length(wanted);
        if (length > m_MaxLookAhead)
            wanted *= m_MaxLookAhead / length;
        // The exponential makes the easing independent of frame rate; a dt equal to the smoothing
        // time covers about 63% of the gap.
        const float follow = m_LookAheadSmoothing > 0.0f ? 1.0f - std::exp(-dt / m_LookAheadSmoothing) : 1.0f;
        m_lookAhead += (wanted - m_lookAhead) * follow;
    }
    transform().SetPosition(Clamped(position + m_lookAhead, position));
}
