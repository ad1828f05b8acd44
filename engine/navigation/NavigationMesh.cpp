/*
 * Builds the Detour mesh, query and crowd from the scene's sources, answers path queries on them
 * and moves the agents each frame. All of it sits in one NavigationWorld, which a build replaces
 * as a whole. A slot number links both sides: the world's agent list and the crowd use the same
 * index, and the component stores it. Queries and placements build the mesh on first use, so
 * callers need not wait for the scene-loaded call. Each frame first adjusts agents close to their
 * goal, then steps the crowd, then copies the results to the objects.
 */
#include "engine/navigation/NavigationMesh.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/detail/NavigationWorld.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Ignores height: points 3 apart in x and 4 in z are 5 apart, whatever their y.
float HorizontalDistance(const float* a, const glm::vec3& b) {
    return std::hypot(a[0] - b.x, a[2] - b.z);
}

} // namespace

// Tunes parameter set 0, the one CrowdParameters selects. It starts from the crowd's current
// values to keep the fields not set here, so it must run after the crowd's init has filled them.
void detail::ConfigureAvoidance(dtCrowd& crowd) {
    // Medium quality: a few adaptive rings sample enough velocities for corridors of customers.
    dtObstacleAvoidanceParams avoidance = *crowd.getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    // Seven directions on two rings plus the centre make 15 candidate velocities per pass, so
    // three passes try at most 45.
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd.setObstacleAvoidanceParams(0, &avoidance);
}

// Half-sizes of the box searched for the nearest polygon. An agent radius of 0.3 gives 1.2 across,
// while 0.2 gives 0.8 and is raised to 1.
glm::vec3 NavigationMesh::searchExtents() const {
    const float across = std::fmax(1.0f, m_Settings.agentRadius * 4.0f);
    return {across, std::fmax(m_Settings.agentHeight, 0.5f), across};
}

bool NavigationMesh::IsOnTarget(const float* snapped, const glm::vec3& target) {
    return HorizontalDistance(snapped, target) <= kOnTargetTolerance;
}

void NavMeshBuildSettings::Reflect(TypeBuilder<NavMeshBuildSettings>& t) {
    t.Field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .Field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .Field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope)
        .Field("cellSize", &NavMeshBuildSettings::cellSize)
        .Field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .Field("maxAgents", &NavMeshBuildSettings::maxAgents);
}

void NavigationMesh::Reflect(TypeBuilder<NavigationMesh>& t) {
    t.Field("m_Settings", &NavigationMesh::m_Settings).template Method<&NavigationMesh::Build>("Build");
}

NavigationMesh::NavigationMesh() = default;

NavigationMesh::~NavigationMesh() = default;

// The scene search covers the time before OnCreate has registered the mesh as a system.
NavigationMesh* NavigationMesh::Find(const Scene& scene) {
    if (NavigationMesh* registered = scene.FindSystem<NavigationMesh>())
        return registered;
    return scene.FindObjectOfType<NavigationMesh>(true);
}

// An agent enabled earlier may already have caused the build. Unlike EnsureBuilt, this tries again
// after a failed attempt.
void NavigationMesh::OnSceneLoaded(Scene&) {
    if (!isBuilt())
        Build();
}

void NavigationMesh::OnCreate() {
    scene().AddSystem(FrameStage::Navigation, *this);
    m_registered = true;
}

// Agents may outlive the mesh, so their slots are reset while the list still exists; a slot kept
// past this point would index a crowd that is gone.
void NavigationMesh::OnDestroy() {
    if (m_registered)
        scene().RemoveSystem(*this);
    m_registered = false;
    if (m_world)
        for (NavMeshAgent* agent : m_world->agents)
            if (agent)
                agent->m_Slot = -1;
    m_world.reset();
}

// A failed build leaves a world without a mesh, so both are tested.
bool NavigationMesh::isBuilt() const {
    return m_world && m_world->mesh;
}

int NavigationMesh::polygonCount() const {
    return isBuilt() ? m_world->polygonCount : 0;
}

// Makes at most one attempt of its own, so a scene that cannot be built does not repeat the work
// and the error every frame. Calling Build directly still tries again.
bool NavigationMesh::EnsureBuilt() {
    if (!m_buildAttempted)
        Build();
    return isBuilt();
}

