// Navigation on the default level's mesh: building it (as every start does), and one crowd update
// of 50 and 200 walking agents through our NavMeshAgents (the navigation stage: the crowd step
// plus writing every agent's pose to its object) against the same crowd driven directly through
// DetourCrowd (its step plus reading every agent's position back) in the same binary.

#include "GameTypes.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/navigation/detail/NavigationWorld.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Both crowds advance by this fixed step and not by measured time, so a slow machine simulates the
// same walk as a fast one.
constexpr float kFrameDelta = 1.0f / 60.0f;
// Agents walk between two rows in front of the rooms and turn back every this many frames.
constexpr int kFramesPerLeg = 240;

// The mesh pointer is borrowed from the scene. Members are destroyed in reverse order, so the
// scene goes before the assets, and the log capture goes last.
struct Level {
    Level() {
        quiet = std::make_unique<engine::LogCapture>();
        assets.MakeCurrent();
        assets.LoadDirectory(PLUMBROOK_CONTENT_DIR, true);
        scene.MakeCurrent();
        engine::SceneLoader loader(scene, assets);
        loader.SetQuiet(true);
        loader.LoadFile(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "scenes/level.json");
        mesh = engine::NavigationMesh::Find(scene);
        if (mesh)
            mesh->Build();
    }
    std::unique_ptr<engine::LogCapture> quiet;
    engine::AssetDatabase assets;
    engine::Scene scene;
    engine::NavigationMesh* mesh = nullptr;
};

// Spreads the walkers evenly over x from -10 up to, but not including, 10 and staggers them over
// four rows in z. With 50 agents, number 49 gets x = -10 + 20 * 49 / 50 = 9.6 and z = 3 + 0.4 * 1
// = 3.4.
glm::vec3 Start(int i, int count) {
    return {-10.0f + 20.0f * float(i) / float(count), 0.0f, 3.0f + 0.4f * float(i % 4)};
}
// Even legs lead to the mirrored agent's start, moved 6 units in z, so the paths cross in the
// middle. Odd legs lead back to the agent's own start. Of 50 agents, number 0 walks from (-10, 3)
// towards (9.6, 9.4) in x and z.
glm::vec3 Goal(int i, int count, int leg) {
    const glm::vec3 s = Start(count - 1 - i, count);
    return leg % 2 == 0 ? glm::vec3(s.x, 0.0f, s.z + 6.0f) : Start(i, count);
}

void BM_NavMeshBuild(benchmark::State& state) {
    Level level;
    if (!level.mesh || !level.mesh->isBuilt()) {
        state.SkipWithError("the level has no navigation mesh");
        return;
    }
    // Level's constructor has already built the mesh once, so this loop times rebuilds and leaves
    // out loading the scene.
    for (auto _ : state)
        benchmark::DoNotOptimize(level.mesh->Build());
    state.counters["polygons"] = level.mesh->polygonCount();
}

void BM_CrowdPlumbrook(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level level;
    // Level built its mesh with the settings from the scene file. The limit has to fit this run's
    // count, so the mesh is built again before any agent is added.
    level.mesh->m_Settings.maxAgents = count;
    level.mesh->Build();
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        engine::GameObject& walker = level.scene.CreateGameObject("Walker");
        walker.transform().SetPosition(Start(i, count));
        agents.push_back(&walker.AddComponent<engine::NavMeshAgent>());
        agents.back()->SetDestination(Goal(i, count, 0));
    }
    // Only the navigation stage is run here, not a whole scene step, so the frame time is set by
    // hand.
    level.scene.time().deltaTime = kFrameDelta;
    for (int warm = 0; warm < 10; ++warm)
        level.mesh->RunStage(engine::FrameStage::Navigation, level.scene);
    int frame = 0, leg = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        // The counter is raised before the test, so the new goals take effect in the 240th
        // measured frame. The warm-up frames are not counted, and BM_CrowdDetour turns on the same
        // frames.
        if (++frame % kFramesPerLeg == 0) {
            ++leg;
            for (int i = 0; i < count; ++i)
                agents[size_t(i)]->SetDestination(Goal(i, count, leg));
        }
        level.mesh->RunStage(engine::FrameStage::Navigation, level.scene);
    }
    allocations.Report(state);
    // Both crowd benchmarks sum x + z of the final positions the same way, so the counters show
    // how closely the two walks agree.
    float sum = 0;
    for (auto* a : agents)
        sum += a->transform().position().x + a->transform().position().z;
    state.counters["checksum"] = sum;
    bench::SetItemsPerIteration(state, count);
}

