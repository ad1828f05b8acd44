#pragma once
// A code state machine behaviour that steers a moving actor along a poly path: it heads for the
// path point it is at, advancing to the next one (wrapping with loop) once within
// targetReachThreshold, and plans each step on the navigation mesh when the agent is on it.
// A path without points gives no target: the actor is told to stand still.

#include "customers/PolyPath.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshPath.h"
#include "flow/GroundProjection.h"
#include "flow/StateMachine.h"

#include <glm/glm.hpp>
#include <vector>

namespace Tessmark::StateMachine {

class FollowPath : public StateMachine::Behaviour {
public:
    class IMovingActor {
    public:
        virtual ~IMovingActor() = default;
        virtual void SetMoveDirection(const glm::vec3& velocity) = 0;
        virtual glm::vec3 GetPosition() const = 0;
    };

    engine::Ref<PolyPath> movingPath;
    float targetReachThreshold = 0.4f;
    engine::Ref<engine::NavMeshAgent> navigationAgent;
    bool loop = false;
    GroundCaster groundCaster;

    // Must be called before the behaviour is enabled or updated.
    void Init(IMovingActor* actor);
    void Enable() override;
    void Disable() override;
    void Update() override;

    const glm::vec3& TargetPosition() const { return targetPosition; }
    PolyPath* MovingPath() const { return movingPath.Get(); }
    engine::NavMeshAgent* NavigationAgent() const { return navigationAgent.Get(); }
    bool FoundPath() const { return foundPath; }
    bool CanRun() const { return canRun; }
    bool ReachCurrentTarget() const;

    static void Reflect(engine::TypeBuilder<FollowPath>& t);

private:
    glm::vec3 ProjectPosition(const glm::vec3& position) const {
        return ProjectToGround(groundCaster, position);
    }
    void UpdateTargetPosition();

    IMovingActor* movingActor = nullptr;
    glm::vec3 targetPosition{0.0f};
    engine::NavMeshPath navigationPath;
    std::vector<glm::vec3> worldPoints;
    bool hasTarget = false;
    bool foundPath = true;
    bool canRun = true;
};

} // namespace Tessmark::StateMachine
