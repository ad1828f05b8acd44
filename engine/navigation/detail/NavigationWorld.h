#pragma once
// The Detour objects behind one NavigationMesh, shared by it and its agents. Internal.

#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/detail/NavMeshBuild.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;

namespace detail {

struct DetourDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

struct NavigationWorld {
    static constexpr int kMaxPathPolygons = 256;
    static constexpr int kQueryNodes = 2048;

    NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query{dtAllocNavMeshQuery()};
    std::unique_ptr<dtCrowd, DetourDeleter> crowd{dtAllocCrowd()};
    dtQueryFilter filter;
    dtPolyRef polygons[kMaxPathPolygons];
    float straight[NavMeshPath::kMaxCorners * 3];
    std::vector<NavMeshAgent*> agents; // by crowd slot; null where free
    std::vector<glm::vec3> floor;      // see FloorTriangles
    int polygonCount = 0;
};

// The steering quality every crowd of the engine uses (obstacle avoidance configuration 0).
void ConfigureAvoidance(dtCrowd& crowd);

// Plans the polygons from start to end into w.polygons; false when there is no route at all.
// `reaches`: the route ends on the end's polygon rather than short of it.
bool PlanPolygons(NavigationWorld& w, dtPolyRef startRef, const float* start, dtPolyRef endRef,
                  const float* end, int& polygonCount, bool& reaches);

// The crowd's view of an agent's authored movement.
dtCrowdAgentParams CrowdParameters(const NavMeshAgent& agent);

} // namespace detail
} // namespace engine
