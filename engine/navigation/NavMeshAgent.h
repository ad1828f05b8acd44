#pragma once
// A character that walks on the scene's navigation mesh. While enabled and active it is one agent
// of the scene's crowd: it steers to its destination around walls and the other agents, and the
// crowd moves its object's transform every frame (position always, rotation if updateRotation).
// Disabling it leaves the object where it stands; enabling it places it on the mesh at the
// object's position (isOnNavMesh() is false when there is no mesh near). Warp moves it at once.
//
// Destinations off the mesh never fail hard: SetDestination returns false and pathStatus() is
// Invalid when no mesh is near the target, and Partial when it walks to the nearest reachable point
// (the target beside the mesh, or on floor its route cannot reach).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshPath.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

struct dtCrowdAgent;

namespace engine {

template <class T> class TypeBuilder;
class NavigationMesh;

class NavMeshAgent final : public Component {
public:
    // Authored; changes through the setters reach a walking agent at once.
    float m_Speed = 3.5f;          // metres per second at full speed
    float m_Acceleration = 8.0f;   // metres per second squared
    float m_AngularSpeed = 720.0f; // degrees per second the object turns towards its heading
    float m_StoppingDistance = 0.0f;
    float m_Radius = 0.3f;
    float m_Height = 1.8f;
    bool m_UpdateRotation = true;
    // False: the crowd never moves the object (the agent serves as a route planner that Warp keeps
    // where the object is; see GoToTargetPosition).
    bool m_UpdatePosition = true;

    float speed() const { return m_Speed; }
    void SetSpeed(float speed);
    float acceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float angularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
    float stoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    bool updateRotation() const { return m_UpdateRotation; }
    void SetUpdateRotation(bool update) { m_UpdateRotation = update; }
    bool updatePosition() const { return m_UpdatePosition; }
    void SetUpdatePosition(bool update) { m_UpdatePosition = update; }

    // Within this (horizontally) of its destination an agent no longer gives way to its neighbours
    // (they still give way to it), so crowding never holds it off its spot.
    static constexpr float kHoldCourseDistance = 1.0f;

    bool isNearDestination() const { return m_NearDestination; }

    bool isOnNavMesh() const;
    // Where the agent stands, on the authored floor (its object's position when it is off the mesh).
    glm::vec3 nextPosition() const;
    glm::vec3 velocity() const;

    // Walks to target (snapped to the nearest mesh point). False when the agent is off the mesh or
    // no mesh is near the target; pathStatus() then tells which.
    bool SetDestination(const glm::vec3& target);
    const glm::vec3& destination() const { return m_Destination; }
    bool hasDestination() const { return m_HasDestination; }
    // Stop keeps the destination, Resume walks on to it.
    void Stop();
    void Resume();
    bool isStopped() const { return m_IsStopped; }
    // Drops the destination; the agent slows to a halt.
    void ResetPath();
    // Puts the agent (and, if it moves its object, the object) at the mesh point nearest position;
    // false when none is near.
    bool Warp(const glm::vec3& position);

    // Plans a route from where the agent stands to target; see NavigationMesh::CalculatePath.
    bool CalculatePath(const glm::vec3& target, NavMeshPath& path);
    // The status of the route the crowd follows, kept current as the crowd plans it again (from
    // SetDestination until the crowd has planned, that of a route planned at once on the same mesh).
    NavMeshPathStatus pathStatus() const { return m_PathStatus; }
    // Distance along the route still to walk (0 with no destination). Measured through the next
    // corners of the crowd's corridor and then straight on to the destination.
    float remainingDistance() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationMesh;

    NavigationMesh* Mesh();
    void Place(const glm::vec3& position);
    void Unplace();
    void RequestTarget();
    void PushParameters();
    // Takes the status from the crowd's route once it has one.
    void NoteRoute(const dtCrowdAgent& crowdAgent);

    Ref<NavigationMesh> m_Mesh;
    glm::vec3 m_Destination{0.0f};
    NavMeshPathStatus m_PathStatus = NavMeshPathStatus::Invalid;
    // The requested target lies on the mesh (rather than beside it).
    bool m_TargetOnMesh = false;
    int m_Slot = -1;
    bool m_HasDestination = false;
    bool m_IsStopped = false;
    bool m_NearDestination = false;
    bool m_ReportedNoMesh = false;
};

} // namespace engine
