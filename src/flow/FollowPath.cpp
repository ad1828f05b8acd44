/*
 * Turns a poly path into a move direction for an actor, frame by frame. UpdateTargetPosition picks
 * a ground-projected path point as target; Update keeps it until ReachCurrentTarget holds, then
 * steers to it directly or by way of the navigation mesh. Init has to supply the actor first,
 * since without one no target is chosen and Update does nothing.
 */
#include "flow/FollowPath.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>

namespace Tessmark::StateMachine {

void FollowPath::Reflect(engine::TypeBuilder<FollowPath>& t) {
    t.Field("movingPath", &FollowPath::movingPath)
        .Field("targetReachThreshold", &FollowPath::targetReachThreshold)
        .Field("navigationAgent", &FollowPath::navigationAgent)
        .Field("loop", &FollowPath::loop);
}

void FollowPath::Init(IMovingActor* actor) {
    movingActor = actor;
    navigationPath = engine::NavMeshPath();
}

void FollowPath::Enable() {
    Behaviour::Enable();
    UpdateTargetPosition();
}

void FollowPath::Disable() {
    Behaviour::Disable();
    // The actor would otherwise keep the last direction it was given.
    if (movingActor)
        movingActor->SetMoveDirection(glm::vec3(0.0f));
}

void FollowPath::UpdateTargetPosition() {
    worldPoints.clear();
    if (const PolyPath* path = movingPath.Get())
        path->GetWorldPosition(worldPoints);
    hasTarget = !worldPoints.empty() && movingActor;
    if (!hasTarget)
        return;
    const glm::vec3 actor = ProjectPosition(movingActor->GetPosition());
    size_t nearest = 0;
    float nearestDistance = 0.0f;
    for (size_t i = 0; i < worldPoints.size(); ++i) {
        worldPoints[i] = ProjectPosition(worldPoints[i]);
        const float d = glm::distance(actor, worldPoints[i]);
        // The strict comparison lets the first of equally near points win.
        if (i == 0 || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    // A point already within the threshold is passed over. With points at x = 0, 1 and 2, a
    // threshold of 0.4 and the actor at 0.9, the nearest is 1 and the target becomes 2. At the
    // last point without loop, that point stays the target.
    if (nearestDistance < targetReachThreshold) {
        if (nearest + 1 < worldPoints.size())
            ++nearest;
        else if (loop)
            nearest = 0;
    }
    targetPosition = worldPoints[nearest];
}

bool FollowPath::ReachCurrentTarget() const {
    return movingActor && hasTarget &&
           glm::distance(ProjectPosition(movingActor->GetPosition()), ProjectPosition(targetPosition)) <
               targetReachThreshold;
}

void FollowPath::Update() {
    if (!movingActor)
        return;
    // With no target the path is read again on each update, so points that appear later are picked
    // up.
    if (ReachCurrentTarget() || !hasTarget)
        UpdateTargetPosition();
    if (!hasTarget) {
        movingActor->SetMoveDirection(glm::vec3(0.0f));
        canRun = false;
        return;
    }
    glm::vec3 steering = targetPosition;
    foundPath = true;
    engine::NavMeshAgent* agent = navigationAgent.Get();
    if (agent && agent->isOnNavMesh()) {
        foundPath = false;
        // The agent is moved to the actor first, so that the plan starts from where the actor
        // stands. If a step fails, steering stays aimed straight at the target and foundPath stays
        // false.
        if (agent->Warp(movingActor->GetPosition()) && agent->isOnNavMesh() &&
            agent->CalculatePath(targetPosition, navigationPath)) {
            if (navigationPath.corners().size() >= 2)
                steering = navigationPath.corners()[1];
            // The mesh surface may sit a voxel off the path point's height: the planner's own
            // check (the end within a hundredth horizontally, on the target's polygon) decides.
            foundPath = navigationPath.status() == engine::NavMeshPathStatus::Complete;
        }
    }
    const glm::vec3 toSteering = steering - movingActor->GetPosition();
    // Full strength from one unit away, fading nearer: 0.5 units off gives a direction of length
    // 0.5, and at 0.1 or less canRun turns false.
    const float k = std::clamp(glm::length(toSteering), 0.0f, 1.0f);
    canRun = k > 0.1f;
    movingActor->SetMoveDirection(NormalizedOrZero(toSteering) * k);
}

} // namespace Tessmark::StateMachine
