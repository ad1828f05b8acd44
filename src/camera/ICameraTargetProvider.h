/*
 * Separates the question of what to frame from the camera code that asks it: the interface gives
 * two transforms and a config, and the component below answers from three references set through
 * reflection or SetTargets.
 */
#pragma once
// What a focus shot frames: the transform to follow, the one to look at, and how.

#include "camera/CameraConfig.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class ICameraTargetProvider {
public:
    virtual ~ICameraTargetProvider() = default;
    virtual engine::Transform* targetFollow() const = 0;
    virtual engine::Transform* targetLookAt() const = 0;
    virtual CameraConfig* cameraConfig() const = 0;
};

// The component base lets it sit in an engine::Component reference; the interface is then reached
// by dynamic_cast, as neither base derives from the other.
class BaseCameraTargetProvider : public engine::Component, public ICameraTargetProvider {
public:
    engine::Transform* targetFollow() const override { return m_TargetFollow.Get(); }
    engine::Transform* targetLookAt() const override { return m_TargetLookAt.Get(); }
    CameraConfig* cameraConfig() const override { return m_CameraConfig.Get(); }

    // Replaces all three together, so pass the current value for one that should stay.
    void SetTargets(engine::Transform* follow, engine::Transform* lookAt, CameraConfig* config) {
        m_TargetFollow = follow;
        m_TargetLookAt = lookAt;
        m_CameraConfig = config;
    }

    static void Reflect(engine::TypeBuilder<BaseCameraTargetProvider>& t);

private:
    engine::Ref<engine::Transform> m_TargetFollow;
    engine::Ref<engine::Transform> m_TargetLookAt;
    engine::Ref<CameraConfig> m_CameraConfig;
};
