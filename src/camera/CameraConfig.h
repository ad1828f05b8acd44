#pragma once
// How to frame a point of interest: priority, lens, follow offset, world rotation and the blend
// table the brain uses while this framing is live.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/render/VirtualCamera.h"

#include <glm/vec3.hpp>

class CameraConfig : public engine::Asset {
public:
    int priority = 10;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    glm::vec3 followOffset{0.0f};
    glm::vec3 eulerAngles{0.0f}; // degrees
    engine::Ref<engine::CameraBlendSettings> blendSettings;

    static void Reflect(engine::TypeBuilder<CameraConfig>& t);
};
