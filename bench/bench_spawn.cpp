// What spawning a template instance during play costs: time and heap allocations per spawn of a
// customer-sized template (a root with two children, three components, a dozen fields, one
// reference inside the instance and one to a scene object), against building the same objects in
// code with the fields assigned directly. The template is prepared by its first spawn, before the
// measurement, as in a game that has spawned it once.

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class Walker : public engine::Component {
public:
    float m_Speed = 0.0f;
    int m_Patience = 0;
    std::string m_Mood;
    engine::Ref<engine::GameObject> m_Target;
    static void Reflect(engine::TypeBuilder<Walker>& t) {
        t.Field("m_Speed", &Walker::m_Speed)
            .Field("m_Patience", &Walker::m_Patience)
            .Field("m_Mood", &Walker::m_Mood)
            .Field("m_Target", &Walker::m_Target);
    }
};

class Look : public engine::Component {
public:
    glm::vec3 m_Tint{0.0f};
    float m_Scale = 1.0f;
    engine::Ref<Walker> m_Owner;
    static void Reflect(engine::TypeBuilder<Look>& t) {
        t.Field("m_Tint", &Look::m_Tint).Field("m_Scale", &Look::m_Scale).Field("m_Owner", &Look::m_Owner);
    }
};

const engine::Json kCustomer = {
    {"id", "customer"},
    {"components",
     {{{"type", "BenchWalker"},
       {"fields", {{"m_Speed", 1.5}, {"m_Patience", 30}, {"m_Mood", "calm"}, {"m_Target", "entrance"}}}}}},
    {"children",
     {{{"id", "body"},
       {"position", {0, 1, 0}},
       {"components",
        {{{"type", "BenchLook"},
          {"fields", {{"m_Tint", {1, 0.5, 0}}, {"m_Scale", 1.1}, {"m_Owner", "customer"}}}}}}},
      {{"id", "hat"},
       {"position", {0, 2, 0}},
       {"components",
        {{{"type", "BenchLook"},
          {"fields", {{"m_Tint", {0, 0, 1}}, {"m_Scale", 0.5}, {"m_Owner", "customer"}}}}}}}}}};

struct World {
    World() {
        auto& types = engine::TypeRegistry::Global();
        types.Register<Walker>("BenchWalker");
        types.Register<Look>("BenchLook");
        customer.SetContentId("customer");
        engine::Json level = {
            {"format", "plumbrook.scene"}, {"version", 1}, {"objects", {{{"id", "entrance"}}}}};
        engine::SceneLoader(scene, assets).LoadDocument(level, "level.json");
        entrance = scene.FindByContentId("entrance");
        engine::SceneLoader(scene, assets).Instantiate(customer); // prepares the template
    }
    engine::AssetDatabase assets;
    engine::Template customer{kCustomer, "customer.json", assets};
    engine::Scene scene;
    engine::Object* entrance = nullptr;
};

engine::GameObject* BuildInCode(engine::Scene& scene, engine::GameObject& entrance) {
    engine::Scene::ActivationBatch batch(scene);
    engine::GameObject& root = scene.CreateGameObject("customer");
    Walker& walker = root.AddComponent<Walker>();
    walker.m_Speed = 1.5f;
    walker.m_Patience = 30;
    walker.m_Mood = "calm";
    walker.m_Target = &entrance;
    const auto part = [&](const char* name, glm::vec3 at, glm::vec3 tint, float scale) {
        engine::GameObject& child = scene.CreateGameObject(name, &root.transform());
        child.transform().SetLocalPosition(at);
        Look& look = child.AddComponent<Look>();
        look.m_Tint = tint;
        look.m_Scale = scale;
        look.m_Owner = &walker;
    };
    part("body", {0, 1, 0}, {1, 0.5f, 0}, 1.1f);
    part("hat", {0, 2, 0}, {0, 0, 1}, 0.5f);
    return &root;
}

// Spawned objects are destroyed in batches, outside the measurement, so the scene stays small.
template <class Spawn> void RunSpawns(benchmark::State& state, World& world, Spawn&& spawn) {
    constexpr size_t kBatch = 256;
    std::vector<engine::GameObject*> spawned;
    spawned.reserve(kBatch);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        engine::GameObject* made = spawn();
        benchmark::DoNotOptimize(made);
        spawned.push_back(made);
        if (spawned.size() == kBatch) {
            state.PauseTiming();
            for (engine::GameObject* object : spawned)
                world.scene.Destroy(*object);
            world.scene.Step(1.0f / 60.0f);
            spawned.clear();
            state.ResumeTiming();
        }
    }
    allocations.Report(state);
}

void BM_Spawn_Template(benchmark::State& state) {
    World world;
    RunSpawns(state, world, [&] {
        engine::GameObject* made = engine::SceneLoader(world.scene, world.assets).Instantiate(world.customer);
        if (!made || made->GetComponent<Walker>()->m_Target.Get() != world.entrance)
            state.SkipWithError("the spawned instance did not resolve its scene reference");
        return made;
    });
}

void BM_Spawn_Code(benchmark::State& state) {
    World world;
    auto& entrance = static_cast<engine::GameObject&>(*world.entrance);
    RunSpawns(state, world, [&] { return BuildInCode(world.scene, entrance); });
}

// Unloading a scene of n objects, each with a component still waiting for its start (the case whose
// cost once grew with the square of n): the time per object must stay flat from 10k to 100k.
void BM_SceneTeardown(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<engine::Scene>();
        for (size_t i = 0; i < count; ++i)
            scene->CreateGameObject("object").AddComponent<Walker>();
        state.ResumeTiming();
        scene->Unload();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    bench::SetItemsPerIteration(state, static_cast<long>(count));
}

BENCHMARK(BM_Spawn_Template)->Name("Spawn/template")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spawn_Code)->Name("Spawn/code")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneTeardown)
    ->Name("SceneTeardown")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, {{"Spawn/template", "Spawn/code"}});
}
