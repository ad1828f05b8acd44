#pragma once
// The scene's entry point to the view: hands out the real camera and switches between the main
// virtual camera (the play area) and a second one set up on demand to frame a point of interest.
// The brain on the real camera blends between them by the blend table last set.

#include "camera/ICameraTargetProvider.h"
#include "core/Singleton.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

class VirtualCameraManager : public Singleton<VirtualCameraManager> {
public:
    engine::Camera* mainCamera() const { return m_MainCamera.Get(); }

    // Frames what the provider describes with the second virtual camera; a missing provider or
    // config is logged and changes nothing.
    void FocusAt(const ICameraTargetProvider* provider);
    // Back to the main virtual camera.
    void ResetToMainCam();
    void SetUpCameraConfig(engine::VirtualCamera* virtualCamera, const ICameraTargetProvider* provider);

    // Registers as the instance and makes sure the scene poses its virtual cameras every frame.
    void OnCreate() override;
    // Frames the play area: the main virtual camera takes the main target provider's framing.
    void OnStart() override;

    void SetCameras(engine::Camera* camera, engine::CameraBrain* brain, engine::VirtualCamera* mainVirtual,
                    engine::VirtualCamera* secondVirtual);

    static void Reflect(engine::TypeBuilder<VirtualCameraManager>& t);

private:
    engine::Ref<engine::Camera> m_MainCamera;
    engine::Ref<engine::CameraBrain> m_CameraBrain;
    engine::Ref<engine::VirtualCamera> m_MainVirtualCamera;
    engine::Ref<engine::VirtualCamera> m_SecondVirtualCamera;
    // Optional: what the main virtual camera follows and how; without it the camera keeps its
    // authored settings.
    engine::Ref<engine::Component> m_MainCameraTargetProvider; // an ICameraTargetProvider
};
