#pragma once
// What the navigation and customer benchmarks set up alike: the game's content loaded quietly into
// a current asset database and scene, and the baseline crowd, DetourCrowd alone on the mesh the
// same scene's sources build (the engine's avoidance settings, agents with the walkers' radius and
// height, each step reading every agent's position back, as the engine's stage writes poses).

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/navigation/detail/NavigationWorld.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

#ifndef PLUMBROOK_CONTENT_DIR
#define PLUMBROOK_CONTENT_DIR "content"
#endif

namespace bench {

// The content directory loaded with its logging captured; the database and the scene are current.
struct QuietContent {
    QuietContent() {
        assets.MakeCurrent();
        assets.LoadDirectory(PLUMBROOK_CONTENT_DIR, true);
        scene.MakeCurrent();
    }
    std::unique_ptr<engine::LogCapture> quiet = std::make_unique<engine::LogCapture>();
    engine::AssetDatabase assets;
    engine::Scene scene;
};

class BareCrowd {
public:
    BareCrowd(const engine::Scene& scene, const engine::NavMeshBuildSettings& settings, int capacity) {
        std::string error;
        m_mesh = engine::detail::BuildNavMesh(engine::detail::CollectSources(scene), settings, error);
        m_ready = m_mesh && !dtStatusFailed(m_query->init(m_mesh.get(), 2048)) &&
                  m_crowd->init(capacity, settings.agentRadius, m_mesh.get());
        if (m_ready)
            engine::detail::ConfigureAvoidance(*m_crowd);
    }
    bool ready() const { return m_ready; }

    void Add(const glm::vec3& at, float maxAcceleration, float maxSpeed) {
        dtCrowdAgentParams params{};
        params.radius = 0.3f;
        params.height = 1.8f;
        params.maxAcceleration = maxAcceleration;
        params.maxSpeed = maxSpeed;
        params.collisionQueryRange = params.radius * 12.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        params.separationWeight = 2.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        m_crowd->addAgent(&at.x, &params);
        m_positions.emplace_back(at);
    }
    void MoveTo(int agent, const glm::vec3& goal) {
        const float extents[3] = {1.2f, 1.8f, 1.2f};
        dtPolyRef ref = 0;
        float nearest[3];
        m_query->findNearestPoly(&goal.x, extents, &m_filter, &ref, nearest);
        m_crowd->requestMoveTarget(agent, ref, nearest);
    }
    void Step(float dt) {
        m_crowd->update(dt, nullptr);
        for (size_t i = 0; i < m_positions.size(); ++i) {
            const float* p = m_crowd->getAgent(static_cast<int>(i))->npos;
            m_positions[i] = {p[0], p[1], p[2]};
        }
        benchmark::DoNotOptimize(m_positions.data());
    }
    const std::vector<glm::vec3>& positions() const { return m_positions; }

private:
    engine::detail::NavMeshPtr m_mesh;
    std::unique_ptr<dtNavMeshQuery, engine::detail::DetourDeleter> m_query{dtAllocNavMeshQuery()};
    std::unique_ptr<dtCrowd, engine::detail::DetourDeleter> m_crowd{dtAllocCrowd()};
    const dtQueryFilter m_filter;
    std::vector<glm::vec3> m_positions;
    bool m_ready = false;
};

} // namespace bench
