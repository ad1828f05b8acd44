/*
 * Reads the frame delta from the current scene, and throws std::runtime_error when no scene is
 * current.
 */
#include "flow/CommonRoutine.h"

#include "engine/core/Scene.h"

namespace Tessmark::detail {

float CurrentFrameDeltaTime() {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene)
        throw std::runtime_error("a timed routine runs without a current scene");
    return scene->time().deltaTime;
}

} // namespace Tessmark::detail
