/*
 * Works out one move vector per update and hands it to Move, which passes it to both the character
 * and the animator. Patrol and Chasing differ in where the goal comes from: Patrol picks route
 * points as it arrives, Chasing keeps one target chosen when it is enabled. Both leave the path to
 * MoveTowards.
 */
#include "flow/StateBehaviours.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "flow/GroundProjection.h"
#include "flow/StateEvents.h"

namespace Tessmark::StateMachineBehaviour {

void CharacterBehaviour::Reflect(engine::TypeBuilder<CharacterBehaviour>& t) {
    t.Field("characterController", &CharacterBehaviour::characterController)
        .Field("animator", &CharacterBehaviour::animator)
        .Field("MovingBlendKey", &CharacterBehaviour::MovingBlendKey);
}

void CharacterBehaviour::Move(const glm::vec3& move) {
    if (auto* character = dynamic_cast<IMoveActor*>(characterController.Get()))
        character->SetMoveDirection(move);
    if (engine::Animator* a = animator.Get())
        a->SetFloat(MovingBlendKey, glm::length(move));
}

glm::vec3 CharacterBehaviour::MoveTowards(const glm::vec3& goal, float speed, engine::NavMeshAgent* agent,
                                          engine::NavMeshPath& path) {
    const glm::vec3 position = transform().position();
    if (!agent || !agent->isOnNavMesh())
        return NormalizedOrZero(goal - position) * speed;
    // The agent is first put where the object is, so the path starts there. Corner 0 is that
    // start, so the move aims at corner 1: corners (0,0,0), (3,0,0), (3,0,4) at speed 0.2 give
    // (0.2,0,0).
    if (agent->Warp(position) && agent->CalculatePath(goal, path) && path.corners().size() >= 2)
        return NormalizedOrZero(path.corners()[1] - position) * speed;
    return glm::vec3(0.0f);
}

void Patrol::Reflect(engine::TypeBuilder<Patrol>& t) {
    t.Field("patrolRoute", &Patrol::patrolRoute)
        .Field("reachCheckPointThreshold", &Patrol::reachCheckPointThreshold)
        .Field("navigationAgent", &Patrol::navigationAgent)
        .Field("PatrolSpeed", &Patrol::PatrolSpeed);
}

void Patrol::OnCreate() {
    // Being at its own target counts as arrival, so the first update looks for a route point at
    // once.
    TargetPosition = transform().position();
}

void Patrol::UpdateTarget() {
    const glm::vec3 position = transform().position();
    reachTarget = glm::distance(position, TargetPosition) <= reachCheckPointThreshold;
    if (!reachTarget)
        return;
    routePoints.clear();
    if (const PolyPath* route = patrolRoute.Get())
        route->GetWorldPosition(routePoints);
    if (routePoints.empty())
        return;
    size_t candidate = 0;
    for (size_t i = 1; i < routePoints.size(); ++i)
        if (glm::distance(position, routePoints[i]) < glm::distance(position, routePoints[candidate]))
            candidate = i;
    // Starts from the nearest point and steps past those already reached, wrapping at the end.
    // With points at 0, 5 and 10 on a line, threshold 1 and position 5, the target becomes 10. The
    // limit on tries ends the loop when all points are within reach.
    for (size_t tries = 0; tries < routePoints.size() &&
                           glm::distance(position, routePoints[candidate]) <= reachCheckPointThreshold;
         ++tries)
        candidate = (candidate + 1) % routePoints.size();
    TargetPosition = routePoints[candidate];
}

void Patrol::UpdateBehaviour() {
    UpdateTarget();
    Move(MoveTowards(TargetPosition, PatrolSpeed, navigationAgent.Get(), navigationPath));
}

void Chasing::Reflect(engine::TypeBuilder<Chasing>& t) {
    t.Field("visionTrigger", &Chasing::visionTrigger)
        .Field("enemyTag", &Chasing::enemyTag)
        .Field("navigationAgent", &Chasing::navigationAgent)
        .Field("ChasingSpeed", &Chasing::ChasingSpeed);
}

void Chasing::OnBehaviourEnable() {
    // Cleared first, so with nobody in sight the character stands still. An object that enters
    // later is not picked up until the behaviour is enabled again.
    target = nullptr;
    if (ITriggerVolume* vision = AsTriggerVolume(visionTrigger))
        if (engine::GameObject* seen = vision->FirstEnteredWithTag(enemyTag))
            target = &seen->transform();
}

void Chasing::UpdateBehaviour() {
    // A target that died since it was seen is no target.
    const engine::Transform* chased = target.Get();
    Move(chased ? MoveTowards(chased->position(), ChasingSpeed, navigationAgent.Get(), navigationPath)
                : glm::vec3(0.0f));
}

} // namespace Tessmark::StateMachineBehaviour
