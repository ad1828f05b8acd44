/*
 * Steers an actor towards a target, along a navigation mesh route when the agent stands on a mesh
 * and in a straight line otherwise. Init supplies the actor, then each Update plans afresh, sets
 * the move direction and refreshes the run, reach and path flags. Update and both queries plan
 * through PlanFromActor, so they share navigationPath and overwrite each other's route.
 */
#include "customers/GoToTargetPosition.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The route must end within this of the goal for it to count as found.
constexpr float kEndTolerance = 0.01f;

} // namespace

void GoToTargetPosition::Reflect(engine::TypeBuilder<GoToTargetPosition>& t) {
    t.Field("logger", &GoToTargetPosition::logger)
        .Field("targetPosition", &GoToTargetPosition::targetPosition)
        .Field("navigationAgent", &GoToTargetPosition::navigationAgent)
        .Field("reachThreshold", &GoToTargetPosition::reachThreshold);
}

void GoToTargetPosition::Init(IMoveActor* movingActor) {
    navigationPath = engine::NavMeshPath();
    actor = movingActor;
}

// Clears the direction because the actor would otherwise keep the last one it was given.
void GoToTargetPosition::Disable() {
    Behaviour::Disable();
    if (actor)
        actor->SetMoveDirection(glm::vec3(0.0f));
}

// Zero stands for "no target" but is also a valid point, so Update checks the target itself first.
glm::vec3 GoToTargetPosition::GetTargetPosition() const {
    const engine::Transform* target = targetPosition.Get();
    return target ? ProjectPosition(target->position()) : glm::vec3(0.0f);
}

// Warps the agent onto the actor so that the route starts where the actor really is. The mesh is
// checked again after the warp, as the new place may lie off it.
bool GoToTargetPosition::PlanFromActor(const glm::vec3& goal) {
    engine::NavMeshAgent* agent = navigationAgent.Get();
    if (!agent || !actor || !agent->isOnNavMesh() || !agent->Warp(actor->GetPosition()) ||
        !agent->isOnNavMesh())
        return false;
    return agent->CalculatePath(goal, navigationPath);
}

bool GoToTargetPosition::RouteEndsAt(const glm::vec3& goal) const {
    if (navigationPath.corners().empty())
        return false;
    // With no ground caster to compare positions, only a complete path counts.
    if (!groundCaster)
        return navigationPath.status() == engine::NavMeshPathStatus::Complete;
    // The last corner is lifted by 0.1 before the cast so that it starts above the ground. A hit
    // 0.005 from the goal passes, one 0.02 away does not.
    const std::optional<glm::vec3> hit =
        groundCaster(navigationPath.corners().back() + glm::vec3(0.0f, 0.1f, 0.0f));
    return hit && glm::distance(goal, *hit) < kEndTolerance;
}

void GoToTargetPosition::Update() {
    if (!actor)
        return;
    if (!targetPosition) {
        // The target is gone: stand still rather than walk to the world origin.
        actor->SetMoveDirection(glm::vec3(0.0f));
        m_CanRun = m_ReachTargetPosition = m_PathFound = false;
        return;
    }
    const glm::vec3 goal = GetTargetPosition();
    glm::vec3 steering = goal;
    m_PathFound = true;
    engine::NavMeshAgent* agent = navigationAgent.Get();
    if (agent && agent->isOnNavMesh()) {
        // If planning fails, steering stays on the goal and the actor walks straight at it. A
        // partial route is still followed, but m_PathFound remains false.
        m_PathFound = false;
        if (PlanFromActor(goal) && navigationPath.corners().size() >= 2) {
            // Corner 0 is the start of the route, so corner 1 is the next point to walk to.
            steering = navigationPath.corners()[1];
            m_PathFound = RouteEndsAt(goal);
        }
    }
    const glm::vec3 toSteering = steering - actor->GetPosition();
    // Slows the actor over the last unit: 3 units away gives speed 1, 0.4 away gives 0.4, and at
    // 0.1 or less m_CanRun turns false.
    const float speed = Clamp01(glm::length(toSteering));
    actor->SetMoveDirection(Tessmark::NormalizedOrZero(toSteering) * speed);
    m_CanRun = speed > 0.1f;
    // Measured to the target and not to the steering corner, so passing a corner does not count as
    // arrival.
    m_ReachTargetPosition = glm::distance(ProjectPosition(actor->GetPosition()),
                                          ProjectPosition(targetPosition->position())) < reachThreshold;
    if (logger.IsLogEnabled())
        logger.Log("steering speed " + std::to_string(speed) +
                   (m_PathFound ? ", route found" : ", no full route"));
}

// Not a pure query: it warps the agent and replaces navigationPath. Off the mesh it answers true,
// matching Update, which then walks straight and reports a path.
bool GoToTargetPosition::IsClearPathFound() {
    engine::NavMeshAgent* agent = navigationAgent.Get();
    if (!agent || !agent->isActiveAndEnabled())
        return false;
    if (!agent->isOnNavMesh())
        return true;
    const glm::vec3 goal = GetTargetPosition();
    return PlanFromActor(goal) && RouteEndsAt(goal);
}

glm::vec3 GoToTargetPosition::GetNavigationEndPoint() {
    engine::NavMeshAgent* agent = navigationAgent.Get();
    if (!agent)
        return glm::vec3(0.0f);
    if (agent->isOnNavMesh() && targetPosition && PlanFromActor(GetTargetPosition()) &&
        !navigationPath.corners().empty())
        return navigationPath.corners().back();
    // Without a route the actor's own position is the end point, as if it stayed where it is.
    return actor ? actor->GetPosition() : glm::vec3(0.0f);
}
