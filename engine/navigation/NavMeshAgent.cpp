/*
 * Ties a component's settings and destination to one agent slot in the crowd that the
 * NavigationMesh owns. Enabling claims a slot and disabling gives it back; the destination lives
 * in the component, so it outlasts the slot and is requested again after each new placement.
 * Placement has to come before a request, since a request without a valid slot only leaves the
 * path status Invalid. The status is first estimated when the target is requested and later
 * refreshed from the crowd's own route.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/navigation/detail/NavigationWorld.h"

#include <cmath>

namespace engine {

// Builds the full parameter set from the component's current fields, for placing an agent as well
// as for updating one. The default radius of 0.3 gives a path optimisation range of 9 and a
// neighbour query range of 3.6.
dtCrowdAgentParams detail::CrowdParameters(const NavMeshAgent& agent) {
    dtCrowdAgentParams params{};
    params.radius = std::fmax(agent.m_Radius, 0.0f);
    params.height = std::fmax(agent.m_Height, 0.01f);
    params.maxAcceleration = std::fmax(agent.m_Acceleration, 0.0f);
    params.maxSpeed = std::fmax(agent.m_Speed, 0.0f);
    params.pathOptimizationRange = std::fmax(params.radius * 30.0f, 0.1f);
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.collisionQueryRange = params.radius * 12.0f;
    // Near its destination an agent sees no neighbour: it neither steers round them, nor is kept
    // apart from them, nor is pushed out of their way, so it comes to rest on the spot. The others
    // still make way for it.
    if (agent.isNearDestination()) {
        params.updateFlags &= ~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION);
        // Clearing the flags is not enough: the crowd also pushes overlapping agents apart, using
        // the neighbours found within this range.
        params.collisionQueryRange = 0.01f;
    }
    // Set 0 is the one ConfigureAvoidance tunes.
    params.obstacleAvoidanceType = 0;
    return params;
}

// Only authored settings are registered; slot, destination and status are run-time state.
void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::m_Speed)
        .Field("acceleration", &NavMeshAgent::m_Acceleration)
        .Field("angularSpeed", &NavMeshAgent::m_AngularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::m_StoppingDistance)
        .Field("radius", &NavMeshAgent::m_Radius)
        .Field("height", &NavMeshAgent::m_Height)
        .Field("updateRotation", &NavMeshAgent::m_UpdateRotation)
        .Field("updatePosition", &NavMeshAgent::m_UpdatePosition);
}

// Looks the mesh up on first need and again whenever the reference is empty. The error is logged
// once per component, however often the lookup fails.
NavigationMesh* NavMeshAgent::Mesh() {
    if (!m_Mesh)
        m_Mesh = NavigationMesh::Find(scene());
    if (!m_Mesh && !m_ReportedNoMesh) {
        m_ReportedNoMesh = true;
        Log::Error("NavMeshAgent on '" + gameObject().name() +
                   "': the scene has no NavigationMesh; the agent stays off the mesh");
    }
    return m_Mesh.Get();
}

// A destination that was set while disabled, or kept through a disable, is taken up here.
void NavMeshAgent::OnEnable() {
    Place(transform().position());
    if (m_HasDestination && !m_IsStopped)
        RequestTarget();
}

void NavMeshAgent::OnDisable() {
    Unplace();
}

// Overwrites m_Slot without releasing it, so an agent that holds a slot must go through Unplace
// first. The slot becomes -1 when the mesh cannot be built or the crowd is full.
void NavMeshAgent::Place(const glm::vec3& position) {
    if (NavigationMesh* mesh = Mesh())
        m_Slot = mesh->AddAgent(*this, position);
}

// Reads the cached reference instead of calling Mesh(), so giving up a slot never starts a search
// or logs an error. The slot is forgotten even if the mesh is gone.
void NavMeshAgent::Unplace() {
    if (m_Slot >= 0)
        if (NavigationMesh* mesh = m_Mesh.Get())
            mesh->RemoveAgent(m_Slot);
    m_Slot = -1;
}

// Holding a slot is not enough: the crowd accepts an agent with no polygon near it and marks its
// state invalid. The other methods use this as their guard before touching the crowd.
bool NavMeshAgent::isOnNavMesh() const {
    NavigationMesh* mesh = m_Mesh.Get();
    return m_Slot >= 0 && mesh && mesh->isBuilt() &&
           mesh->m_world->crowd->getAgent(m_Slot)->state != DT_CROWDAGENT_STATE_INVALID;
}

glm::vec3 NavMeshAgent::nextPosition() const {
    if (!isOnNavMesh())
        return transform().position();
    return m_Mesh->OnFloor(m_Mesh->m_world->crowd->getAgent(m_Slot)->npos);
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!isOnNavMesh())
        return glm::vec3(0.0f);
    const float* v = m_Mesh->m_world->crowd->getAgent(m_Slot)->vel;
    return {v[0], v[1], v[2]};
}

// Does nothing off the mesh, where no change is lost: the next placement reads the fields afresh.
void NavMeshAgent::PushParameters() {
    if (isOnNavMesh()) {
        const dtCrowdAgentParams params = detail::CrowdParameters(*this);
        m_Mesh->m_world->crowd->updateAgentParameters(m_Slot, &params);
    }
}

void NavMeshAgent::SetSpeed(float speed) {
    m_Speed = speed;
    PushParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    m_Acceleration = acceleration;
    PushParameters();
}

// A new destination also ends a Stop. It is stored even when the result is false, so enabling,
// Resume, Warp or a rebuild tries it again.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    m_Destination = target;
    m_HasDestination = true;
    m_IsStopped = false;
    RequestTarget();
    return m_PathStatus != NavMeshPathStatus::Invalid;
}

// Sets the status to Invalid first, so each early return below leaves it that way.
void NavMeshAgent::RequestTarget() {
    m_PathStatus = NavMeshPathStatus::Invalid;
    if (!isOnNavMesh())
        return;
    detail::NavigationWorld& w = *m_Mesh->m_world;
    const glm::vec3 extents = m_Mesh->searchExtents();
    dtPolyRef ref = 0;
    float snapped[3];
    // Detour reports success with a zero reference when the search box holds no polygon, so both
    // are tested.
    if (dtStatusFailed(w.query->findNearestPoly(&m_Destination.x, &extents.x, &w.filter, &ref, snapped)) ||
        !ref) {
        // Without this the agent would keep walking to its previous target while the status says
        // Invalid.
        w.crowd->resetMoveTarget(m_Slot);
        return;
    }
    if (!w.crowd->requestMoveTarget(m_Slot, ref, snapped))
        return;
    m_TargetOnMesh = NavigationMesh::IsOnTarget(snapped, m_Destination);
    // The crowd plans over the next frames; until its route is in place, a route planned now on
    // the same mesh tells whether the target can be reached.
    const dtCrowdAgent* agent = w.crowd->getAgent(m_Slot);
    int polygonCount = 0;
    bool reaches = false;
    // The return value is not needed: a failed plan leaves reaches false, which gives Partial.
    detail::PlanPolygons(w, agent->corridor.getFirstPoly(), agent->npos, ref, snapped, polygonCount, reaches);
    m_PathStatus = m_TargetOnMesh && reaches ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
}

// Called after each crowd update. While the crowd is still planning, or has no target, neither
// branch applies and the earlier status stands. An Invalid status stays until the next
// RequestTarget.
void NavMeshAgent::NoteRoute(const dtCrowdAgent& crowdAgent) {
    if (!m_HasDestination || m_PathStatus == NavMeshPathStatus::Invalid)
        return;
    if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_FAILED)
        m_PathStatus = NavMeshPathStatus::Invalid;
    else if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID)
        // A route cut off short of the target ends on another polygon than the target's.
        m_PathStatus = m_TargetOnMesh && crowdAgent.corridor.getLastPoly() == crowdAgent.targetRef
                           ? NavMeshPathStatus::Complete
                           : NavMeshPathStatus::Partial;
}

// Drops only the crowd's target; destination and path status stay.
void NavMeshAgent::Stop() {
    m_IsStopped = true;
    if (isOnNavMesh())
        m_Mesh->m_world->crowd->resetMoveTarget(m_Slot);
}

// Plans afresh from where the agent now stands, because Stop discarded the crowd's route.
void NavMeshAgent::Resume() {
    m_IsStopped = false;
    if (m_HasDestination)
        RequestTarget();
}

void NavMeshAgent::ResetPath() {
    m_HasDestination = false;
    m_PathStatus = NavMeshPathStatus::Invalid;
    if (isOnNavMesh())
        m_Mesh->m_world->crowd->resetMoveTarget(m_Slot);
}

// Searches around position with the same horizontal reach as a target request. On a disabled
// component only the object moves, and the slot is claimed on enabling.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    NavigationMesh* mesh = Mesh();
    glm::vec3 onMesh;
    if (!mesh || !mesh->SamplePosition(position, mesh->searchExtents().x, onMesh))
        return false;
    // DetourCrowd owns its agents' positions: a warp is a removal and a new placement.
    if (m_UpdatePosition)
        transform().SetPosition(mesh->OnFloor(&onMesh.x));
    if (isActiveAndEnabled()) {
        Unplace();
        Place(onMesh);
        // The new slot starts without a target, so the destination has to be requested again.
        if (m_HasDestination && !m_IsStopped)
            RequestTarget();
    }
    return true;
}

bool NavMeshAgent::CalculatePath(const glm::vec3& target, NavMeshPath& path) {
    NavigationMesh* mesh = Mesh();
    if (!mesh || !isOnNavMesh()) {
        // Clears the path so that a caller reusing it does not read the previous route.
        path.ClearCorners();
        return false;
    }
    return mesh->CalculatePath(nextPosition(), target, path);
}

// Adds up the legs through the crowd's upcoming corners. With corners 3 m and then 4 m further on,
// the result is 7 m if the second is the end; if the target lies another 5 m beyond it, 12 m. A
// stopped agent has no crowd target and gets 0.
float NavMeshAgent::remainingDistance() const {
    if (!m_HasDestination || !isOnNavMesh())
        return 0.0f;
    const dtCrowdAgent* agent = m_Mesh->m_world->crowd->getAgent(m_Slot);
    const glm::vec3 position(agent->npos[0], agent->npos[1], agent->npos[2]);
    if (agent->targetState == DT_CROWDAGENT_TARGET_NONE || agent->ncorners == 0) {
        const glm::vec3 goal = agent->targetState == DT_CROWDAGENT_TARGET_NONE
                                   ? position
                                   : glm::vec3(agent->targetPos[0], agent->targetPos[1], agent->targetPos[2]);
        return glm::distance(position, goal);
    }
    float distance = 0.0f;
    glm::vec3 from = position;
    for (int i = 0; i < agent->ncorners; ++i) {
        const glm::vec3 corner(agent->cornerVerts[i * 3], agent->cornerVerts[i * 3 + 1],
                               agent->cornerVerts[i * 3 + 2]);
        distance += glm::distance(from, corner);
        from = corner;
    }
    // The crowd keeps only the next few corners. Without the end flag the rest is taken as a
    // straight line, so the result can be shorter than the real route.
    if (!(agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END))
        distance +=
            glm::distance(from, glm::vec3(agent->targetPos[0], agent->targetPos[1], agent->targetPos[2]));
    return distance;
}

} // namespace engine
