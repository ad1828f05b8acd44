#include "engine/core/Scene.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"

namespace engine {
namespace {

Scene*& CurrentScene() {
    static Scene* current = nullptr;
    return current;
}

// Hooks may change the hierarchy while it is walked, so walks work on a snapshot. Snapshots are
// borrowed from a pool by nesting depth, which keeps activation free of allocation once warm.
class SubtreeSnapshot {
public:
    SubtreeSnapshot() : m_list(Borrow()) {}
    ~SubtreeSnapshot() {
        m_list.clear();
        --Depth();
    }
    SubtreeSnapshot(const SubtreeSnapshot&) = delete;
    SubtreeSnapshot& operator=(const SubtreeSnapshot&) = delete;

    void Collect(GameObject& root) {
        m_list.push_back(&root);
        for (size_t i = m_list.size() - 1; i < m_list.size(); ++i) {
            // Breadth first: parents still come before their children, without recursion.
            for (Transform* child : m_list[i]->transform().children())
                m_list.push_back(&child->gameObject());
        }
    }
    std::vector<GameObject*>& objects() { return m_list; }

private:
    // A deque, so that borrowing at a new depth never moves the lists lent at lower depths.
    static std::deque<std::vector<GameObject*>>& Pool() {
        static std::deque<std::vector<GameObject*>> pool;
        return pool;
    }
    static size_t& Depth() {
        static size_t depth = 0;
        return depth;
    }
    static std::vector<GameObject*>& Borrow() {
        auto& pool = Pool();
        if (pool.size() <= Depth())
            pool.emplace_back();
        return pool[Depth()++];
    }
    std::vector<GameObject*>& m_list;
};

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

Scene* Scene::Current() { return CurrentScene(); }
void Scene::MakeCurrent() { CurrentScene() = this; }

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
    }
    return object;
}

Scene::ActivationBatch::ActivationBatch(Scene& scene) : m_scene(scene) { ++m_scene.m_batchDepth; }

Scene::ActivationBatch::~ActivationBatch() {
    if (--m_scene.m_batchDepth == 0)
        m_scene.EndBatch();
}

void Scene::EndBatch() {
    std::vector<Component*> batched;
    batched.swap(m_batched);
    std::stable_sort(batched.begin(), batched.end(),
                     [](const Component* a, const Component* b) { return a->executionOrder() < b->executionOrder(); });
    for (Component* component : batched)
        ActivateComponent(*component);
}

void Scene::OnComponentAdded(Component& component) {
    component.m_sequence = m_nextSequence++;
    if (m_batchDepth > 0)
        m_batched.push_back(&component);
    else
        ActivateComponent(component);
}

void Scene::ActivateComponent(Component& c) {
    if (!c.IsAlive() || !c.gameObject().activeInHierarchy())
        return;
    if (!c.m_created) {
        c.m_created = true;
        c.OnCreate();
        if (!c.IsAlive() || !c.gameObject().activeInHierarchy())
            return;
    }
    if (!c.m_enabled || c.m_live)
        return;
    c.m_live = true;
    c.OnEnable();
    if (!c.m_live)
        return;
    if (c.m_started) {
        AddToPhases(c);
    } else if (!c.m_startQueued) {
        c.m_startQueued = true;
        m_pendingStarts.push_back(&c);
    }
}

void Scene::DeactivateComponent(Component& c) {
    if (!c.m_live)
        return;
    c.m_live = false;
    RemoveFromPhases(c);
    c.OnDisable();
}

void Scene::OnHierarchyActivation(GameObject& root, bool wasActive) {
    Transform* parent = root.transform().parent();
    bool nowActive = root.m_activeSelf && (!parent || parent->gameObject().m_activeInHierarchy);
    if (nowActive == wasActive) {
        root.m_activeInHierarchy = nowActive;
        return;
    }
    SubtreeSnapshot snapshot;
    snapshot.Collect(root);
    root.m_activeInHierarchy = nowActive;
    for (GameObject* object : snapshot.objects())
        if (object != &root)
            object->m_activeInHierarchy =
                object->m_activeSelf && object->transform().parent()->gameObject().m_activeInHierarchy;
    for (GameObject* object : snapshot.objects()) {
        if (!object->IsAlive())
            continue;
        for (size_t i = 0; i < object->m_components.size(); ++i) {
            Component& c = *object->m_components[i];
            if (nowActive && object->m_activeInHierarchy) {
                if (m_batchDepth > 0)
                    m_batched.push_back(&c);
                else
                    ActivateComponent(c);
            } else if (!nowActive && !object->m_activeInHierarchy) {
                m_routines.StopAllOf(c);
                DeactivateComponent(c);
            }
        }
    }
}

