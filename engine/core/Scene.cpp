#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/detail/SceneWalk.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

Scene*& CurrentScene() {
    static Scene* current = nullptr;
    return current;
}

} // namespace

Scene::Scene() {
    if (!CurrentScene())
        CurrentScene() = this;
}

Scene::~Scene() {
    m_playing = false;
    while (!m_objects.empty()) {
        GameObject* root = m_objects.back().get();
        while (root->transform().parent())
            root = &root->transform().parent()->gameObject();
        DestroyNow(*root);
    }
    if (CurrentScene() == this)
        CurrentScene() = nullptr;
}

Scene* Scene::Current() {
    return CurrentScene();
}
void Scene::MakeCurrent() {
    CurrentScene() = this;
}

GameObject& Scene::CreateGameObject(std::string_view name, Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, name));
    GameObject& object = *owned;
    object.m_sceneIndex = static_cast<int32_t>(m_objects.size());
    object.m_activeInHierarchy = parent ? parent->gameObject().activeInHierarchy() : true;
    m_objects.push_back(std::move(owned));
    object.m_transform = &object.AddComponent<Transform>();
    if (parent) {
        object.m_transform->m_parent = parent;
        parent->m_children.push_back(object.m_transform);
        // A child of a destroyed object is born destroyed and goes with its parent.
        if (!parent->gameObject().IsAlive())
            MarkDestroyed(object);
    }
    return object;
}

void Scene::AddSystem(FrameStage stage, FrameSystem& system) {
    m_systems.emplace_back(stage, &system);
}

void Scene::RemoveSystem(FrameSystem& system) {
    std::erase_if(m_systems, [&](const auto& entry) { return entry.second == &system; });
}

void Scene::RunSystems(FrameStage stage) {
    for (size_t i = 0; i < m_systems.size(); ++i)
        if (m_systems[i].first == stage)
            m_systems[i].second->RunStage(stage, *this);
}

bool Scene::RunsBefore(const Component& a, const Component& b) {
    return a.m_executionOrder < b.m_executionOrder ||
           (a.m_executionOrder == b.m_executionOrder && a.m_sequence < b.m_sequence);
}

// One instance per phase, so the loop makes nothing but the virtual call; destroyed components
// were taken out when they were marked, so no liveness check is needed.
template <Phase P> void Scene::RunPhase() {
    m_phases[P].Pass([](const Component* a, const Component* b) { return RunsBefore(*a, *b); },
                     [](Component* c, int32_t slot) { c->m_phaseSlot[P] = slot; },
                     [](Component* c) {
                         if (!c)
                             return;
                         if constexpr (P == kFixedUpdatePhase)
                             c->OnFixedUpdate();
                         else if constexpr (P == kUpdatePhase)
                             c->OnUpdate();
                         else
                             c->OnLateUpdate();
                     });
}

void Scene::Step(float unscaledDelta) {
    WalkScope walk(*this);
    Time& t = m_time;
    ++t.frameCount;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    t.realtimeSinceStartup += unscaledDelta;
    float frameDelta = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = frameDelta;
    t.time += frameDelta;

    RunSystems(FrameStage::Input);
    RunStarts();

    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    // A small tolerance keeps frames that are whole multiples of the fixed step from losing one to rounding.
    while (t.fixedDeltaTime > 0.0f && t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        t.fixedTime += t.fixedDeltaTime;
        RunPhase<kFixedUpdatePhase>();
        RunSystems(FrameStage::PhysicsStep);
        m_routines.fixedUpdateWaiters.WakeAll();
    }
    t.inFixedStep = false;
    t.deltaTime = frameDelta;

    RunStarts();
    RunPhase<kUpdatePhase>();
    m_routines.Step();
    RunSystems(FrameStage::Navigation);
    RunSystems(FrameStage::Tween);
    RunSystems(FrameStage::Animation);
    RunPhase<kLateUpdatePhase>();
    RunSystems(FrameStage::PreRender);
    FlushDestroyed();
    if (m_rendering)
        RunSystems(FrameStage::Render);
    m_routines.endOfFrameWaiters.WakeAll();
}

template <class Send> void Scene::SendToLiveComponents(Send&& send) {
    WalkScope walk(*this);
    const size_t count = m_objects.size();
    for (size_t i = 0; i < count && i < m_objects.size(); ++i)
        detail::ForEachComponent(m_objects[i]->m_components, [&](Component& c) {
            if (c.m_live && c.IsAlive())
                send(c);
        });
}

void Scene::SendApplicationPause(bool paused) {
    SendToLiveComponents([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::SendApplicationQuit() {
    SendToLiveComponents([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::MoveToScene(GameObject& root, Scene& target) {
    assert(&root.scene() == this && !root.transform().parent() && "only a root object of this scene moves");
    assert(m_walkDepth == 0 && target.m_walkDepth == 0 && "scenes change objects between frames");
    if (&target == this || !root.IsAlive())
        return;
    detail::SubtreeSnapshot subtree(root);
    for (GameObject* object : subtree.objects()) {
        const auto index = static_cast<size_t>(object->m_sceneIndex);
        std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
        if (index != m_objects.size() - 1) {
            m_objects[index] = std::move(m_objects.back());
            m_objects[index]->m_sceneIndex = static_cast<int32_t>(index);
        }
        m_objects.pop_back();
        object->m_scene = &target;
        object->m_sceneIndex = static_cast<int32_t>(target.m_objects.size());
        target.m_objects.push_back(std::move(owned));
        for (const auto& component : object->m_components) {
            Component& c = *component;
            const bool inPhases = c.m_phaseSlot[0] >= 0 || c.m_phaseSlot[1] >= 0 || c.m_phaseSlot[2] >= 0;
            RemoveFromPhases(c);
            c.m_sequence = target.m_nextSequence++;
            if (inPhases)
                target.AddToPhases(c);
            if (c.m_startQueued) {
                std::replace(m_pendingStarts.begin(), m_pendingStarts.end(), &c,
                             static_cast<Component*>(nullptr));
                target.m_pendingStarts.push_back(&c);
            }
            target.m_routines.AdoptRoutinesOf(c, m_routines);
        }
    }
}

void Scene::GetRootObjects(std::vector<GameObject*>& out) const {
    for (const auto& object : m_objects)
        if (object->IsAlive() && !object->transform().parent())
            out.push_back(object.get());
}

} // namespace engine