// Builds a new world beside the old one, swaps it in, then moves the agents over. The old world is
// replaced even on failure, in which case its agents are left without a slot.
bool NavigationMesh::Build() {
    // Set before any agent is placed: placing calls EnsureBuilt, which would otherwise start Build
    // again from within itself.
    m_buildAttempted = true;
    const auto started = std::chrono::steady_clock::now();
    const std::string label = "NavigationMesh '" + gameObject().name() + "': ";

    // Slots belong to the old crowd, so they are voided here and the agents remembered, since the
    // old list goes away with its world.
    std::vector<NavMeshAgent*> placed;
    if (m_world)
        for (NavMeshAgent* agent : m_world->agents)
            if (agent) {
                placed.push_back(agent);
                agent->m_Slot = -1;
            }

    auto world = std::make_unique<detail::NavigationWorld>();
    std::string error;
    const detail::NavMeshGeometry geometry = detail::CollectSources(scene());
    world->mesh = detail::BuildNavMesh(geometry, m_Settings, error);
    world->floor = detail::FloorTriangles(geometry);
    if (world->mesh) {
        // At least one agent, even if the setting is zero or negative.
        const int maxAgents = std::max(1, m_Settings.maxAgents);
        if (!world->query || !world->crowd ||
            dtStatusFailed(world->query->init(world->mesh.get(), detail::NavigationWorld::kQueryNodes)) ||
            !world->crowd->init(maxAgents, std::fmax(m_Settings.agentRadius, 0.1f), world->mesh.get())) {
            error = "Detour could not set up its query and crowd";
            // Dropping the mesh makes isBuilt() false, so this failure is reported by the same
            // branch as a failed mesh build.
            world->mesh.reset();
        } else {
            detail::ConfigureAvoidance(*world->crowd);
            // Sized like the crowd's pool, so each slot the crowd hands out is a valid index.
            world->agents.assign(size_t(maxAgents), nullptr);
            // The cast selects Detour's public const getTile; the non-const overload is private.
            const dtMeshTile* tile = static_cast<const dtNavMesh*>(world->mesh.get())->getTile(0);
            world->polygonCount = tile && tile->header ? tile->header->polyCount : 0;
        }
    }
    m_world = std::move(world);
    m_lastBuildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!isBuilt()) {
        Log::Error(label + error + "; agents stay off the mesh");
        return false;
    }
    Log::Info(label + "built " + std::to_string(m_world->polygonCount) + " polygons from " +
              std::to_string(geometry.surfaces) + " surfaces and " + std::to_string(geometry.obstacles) +
              " obstacles in " + std::to_string(m_lastBuildMilliseconds) + " ms");
    // Agents start again from their objects' positions, and the new crowd knows none of their
    // targets, so those still walking ask again.
    for (NavMeshAgent* agent : placed) {
        agent->Place(agent->transform().position());
        if (agent->m_HasDestination && !agent->m_IsStopped)
            agent->RequestTarget();
    }
    return true;
}