void Scene::AddToPhases(Component& c) {
    for (int p = 0; p < kPhaseCount; ++p)
        if (c.m_phaseMask & (1u << p))
            c.m_phaseSlot[p] = m_phases[p].Add(&c, c.m_executionOrder, c.m_sequence);
}

void Scene::RemoveFromPhases(Component& c) {
    for (int p = 0; p < kPhaseCount; ++p) {
        if (c.m_phaseSlot[p] >= 0)
            m_phases[p].Remove(c.m_phaseSlot[p], &c);
        c.m_phaseSlot[p] = -1;
    }
}

void Scene::RunStarts() {
    if (m_pendingStarts.empty())
        return;
    m_startingNow.swap(m_pendingStarts);
    // Usually already in order; insertion sort keeps it stable without allocating.
    for (size_t i = 1; i < m_startingNow.size(); ++i) {
        Component* c = m_startingNow[i];
        size_t j = i;
        for (; j > 0 && m_startingNow[j - 1]->m_executionOrder > c->m_executionOrder; --j)
            m_startingNow[j] = m_startingNow[j - 1];
        m_startingNow[j] = c;
    }
    for (size_t i = 0; i < m_startingNow.size(); ++i) {
        Component* c = m_startingNow[i];
        if (!c)
            continue;
        c->m_startQueued = false;
        if (!c->m_live || c->m_started)
            continue;
        c->m_started = true;
        c->OnStart();
        if (c->m_live && c->IsAlive())
            AddToPhases(*c);
    }
    m_startingNow.clear();
}

void Scene::RunPhase(Phase phase) {
    detail::PhaseList& list = m_phases[phase];
    list.Prepare([phase](Component* c, int32_t slot) { c->m_phaseSlot[phase] = slot; });
    const auto& entries = list.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        Component* c = entries[i].component;
        if (!c || !c->IsAlive())
            continue;
        switch (phase) {
        case kFixedUpdatePhase:
            c->OnFixedUpdate();
            break;
        case kUpdatePhase:
            c->OnUpdate();
            break;
        case kLateUpdatePhase:
            c->OnLateUpdate();
            break;
        case kPhaseCount:
            break;
        }
    }
}

void Scene::AddSystem(FrameStage stage, FrameSystem& system) { m_systems.emplace_back(stage, &system); }

void Scene::RemoveSystem(FrameSystem& system) {
    std::erase_if(m_systems, [&](const auto& entry) { return entry.second == &system; });
}

void Scene::RunSystems(FrameStage stage) {
    for (size_t i = 0; i < m_systems.size(); ++i)
        if (m_systems[i].first == stage)
            m_systems[i].second->RunStage(stage, *this);
}

void Scene::Step(float unscaledDelta) {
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
        RunPhase(kFixedUpdatePhase);
        RunSystems(FrameStage::PhysicsStep);
    }
    t.inFixedStep = false;
    t.deltaTime = frameDelta;

    RunStarts();
    RunPhase(kUpdatePhase);
    m_routines.Step();
    RunSystems(FrameStage::Tween);
    RunSystems(FrameStage::Animation);
    RunPhase(kLateUpdatePhase);
    FlushDestroyed();
    RunSystems(FrameStage::Render);
}

void Scene::SendApplicationPause(bool paused) {
    const size_t count = m_objects.size();
    for (size_t i = 0; i < count && i < m_objects.size(); ++i) {
        GameObject& object = *m_objects[i];
        for (size_t k = 0; k < object.m_components.size(); ++k)
            if (object.m_components[k]->m_live && object.m_components[k]->IsAlive())
                object.m_components[k]->OnApplicationPause(paused);
    }
}

