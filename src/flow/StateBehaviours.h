#pragma once
// The ready-made behaviours of the component state machine. Each steers a character through its
// move interface (IMoveActor; the force-driven character controller provides it) and writes the
// length of the move to the animator float named MovingBlendKey. Positions are those of the
// behaviour's own object; move vectors are in world space.

#include "customers/PolyPath.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshPath.h"
#include "flow/StateMachineBehaviour.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Tessmark::StateMachineBehaviour {

// What the behaviours share: the character they move and the animator they tell.
class CharacterBehaviour : public StateBehaviour {
public:
    engine::Ref<engine::Component> characterController; // cast to IMoveActor when read
    engine::Ref<engine::Animator> animator;
    std::string MovingBlendKey = "MovingBlendKey";

    static void Reflect(engine::TypeBuilder<CharacterBehaviour>& t);

protected:
    // Sends the move to the character and its length to the animator.
    void Move(const glm::vec3& move);
    // The move towards goal at speed: over the navigation mesh when the agent is on it (zero when
    // no route of two corners or more is found), else straight.
    glm::vec3 MoveTowards(const glm::vec3& goal, float speed, engine::NavMeshAgent* agent,
                          engine::NavMeshPath& path);
};

class Idle : public CharacterBehaviour {
public:
    void UpdateBehaviour() override { Move(glm::vec3(0.0f)); }
};

class Patrol : public CharacterBehaviour {
public:
    engine::Ref<PolyPath> patrolRoute;
    float reachCheckPointThreshold = 1.0f;
    engine::Ref<engine::NavMeshAgent> navigationAgent;
    float PatrolSpeed = 0.2f;
    glm::vec3 TargetPosition{0.0f};

    void OnCreate() override;
    void UpdateBehaviour() override;

    static void Reflect(engine::TypeBuilder<Patrol>& t);

private:
    void UpdateTarget();
    bool reachTarget = false;
    engine::NavMeshPath navigationPath;
    std::vector<glm::vec3> routePoints;
};

class Chasing : public CharacterBehaviour {
public:
    engine::Ref<engine::Component> visionTrigger; // an ITriggerVolume
    std::string enemyTag;
    engine::Ref<engine::NavMeshAgent> navigationAgent;
    float ChasingSpeed = 1.0f;

    void OnBehaviourEnable() override;
    void UpdateBehaviour() override;

    static void Reflect(engine::TypeBuilder<Chasing>& t);

private:
    engine::NavMeshPath navigationPath;
    engine::Ref<engine::Transform> target;
};

} // namespace Tessmark::StateMachineBehaviour
