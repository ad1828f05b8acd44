#pragma once
// A code state machine behaviour that, on every update, plans a route on the navigation mesh to a
// target transform and tells a moving actor which way to go and how fast (full speed a unit or
// more from the next corner, slower within it), and whether the target has been reached. The
// navigation agent only plans: it is warped to the actor and asked for a route; the actor moves
// itself. Off the mesh the actor heads straight for the target.
//
// A target that was destroyed gives the zero direction, and reports nothing reached or found.
// PathFound (the route really ends at the target) is checked by a ray down from the route's end
// when a ground caster is set, else by the route's own status.

#include "analytics/InternalLogger.h"
#include "customers/PolyPath.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshPath.h"
#include "flow/GroundProjection.h"
#include "flow/StateMachine.h"

#include <glm/glm.hpp>

class GoToTargetPosition : public Tessmark::StateMachine::StateMachine::Behaviour {
public:
    Tessmark::InternalLogger logger;
    engine::Ref<engine::Transform> targetPosition;
    engine::Ref<engine::NavMeshAgent> navigationAgent;
    float reachThreshold = 0.4f;
    Tessmark::GroundCaster groundCaster;

    void Init(IMoveActor* actor);
    void Disable() override;
    void Update() override;

    glm::vec3 TargetPosition() const { return GetTargetPosition(); }
    glm::vec3 GetTargetPosition() const;
    engine::NavMeshAgent* NavigationAgent() const { return navigationAgent.Get(); }
    glm::vec3 ProjectPosition(const glm::vec3& pos) const {
        return Tessmark::ProjectToGround(groundCaster, pos);
    }
    bool IsClearPathFound();
    glm::vec3 GetNavigationEndPoint();

    bool ReachTargetPosition() const { return m_ReachTargetPosition; }
    void SetReachTargetPosition(bool value) { m_ReachTargetPosition = value; }
    bool CanRun() const { return m_CanRun; }
    void SetCanRun(bool value) { m_CanRun = value; }
    bool PathFound() const { return m_PathFound; }
    void SetPathFound(bool value) { m_PathFound = value; }

    static void Reflect(engine::TypeBuilder<GoToTargetPosition>& t);

private:
    // Warps the agent to the actor and plans to goal; false when off the mesh or nothing planned.
    bool PlanFromActor(const glm::vec3& goal);
    bool RouteEndsAt(const glm::vec3& goal) const;

    IMoveActor* actor = nullptr;
    engine::NavMeshPath navigationPath;
    bool m_ReachTargetPosition = false;
    bool m_CanRun = false;
    bool m_PathFound = false;
};