// Finds the mesh point nearest position within maxDistance horizontally; the vertical reach is at
// least the agent height. onMesh is written only on success.
bool NavigationMesh::SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& onMesh) {
    if (!EnsureBuilt())
        return false;
    const float extents[3] = {maxDistance, std::fmax(m_Settings.agentHeight, maxDistance), maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(
            m_world->query->findNearestPoly(&position.x, extents, &m_world->filter, &ref, nearest)) ||
        !ref)
        return false;
    // The search area is a box, whose corners reach beyond maxDistance. With a limit of 1, a point
    // 0.9 away in both x and z lies inside the box but is 1.27 away, and is turned down.
    if (HorizontalDistance(nearest, position) > maxDistance)
        return false;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

// Leaves the corridor in w.polygons, which the next plan overwrites, so a caller must use it
// before planning again. reaches is written only on success, so callers set it to false
// beforehand. True means that a corridor was found, even one that stops short.
bool detail::PlanPolygons(NavigationWorld& w, dtPolyRef startRef, const float* start, dtPolyRef endRef,
                          const float* end, int& polygonCount, bool& reaches) {
    polygonCount = 0;
    const dtStatus found = w.query->findPath(startRef, endRef, start, end, &w.filter, w.polygons,
                                             &polygonCount, NavigationWorld::kMaxPathPolygons);
    if (dtStatusFailed(found) || polygonCount == 0)
        return false;
    // A corridor cut off by the polygon buffer ends on another polygon than endRef; a search that
    // could not get there also carries the partial flag.
    reaches = w.polygons[polygonCount - 1] == endRef && !dtStatusDetail(found, DT_PARTIAL_RESULT);
    return true;
}

// Snaps both ends to the mesh, plans a polygon corridor and pulls it tight into corners. Each
// failure returns with the path already cleared and Invalid. A route that stops short still
// returns true, with status Partial.
bool NavigationMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) {
    path.ClearCorners();
    if (!EnsureBuilt())
        return false;
    detail::NavigationWorld& w = *m_world;
    const glm::vec3 extents = searchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(w.query->findNearestPoly(&from.x, &extents.x, &w.filter, &startRef, start)) ||
        !startRef)
        return false;
    if (dtStatusFailed(w.query->findNearestPoly(&to.x, &extents.x, &w.filter, &endRef, end)) || !endRef)
        return false;
    int polygonCount = 0;
    bool reaches = false;
    if (!detail::PlanPolygons(w, startRef, start, endRef, end, polygonCount, reaches))
        return false;
    bool complete = reaches && IsOnTarget(end, to);
    // When the corridor stops short, the end moves to the point of its last polygon closest to the
    // snapped target, so the corners finish inside the corridor.
    if (w.polygons[polygonCount - 1] != endRef)
        w.query->closestPointOnPoly(w.polygons[polygonCount - 1], end, end, nullptr);
    int cornerCount = 0;
    if (dtStatusFailed(w.query->findStraightPath(start, end, w.polygons, polygonCount, w.straight, nullptr,
                                                 nullptr, &cornerCount, NavMeshPath::kMaxCorners)) ||
        cornerCount == 0)
        return false;
    // At most kMaxCorners are added, which the path reserved when it was constructed.
    for (int i = 0; i < cornerCount; ++i)
        path.m_corners.emplace_back(w.straight[i * 3], w.straight[i * 3 + 1], w.straight[i * 3 + 2]);
    // A route longer than the corner buffer stops short of its end.
    complete = complete && IsOnTarget(&w.straight[(cornerCount - 1) * 3], to);
    path.m_status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return true;
}

// Returns the slot for the caller to store, or -1 when there is no mesh or the crowd is full. An
// agent with no polygon near still takes a slot, in the invalid state.
int NavigationMesh::AddAgent(NavMeshAgent& agent, const glm::vec3& position) {
    if (!EnsureBuilt())
        return -1;
    const dtCrowdAgentParams params = detail::CrowdParameters(agent);
    const int slot = m_world->crowd->addAgent(&position.x, &params);
    if (slot < 0)
        return -1;
    // A plain pointer, read every frame, so the agent has to be removed before it is destroyed.
    m_world->agents[size_t(slot)] = &agent;
    return slot;
}

// Ignores slots out of range and calls without a built mesh. The component's own m_Slot is left
// for the caller to reset.
void NavigationMesh::RemoveAgent(int slot) {
    if (!isBuilt() || slot < 0 || size_t(slot) >= m_world->agents.size())
        return;
    m_world->crowd->removeAgent(slot);
    m_world->agents[size_t(slot)] = nullptr;
}

void NavigationMesh::RunStage(FrameStage, Scene& scene) {
    if (!EnsureBuilt())
        return;
    // The negated test below also turns away a negative or NaN step.
    const float delta = scene.time().deltaTime;
    // DetourCrowd divides by the step; a paused frame moves nothing.
    if (!(delta > 0.0f))
        return;
    // Runs before the update so that changed parameters already count in this step; MoveAgents
    // follows because it reads the positions the step produced.
    HoldCourseNearDestinations();
    m_world->crowd->update(delta, nullptr);
    MoveAgents();
}

// Keeps x and z from the crowd and takes only the height from the authored floor triangles.
glm::vec3 NavigationMesh::OnFloor(const float* meshPosition) const {
    const glm::vec3 position(meshPosition[0], meshPosition[1], meshPosition[2]);
    return {position.x, detail::FloorHeightAt(m_world->floor, position, m_Settings.agentMaxClimb),
            position.z};
}