void Scene::SendApplicationQuit() {
    const size_t count = m_objects.size();
    for (size_t i = 0; i < count && i < m_objects.size(); ++i) {
        GameObject& object = *m_objects[i];
        for (size_t k = 0; k < object.m_components.size(); ++k)
            if (object.m_components[k]->m_live && object.m_components[k]->IsAlive())
                object.m_components[k]->OnApplicationQuit();
    }
}

void Scene::GetRootObjects(std::vector<GameObject*>& out) const {
    for (const auto& object : m_objects)
        if (object->IsAlive() && !object->transform().parent())
            out.push_back(object.get());
}

void Scene::MarkDestroyed(GameObject& object) {
    object.Unlink();
    for (auto& c : object.m_components)
        c->Unlink();
    for (Transform* child : object.transform().children())
        MarkDestroyed(child->gameObject());
}

void Scene::Destroy(GameObject& object) {
    if (!m_playing) {
        DestroyNow(object);
        return;
    }
    if (!object.IsAlive())
        return;
    MarkDestroyed(object);
    object.m_destroyQueued = true;
    m_destroyObjects.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (&component == &component.gameObject().transform()) {
        Log::Error("a Transform cannot be destroyed; destroy its GameObject instead ('" +
                   component.gameObject().name() + "')");
        return;
    }
    if (!m_playing) {
        DestroyComponentNow(component);
        return;
    }
    if (!component.IsAlive())
        return;
    component.Unlink();
    component.m_destroyQueued = true;
    m_destroyComponents.push_back(&component);
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; those are flushed in the same pass.
    for (size_t i = 0; i < m_destroyComponents.size(); ++i)
        if (Component* c = m_destroyComponents[i])
            DestroyComponentNow(*c);
    m_destroyComponents.clear();
    for (size_t i = 0; i < m_destroyObjects.size(); ++i)
        if (GameObject* object = m_destroyObjects[i])
            DestroyNow(*object);
    m_destroyObjects.clear();
    if (!m_destroyComponents.empty())
        FlushDestroyed();
}

namespace {
template <class T> void ForgetQueued(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        *it = nullptr;
}
} // namespace

void Scene::DestroyComponentNow(Component& c) {
    m_routines.StopAllOf(c);
    DeactivateComponent(c);
    if (c.m_created) {
        c.m_created = false;
        c.OnDestroy();
    }
    c.Unlink();
    if (c.m_startQueued) {
        ForgetQueued(m_pendingStarts, &c);
        ForgetQueued(m_startingNow, &c);
    }
    if (c.m_destroyQueued)
        ForgetQueued(m_destroyComponents, &c);
    auto& list = c.gameObject().m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& owned) { return owned.get() == &c; });
    if (it != list.end())
        list.erase(it);
}

void Scene::DestroyNow(GameObject& root) {
    SubtreeSnapshot snapshot;
    snapshot.Collect(root);
    MarkDestroyed(root);
    auto& objects = snapshot.objects();
    for (GameObject* object : objects)
        for (auto& c : object->m_components) {
            m_routines.StopAllOf(*c);
            DeactivateComponent(*c);
        }
    for (GameObject* object : objects)
        for (auto& c : object->m_components)
            if (c->m_created) {
                c->m_created = false;
                c->OnDestroy();
            }
    root.transform().DetachFromParent();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* object = *it;
        for (auto& c : object->m_components) {
            if (c->m_startQueued) {
                ForgetQueued(m_pendingStarts, c.get());
                ForgetQueued(m_startingNow, c.get());
            }
            if (c->m_destroyQueued)
                ForgetQueued(m_destroyComponents, c.get());
        }
        if (object->m_destroyQueued)
            ForgetQueued(m_destroyObjects, object);
        int32_t index = object->m_sceneIndex;
        std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
        if (static_cast<size_t>(index) != m_objects.size() - 1) {
            m_objects[index] = std::move(m_objects.back());
            m_objects[index]->m_sceneIndex = index;
        }
        m_objects.pop_back();
    }
}

} // namespace engine