void BM_CrowdDetour(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level level;
    const engine::NavMeshBuildSettings& settings = level.mesh->m_Settings;
    std::string error;
    engine::detail::NavMeshPtr mesh =
        engine::detail::BuildNavMesh(engine::detail::CollectSources(level.scene), settings, error);
    // Query and crowd keep pointers into the mesh. They are declared after it and are therefore
    // freed before it.
    std::unique_ptr<dtNavMeshQuery, engine::detail::DetourDeleter> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, engine::detail::DetourDeleter> crowd(dtAllocCrowd());
    if (!mesh || dtStatusFailed(query->init(mesh.get(), 2048)) ||
        !crowd->init(count, settings.agentRadius, mesh.get())) {
        state.SkipWithError("no mesh");
        return;
    }
    engine::detail::ConfigureAvoidance(*crowd);
    dtCrowdAgentParams params{};
    params.radius = 0.3f;
    params.height = 1.8f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    // Both ranges scale with the radius: 0.3 * 12 = 3.6 units for neighbours and walls, 0.3 * 30 =
    // 9 units for shortening the path.
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    const dtQueryFilter filter;
    // Half sizes of the search box around a goal, so a polygon may lie up to 1.2 units away
    // sideways and 1.8 up or down.
    const float extents[3] = {1.2f, 1.8f, 1.2f};
    auto target = [&](int i, int leg) {
        const glm::vec3 goal = Goal(i, count, leg);
        dtPolyRef ref = 0;
        float nearest[3];
        // Detour reads three floats from the address of x. If no polygon lies in the box, ref
        // stays 0 and requestMoveTarget refuses the request.
        query->findNearestPoly(&goal.x, extents, &filter, &ref, nearest);
        crowd->requestMoveTarget(i, ref, nearest);
    };
    for (int i = 0; i < count; ++i) {
        const glm::vec3 p = Start(i, count);
        // The crowd hands out its first free slot and no agent is ever removed, so agent i sits in
        // slot i. The target and step lambdas rely on that.
        crowd->addAgent(&p.x, &params);
        target(i, 0);
    }
    std::vector<glm::vec3> positions(static_cast<size_t>(count));
    auto step = [&] {
        crowd->update(kFrameDelta, nullptr);
        // Copying every position out stands against the pose writes of the engine's stage. The
        // vector has its full size beforehand, so the copy allocates nothing.
        for (int i = 0; i < count; ++i) {
            const float* p = crowd->getAgent(i)->npos;
            positions[size_t(i)] = {p[0], p[1], p[2]};
        }
        benchmark::DoNotOptimize(positions.data());
    };
    for (int warm = 0; warm < 10; ++warm)
        step();
    int frame = 0, leg = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        if (++frame % kFramesPerLeg == 0) {
            ++leg;
            for (int i = 0; i < count; ++i)
                target(i, leg);
        }
        step();
    }
    allocations.Report(state);
    float sum = 0;
    for (auto& p : positions)
        sum += p.x + p.z;
    state.counters["checksum"] = sum;
    bench::SetItemsPerIteration(state, count);
}

} // namespace

int main(int argc, char** argv) {
    // The types are registered before any benchmark runs, because each one loads the level from
    // its scene file.
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("NavMeshBuild/default_level", BM_NavMeshBuild)
        ->Unit(benchmark::kMillisecond);
    // A fixed number of frames, so both sides step the very same walk (there and back twice).
    using Function = void (*)(benchmark::State&);
    for (auto [name, function] :
         {std::pair<const char*, Function>{"CrowdUpdate/plumbrook", BM_CrowdPlumbrook},
          std::pair<const char*, Function>{"CrowdUpdate/detour", BM_CrowdDetour}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(50)
            ->Arg(200)
            ->Iterations(4 * kFramesPerLeg)
            ->Unit(benchmark::kMicrosecond);
    return bench::RunBenchmarks(argc, argv, {{"CrowdUpdate/plumbrook", "CrowdUpdate/detour", 1.15}});
}
