/*
 * Enters the camera types in the type registry, each under a string equal to its class name, so
 * one call covers them all.
 */
#include "camera/CameraTypes.h"

#include "camera/FollowCameraFocus.h"
#include "camera/VirtualCameraManager.h"
#include "engine/content/TypeRegistry.h"

void RegisterCameraTypes(engine::TypeRegistry& registry) {
    registry.Register<CameraConfig>("CameraConfig");
    registry.Register<BaseCameraTargetProvider>("BaseCameraTargetProvider");
    registry.Register<VirtualCameraManager>("VirtualCameraManager");
    registry.Register<FollowCameraFocus>("FollowCameraFocus");
}
