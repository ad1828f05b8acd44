#pragma once
// Virtual cameras and the brain that drives the real camera from them.
//
// A VirtualCamera is a pose and a lens that a real camera may take: its own world rotation, or one
// that looks at a target; its own position, or its follow target's position plus a world-space
// follow offset. Each PreRender the VirtualCameraSystem poses every enabled virtual camera, then
// lets each CameraBrain (on a real camera) make the enabled virtual camera of highest priority live
// (ties: the one enabled last) and blend the real camera toward it. Blends come from the brain's
// blend table: the first entry whose from and to names match (either may be "*"), else the
// brain's default blend. A change of live camera during a blend starts from where the blend was.

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace engine {

class Camera;

enum class BlendStyle : uint8_t { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear };

template <> struct EnumNames<BlendStyle> {
    static constexpr std::pair<BlendStyle, std::string_view> values[] = {
        {BlendStyle::Cut, "Cut"},       {BlendStyle::EaseInOut, "EaseInOut"},
        {BlendStyle::EaseIn, "EaseIn"}, {BlendStyle::EaseOut, "EaseOut"},
        {BlendStyle::HardIn, "HardIn"}, {BlendStyle::HardOut, "HardOut"},
        {BlendStyle::Linear, "Linear"}};
};

struct CameraBlend {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2.0f; // seconds
    // The eased fraction of the way at t (0..1) of the blend time.
    float Evaluate(float t) const;
    static void Reflect(TypeBuilder<CameraBlend>& t);
};

struct CustomCameraBlend {
    std::string from; // a virtual camera's object name, or "*"
    std::string to;
    CameraBlend blend;
    static void Reflect(TypeBuilder<CustomCameraBlend>& t);
};

class CameraBlendSettings : public Asset {
public:
    std::vector<CustomCameraBlend> customBlends;
    // The first matching entry, or null.
    const CameraBlend* Find(std::string_view from, std::string_view to) const;
    static void Reflect(TypeBuilder<CameraBlendSettings>& t);
};

struct LensSettings {
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    static void Reflect(TypeBuilder<LensSettings>& t);
};

class VirtualCamera final : public Component {
public:
    int priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }
    const LensSettings& lens() const { return m_Lens; }
    LensSettings& lens() { return m_Lens; }
    Transform* follow() const { return m_Follow.Get(); }
    void SetFollow(Transform* target) { m_Follow = target; }
    Transform* lookAt() const { return m_LookAt.Get(); }
    void SetLookAt(Transform* target) { m_LookAt = target; }
    // The follow body: where the camera stays relative to its follow target, in world space.
    const glm::vec3& followOffset() const { return m_FollowOffset; }
    void SetFollowOffset(const glm::vec3& offset) { m_FollowOffset = offset; }

    // Moves the camera's own transform to its follow and look-at targets.
    void UpdatePose();
    // Order of the last enabling, for ties in priority.
    uint64_t enableSerial() const { return m_enableSerial; }

    static const std::vector<VirtualCamera*>& All();
    void OnEnable() override;
    void OnDisable() override;
    ~VirtualCamera() override;
    static void Reflect(TypeBuilder<VirtualCamera>& t);

private:
    void Unlist();

    int m_Priority = 10;
    LensSettings m_Lens;
    Ref<Transform> m_Follow;
    Ref<Transform> m_LookAt;
    glm::vec3 m_FollowOffset{0.0f};
    uint64_t m_enableSerial = 0;
    bool m_listed = false;
};

class CameraBrain final : public Component {
public:
    VirtualCamera* activeVirtualCamera() const { return m_live.Get(); }
    bool isBlending() const { return m_blendDuration > 0.0f && m_blendElapsed < m_blendDuration; }
    const CameraBlend& defaultBlend() const { return m_DefaultBlend; }
    void SetDefaultBlend(const CameraBlend& blend) { m_DefaultBlend = blend; }
    CameraBlendSettings* customBlends() const { return m_CustomBlends.Get(); }
    void SetCustomBlends(CameraBlendSettings* settings) { m_CustomBlends = settings; }

    // Chooses the live camera and moves the real camera; called by VirtualCameraSystem.
    void UpdateBrain(float deltaTime);

    static const std::vector<CameraBrain*>& All();
    void OnEnable() override;
    void OnDisable() override;
    ~CameraBrain() override;
    static void Reflect(TypeBuilder<CameraBrain>& t);

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        LensSettings lens;
    };
    static Pose PoseOf(const VirtualCamera& camera);
    void Apply(const Pose& pose);
    void Unlist();

    CameraBlend m_DefaultBlend;
    Ref<CameraBlendSettings> m_CustomBlends;
    Ref<VirtualCamera> m_live;
    Pose m_current;
    Pose m_blendFrom;
    float m_blendElapsed = 0.0f;
    float m_blendDuration = 0.0f;
    CameraBlend m_blend;
    bool m_hasPose = false;
    bool m_listed = false;
};

// Steps virtual cameras and brains at the PreRender stage.
class VirtualCameraSystem final : public FrameSystem {
public:
    void RunStage(FrameStage stage, Scene& scene) override;
};

} // namespace engine