// Neighbours keep pushing an agent that stands among them, and agents bound for one spot jostle
// round it for ever; near its destination an agent no longer yields to them, so it comes to rest
// on the spot instead of beside it.
void NavigationMesh::HoldCourseNearDestinations() {
    detail::NavigationWorld& w = *m_world;
    const int count = static_cast<int>(w.agents.size());
    for (int slot = 0; slot < count; ++slot) {
        NavMeshAgent* agent = w.agents[size_t(slot)];
        if (!agent || !agent->IsAlive())
            continue;
        const dtCrowdAgent* crowdAgent = w.crowd->getAgent(slot);
        // Measured to the requested destination, not to its snapped point. A stopped agent, or one
        // without a destination, never counts as near, so it gives way to others again.
        const bool near =
            agent->m_HasDestination && !agent->m_IsStopped &&
            HorizontalDistance(crowdAgent->npos, agent->m_Destination) < NavMeshAgent::kHoldCourseDistance;
        // Parameters are pushed only when the state flips, not every frame.
        if (near == agent->m_NearDestination)
            continue;
        // Must be stored before the next line, because CrowdParameters reads it.
        agent->m_NearDestination = near;
        const dtCrowdAgentParams params = detail::CrowdParameters(*agent);
        w.crowd->updateAgentParameters(slot, &params);
    }
}

// Carries each valid agent's step over to its component: route status, then the stopping test,
// then position and rotation.
void NavigationMesh::MoveAgents() {
    detail::NavigationWorld& w = *m_world;
    const float delta = scene().time().deltaTime;
    const int count = static_cast<int>(w.agents.size());
    for (int slot = 0; slot < count; ++slot) {
        NavMeshAgent* agent = w.agents[size_t(slot)];
        if (!agent || !agent->IsAlive())
            continue;
        const dtCrowdAgent* crowdAgent = w.crowd->getAgent(slot);
        if (crowdAgent->state == DT_CROWDAGENT_STATE_INVALID)
            continue;
        // Comes before the stopping test, which may reset the target and with it the state that
        // NoteRoute reads.
        agent->NoteRoute(*crowdAgent);
        if (agent->m_HasDestination && !agent->m_IsStopped && agent->m_StoppingDistance > 0.0f &&
            crowdAgent->targetState != DT_CROWDAGENT_TARGET_NONE) {
            // Braking starts early enough to come to rest at the stopping distance.
            const float speedSquared = dtVlenSqr(crowdAgent->vel);
            // Braking distance is v²/(2a): at 3.5 m/s and 8 m/s² it is about 0.77 m, so a stopping
            // distance of 1 m lets go of the target at about 1.77 m. Zero acceleration would
            // divide by zero and counts as no braking distance.
            const float braking =
                agent->m_Acceleration > 0.0f ? speedSquared / (2.0f * agent->m_Acceleration) : 0.0f;
            if (agent->remainingDistance() <= agent->m_StoppingDistance + braking)
                w.crowd->resetMoveTarget(slot);
        }
        Transform& transform = agent->transform();
        if (agent->m_UpdatePosition)
            transform.SetPosition(OnFloor(crowdAgent->npos));
        const float vx = crowdAgent->vel[0], vz = crowdAgent->vel[2];
        // Below 0.01 m/s the direction of travel means little, so a resting agent keeps its
        // rotation.
        if (agent->m_UpdateRotation && vx * vx + vz * vz > 1e-4f) {
            // Yaw 0 faces +z, and moving along +x gives 90 degrees.
            const glm::quat heading = glm::angleAxis(std::atan2(vx, vz), glm::vec3(0.0f, 1.0f, 0.0f));
            const glm::quat current = transform.rotation();
            // A quaternion and its negative are the same rotation, so the absolute value picks the
            // shorter turn. The cap at 1 keeps rounding from pushing acos out of its domain. The
            // dot product gives half the angle: 0.7071 means 90 degrees.
            const float angle =
                glm::degrees(2.0f * std::acos(std::fmin(1.0f, std::fabs(glm::dot(current, heading)))));
            const float step = agent->m_AngularSpeed * delta;
            // At 720 degrees per second and a 1/60 s frame the step is 12 degrees, so a 90 degree
            // turn covers 12/90 of the way. Once the rest fits in one step the heading is set
            // exactly, which avoids overshooting and dividing by a zero angle.
            transform.SetRotation(
                angle <= step || angle <= 0.0f ? heading : glm::slerp(current, heading, step / angle));
        }
    }
}

} // namespace engine
