#pragma once
// The scene's navigation service: a Recast-built navigation mesh, route planning on it, and the
// DetourCrowd that moves every enabled NavMeshAgent. One per scene, placed in the level's content
// with its build settings; agents and planners find it on their own.
//
// Building: from every NavMeshSurface and NavMeshObstacle of the scene (see NavMeshSources.h), when
// the scene's content has loaded (before anything starts), or at the first need when the mesh is
// made in code (an agent placed, a route asked for, the first navigation stage), and again
// whenever Build() is called. A rebuild puts every agent back on the new mesh at its
// object's position and keeps its destination. Problems (no walkable surface, a failed build
// step) are one log line naming this object; the scene goes on with agents off the mesh.
//
// Each frame, at the navigation stage: the crowd steps with the frame's game delta (a frame of
// zero delta, as when paused, moves nothing), then every agent writes its position (and, if it
// turns its object, its rotation) to its object. No heap allocation happens in steady play.
// Positions handed out (objects, nextPosition) stand on the authored floor of the surfaces, not on
// the mesh, which Recast's voxels put a little off it.

#include "engine/core/Component.h"
#include "engine/core/FrameSystem.h"
#include "engine/navigation/NavMeshPath.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

template <class T> class TypeBuilder;
class NavMeshAgent;

namespace detail {
struct NavigationWorld;
}

struct NavMeshBuildSettings {
    float agentRadius = 0.3f;    // metres kept clear of walls and obstacles
    float agentHeight = 1.8f;    // metres of head room an agent needs
    float agentMaxClimb = 0.3f;  // highest step walked up, metres
    float agentMaxSlope = 45.0f; // steepest walkable slope, degrees
    float cellSize = 0.1f;       // horizontal voxel size; smaller is finer and slower to build
    float cellHeight = 0.01f;    // vertical voxel size; also how far the surface height may be off
    int maxAgents = 256;         // agents the crowd holds at once

    static void Reflect(TypeBuilder<NavMeshBuildSettings>& t);
};

class NavigationMesh final : public Component, public FrameSystem {
public:
    NavigationMesh();
    ~NavigationMesh() override;

    NavMeshBuildSettings m_Settings;

    // The service of the scene, or null (an agent logs that once).
    static NavigationMesh* Find(const Scene& scene);

    // Builds (or rebuilds) the mesh from the scene's sources now; false when no mesh came of it.
    bool Build();
    bool isBuilt() const;
    // Wall-clock milliseconds of the last build, and the polygons it made.
    double lastBuildMilliseconds() const { return m_lastBuildMilliseconds; }
    int polygonCount() const;

    // Plans a route into path. False, with the status Invalid, when the start or the target has no
    // mesh near it; a target off the mesh but near it gives a Partial route to the nearest point.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path);
    // The mesh point nearest to position within maxDistance (horizontally; vertically an agent's
    // height), if any.
    bool SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& onMesh);

    void OnCreate() override;
    void OnDestroy() override;
    void RunStage(FrameStage stage, Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;

    static void Reflect(TypeBuilder<NavigationMesh>& t);

private:
    friend class NavMeshAgent;

    bool EnsureBuilt();
    // How far from the mesh a point may lie and still count as near it: routes' ends are snapped
    // within this.
    glm::vec3 searchExtents() const;
    // A snapped point this close (horizontally) to the requested one is the requested one.
    static constexpr float kOnTargetTolerance = 0.01f;
    static bool IsOnTarget(const float* snapped, const glm::vec3& target);
    // Agent bookkeeping for NavMeshAgent: places the agent on the mesh near position; returns the
    // crowd slot, or -1 when the crowd is full or the mesh missing.
    int AddAgent(NavMeshAgent& agent, const glm::vec3& position);
    void RemoveAgent(int slot);
    void MoveAgents();
    void HoldCourseNearDestinations();
    // A crowd position on the authored floor rather than on the mesh.
    glm::vec3 OnFloor(const float* meshPosition) const;

    std::unique_ptr<detail::NavigationWorld> m_world;
    double m_lastBuildMilliseconds = 0.0;
    bool m_buildAttempted = false;
    bool m_registered = false;
};

} // namespace engine
