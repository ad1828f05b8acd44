/*
 * Switches the view between a main and a second virtual camera. SetUpCameraConfig applies a target
 * provider's config, follow and look-at targets to a virtual camera; OnStart uses it for the main
 * camera and FocusAt for the second. FocusAt and ResetToMainCam then toggle which one is enabled.
 * The blend table sits on the shared brain, so a set-up for one camera replaces it for both. The
 * cameras have to be set, by SetCameras or the reflected fields, before OnStart for the main
 * framing to apply.
 */
#include "camera/VirtualCameraManager.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void CameraConfig::Reflect(engine::TypeBuilder<CameraConfig>& t) {
    t.Field("priority", &CameraConfig::priority)
        .Field("fieldOfView", &CameraConfig::fieldOfView)
        .Field("orthographicSize", &CameraConfig::orthographicSize)
        .Field("nearClipPlane", &CameraConfig::nearClipPlane)
        .Field("farClipPlane", &CameraConfig::farClipPlane)
        .Field("followOffset", &CameraConfig::followOffset)
        .Field("eulerAngles", &CameraConfig::eulerAngles)
        .Field("blendSettings", &CameraConfig::blendSettings);
}

void BaseCameraTargetProvider::Reflect(engine::TypeBuilder<BaseCameraTargetProvider>& t) {
    t.Field("m_TargetFollow", &BaseCameraTargetProvider::m_TargetFollow)
        .Field("m_TargetLookAt", &BaseCameraTargetProvider::m_TargetLookAt)
        .Field("m_CameraConfig", &BaseCameraTargetProvider::m_CameraConfig);
}

void VirtualCameraManager::Reflect(engine::TypeBuilder<VirtualCameraManager>& t) {
    ReflectSingleton(t);
    t.Field("m_MainCamera", &VirtualCameraManager::m_MainCamera)
        .Field("m_CameraBrain", &VirtualCameraManager::m_CameraBrain)
        .Field("m_MainVirtualCamera", &VirtualCameraManager::m_MainVirtualCamera)
        .Field("m_SecondVirtualCamera", &VirtualCameraManager::m_SecondVirtualCamera)
        .Field("m_MainCameraTargetProvider", &VirtualCameraManager::m_MainCameraTargetProvider);
}

void VirtualCameraManager::OnCreate() {
    Singleton::OnCreate();
    engine::Scene& own = scene();
    // Added only when the scene has no such system yet, so a second manager in the scene does not
    // add another one.
    if (!own.FindSystem<engine::VirtualCameraSystem>())
        own.AddSystem(engine::FrameStage::PreRender, own.CreateSystem<engine::VirtualCameraSystem>());
}

void VirtualCameraManager::OnStart() {
    if (!m_MainCameraTargetProvider)
        return;
    // The field is a plain component reference and the interface is not a component, so a runtime
    // cast has to find it on the actual object.
    auto* provider = dynamic_cast<ICameraTargetProvider*>(m_MainCameraTargetProvider.Get());
    if (!provider) {
        engine::Log::Error("VirtualCameraManager " + gameObject().name() +
                           ": m_MainCameraTargetProvider is not a camera target provider; the main "
                           "camera keeps its authored settings");
        return;
    }
    SetUpCameraConfig(m_MainVirtualCamera.Get(), provider);
}

void VirtualCameraManager::SetCameras(engine::Camera* camera, engine::CameraBrain* brain,
                                      engine::VirtualCamera* mainVirtual,
                                      engine::VirtualCamera* secondVirtual) {
    m_MainCamera = camera;
    m_CameraBrain = brain;
    m_MainVirtualCamera = mainVirtual;
    m_SecondVirtualCamera = secondVirtual;
}

void VirtualCameraManager::SetUpCameraConfig(engine::VirtualCamera* virtualCamera,
                                             const ICameraTargetProvider* provider) {
    // A null provider and a provider without a config both give a null config here, so past the
    // check below a non-null config also proves that provider is non-null.
    CameraConfig* config = provider ? provider->cameraConfig() : nullptr;
    if (!virtualCamera || !config) {
        // Names the first thing missing in the order camera, provider, config: with no camera and
        // no provider, only the camera is reported.
        engine::Log::Error("VirtualCameraManager " + gameObject().name() + ": " +
                           (!virtualCamera ? "no virtual camera to set up"
                            : !provider    ? "no camera target provider"
                                           : "the camera target provider has no camera config") +
                           "; the view is left as it is");
        return;
    }
    virtualCamera->transform().SetRotation(engine::RotationFromEulerDegrees(config->eulerAngles));
    virtualCamera->SetFollow(provider->targetFollow());
    virtualCamera->SetLookAt(provider->targetLookAt());
    virtualCamera->SetPriority(config->priority);
    engine::LensSettings& lens = virtualCamera->lens();
    lens.fieldOfView = config->fieldOfView;
    lens.orthographicSize = config->orthographicSize;
    lens.nearClipPlane = config->nearClipPlane;
    lens.farClipPlane = config->farClipPlane;
    virtualCamera->SetFollowOffset(config->followOffset);
    if (engine::CameraBrain* brain = m_CameraBrain.Get())
        brain->SetCustomBlends(config->blendSettings.Get());
}

void VirtualCameraManager::FocusAt(const ICameraTargetProvider* provider) {
    engine::VirtualCamera* second = m_SecondVirtualCamera.Get();
    // Checked before anything is switched, so that a failed request leaves the current camera live
    // instead of turning the main one off.
    if (!provider || !provider->cameraConfig() || !second) {
        SetUpCameraConfig(second, provider); // reports what is missing
        return;
    }
    // Set up before enabling, so the second camera goes live with its new framing and the brain,
    // if set, already holds the blend table for the switch.
    SetUpCameraConfig(second, provider);
    if (engine::VirtualCamera* main = m_MainVirtualCamera.Get())
        main->SetEnabled(false);
    second->SetEnabled(true);
}

void VirtualCameraManager::ResetToMainCam() {
    // The blend table is not touched here, so the return uses the one from the last set-up.
    if (engine::VirtualCamera* main = m_MainVirtualCamera.Get())
        main->SetEnabled(true);
    if (engine::VirtualCamera* second = m_SecondVirtualCamera.Get())
        second->SetEnabled(false);
}
