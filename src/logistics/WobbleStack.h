#pragma once
// Makes its object trail a pivot on a sphere with a damped spring, for a soft sway without joints.
// Each fixed step moves a point on the sphere (radius: the start distance from the pivot) toward
// the rest offset taken at start (in the pivot's axes), keeping `conservation` of the last step's
// motion; each frame draws the object between the last two steps, its up axis pointing outward.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

class WobbleStack : public engine::Component {
public:
    engine::Ref<engine::Transform> pivot;
    float stiffness = 100.0f;
    float conservation = 0.98f; // 0 to 1

    void OnStart() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<WobbleStack>& t);

private:
    glm::vec3 _restPosition{0.0f};
    float _radius = 0.0f;
    glm::vec3 _worldPosNew{0.0f};
    glm::vec3 _worldPosOld{0.0f};
    float _timeElapsed = 0.0f;
    bool _started = false;
};
