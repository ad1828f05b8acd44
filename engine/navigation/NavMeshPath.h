#pragma once
// A route planned on the navigation mesh: its corners from the start to the end (both included)
// and whether it reaches the target. Reusable: planning into an existing path keeps its storage,
// so steering code that plans every frame does not allocate.

#include <glm/glm.hpp>
#include <vector>

namespace engine {

enum class NavMeshPathStatus {
    Complete, // the route ends at the target
    Partial,  // the route ends at the reachable point nearest the target (target off the mesh or cut off)
    Invalid,  // no route: the start or the target is not near the mesh, or nothing was planned yet
};

class NavMeshPath {
public:
    static constexpr int kMaxCorners = 64;

    NavMeshPath() { m_corners.reserve(kMaxCorners); }

    const std::vector<glm::vec3>& corners() const { return m_corners; }
    NavMeshPathStatus status() const { return m_status; }
    void ClearCorners() {
        m_corners.clear();
        m_status = NavMeshPathStatus::Invalid;
    }

private:
    friend class NavigationMesh;
    std::vector<glm::vec3> m_corners;
    NavMeshPathStatus m_status = NavMeshPathStatus::Invalid;
};

} // namespace engine
