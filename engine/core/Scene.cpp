/*
 * Runs a scene's life: it builds and tears down its objects, steps them frame by frame and hands
 * whole trees over to another scene. Step is the spine, interleaving the registered systems, stage
 * by stage, with the component phases, the starts and the routines, all reading the one clock in
 * m_time. Hooks and systems may change the scene while it runs, so lists are walked under a
 * WalkScope, by fixed counts or from snapshots, and removed systems leave holes that are closed
 * later. Unloading, stepping and moving objects between scenes must therefore happen outside any
 * walk.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/detail/PhaseList.h"
#include "engine/core/detail/SceneWalk.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace engine {
namespace {

// Returns a reference to the one process-wide pointer, so callers can assign through it as well as
// read it; null means no scene is current.
Scene*& CurrentScene() {
    static Scene* current = nullptr;
    return current;
}

const char* StageName(FrameStage stage) {
    switch (stage) {
    case FrameStage::Input:
        return "Input";
    case FrameStage::PhysicsStep:
        return "PhysicsStep";
    case FrameStage::Navigation:
        return "Navigation";
    case FrameStage::Tween:
        return "Tween";
    case FrameStage::Animation:
        return "Animation";
    case FrameStage::PreRender:
        return "PreRender";
    case FrameStage::Render:
        return "Render";
    case FrameStage::FrameEnd:
        return "FrameEnd";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a stage added without a name.
    return "?";
}

// A system that throws costs one log line and its own turn; the systems after it still run.
// Nothing can leave this function: an exception thrown while logging would end the program,
// because of noexcept.
template <class Call> void RunSystemGuarded(const char* what, Call&& call) noexcept {
    try {
        call();
    } catch (const std::exception& failure) {
        Log::Error(std::string("frame system failed in ") + what + ": " + failure.what());
    } catch (...) {
        Log::Error(std::string("frame system failed in ") + what + ": unknown exception");
    }
}

} // namespace

// Inside a fixed step the clock reads the fixed time and delta; the frame's values come back on
// the way out, however the step ends.
class Scene::FixedStepScope {
public:
    // The frame's time and delta are copied by the initialisers before the body overwrites
    // deltaTime, so the destructor can put them back.
    explicit FixedStepScope(Time& time) : m_time(time), m_frameTime(time.time), m_frameDelta(time.deltaTime) {
        m_time.inFixedStep = true;
        m_time.deltaTime = m_time.fixedDeltaTime;
    }
    ~FixedStepScope() {
        m_time.inFixedStep = false;
        m_time.time = m_frameTime;
        m_time.deltaTime = m_frameDelta;
    }
    FixedStepScope(const FixedStepScope&) = delete;
    FixedStepScope& operator=(const FixedStepScope&) = delete;

    double frameTime() const { return m_frameTime; }
    void Enter(double fixedTime) { m_time.time = fixedTime; }

private:
    Time& m_time;
    double m_frameTime;
    float m_frameDelta;
};

// The first scene made while none is current becomes the current one; later scenes leave it alone
// until MakeCurrent or ExchangeCurrent is called.
Scene::Scene() : m_phases(new detail::PhaseList[kPhaseCount]) {
    ComponentsChanged();
    if (!CurrentScene())
        CurrentScene() = this;
}

Scene::~Scene() {
    Unload();
    if (CurrentScene() == this)
        CurrentScene() = nullptr;
}

void Scene::Unload() {
    PLUMBROOK_ASSERT(m_walkDepth == 0, "a scene is unloaded between its frames");
    const bool playing = m_playing;
    // Teardown runs with the playing flag off; the old value returns at the end, so the emptied
    // scene can be filled again in the same mode.
    m_playing = false;
    {
        // One walk for the whole teardown, so the queues are swept once, not once per object.
        WalkScope walk(*this);
        // Starts from the last object and climbs to its root, so a tree is destroyed from the top
        // and not child first. The list is read afresh on each pass because destroying one tree
        // takes out several entries.
        while (!m_objects.empty()) {
            GameObject* root = m_objects.back().get();
            while (root->transform().parent())
                root = &root->transform().parent()->gameObject();
            DestroyNow(*root);
        }
    }
    m_contentIds.clear();
    // Systems go after the objects but while the rest of the scene stands: a system may still take
    // itself out of the stages as it is destroyed.
    while (!m_ownedSystems.empty()) {
        // The system leaves the owning list first, then its stage entries and cached lookups, and
        // only then is it destroyed. Its destructor can therefore call RemoveSystem again and
        // simply find nothing.
        std::unique_ptr<FrameSystem> system = std::move(m_ownedSystems.back());
        m_ownedSystems.pop_back();
        RemoveSystem(*system);
        system.reset();
    }
    m_systems.CompactIfIdle();
    m_playing = playing;
}

Scene* Scene::Current() {
    return CurrentScene();
}
void Scene::MakeCurrent() {
    CurrentScene() = this;
}
// Returns the scene that was current, so a caller can switch for a while and then restore it; null
// is accepted and leaves no current scene.
Scene* Scene::ExchangeCurrent(Scene* scene) {
    return std::exchange(CurrentScene(), scene);
}

GameObject& Scene::CreateGameObject(std::string_view name, Transform* parent) {
    PLUMBROOK_ASSERT(!parent || &parent->scene() == this,
                     "create an object under a parent of the same scene");
    // In Release the assert above is gone, so this test does the work: the object is still
    // created, but as a root.
    if (parent && &parent->scene() != this) {
        Log::Error("'" + std::string(name) + "' not parented: its parent belongs to another scene");
        parent = nullptr;
    }
    std::unique_ptr<GameObject> owned(new GameObject(*this, name));
    GameObject& object = *owned;
    // The index is taken before the push, so it equals the slot the object is about to fill.
    // MoveToScene relies on it to find the object without a search.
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
        parent->NotifyChildrenChanged();
    }
    return object;
}

// A Children change is told to the one object whose children changed; a parent change is told to
// the object and everything below it. Components not yet created, or already destroyed, hear
// nothing, and neither does a scene being edited.
void Scene::SendHierarchyChanged(Transform& transform, HierarchyChange change) {
    if (m_editing)
        return;
    WalkScope walk(*this);
    auto send = [&](GameObject& object) {
        detail::ForEachComponent(object.m_components, [&](Component& c) {
            if (!c.m_created || !c.IsAlive())
                return;
            if (change == HierarchyChange::Children)
                RunHook(c, "OnTransformChildrenChanged", [&] { c.OnTransformChildrenChanged(); });
            else
                RunHook(c, "OnTransformParentChanged", [&] { c.OnTransformParentChanged(); });
        });
    };
    if (change == HierarchyChange::Children) {
        send(transform.gameObject());
        return;
    }
    // The subtree is captured before the first hook runs, since a hook may reparent objects and
    // change the tree being visited.
    detail::SubtreeSnapshot subtree(transform.gameObject());
    for (GameObject* object : subtree.objects())
        send(*object);
}

// Systems of one stage run in the order they were added. One added while the list is being walked
// is first reached by the next walk.
void Scene::AddSystem(FrameStage stage, FrameSystem& system) {
    m_systems.CompactIfIdle();
    m_systems.Add({stage, &system});
}

// Goes through all entries because a system may be registered for several stages. The cached
// lookups are emptied too, or they would keep pointing at a system that may be about to be
// destroyed.
void Scene::RemoveSystem(FrameSystem& system) {
    for (size_t i = 0; i < m_systems.size(); ++i)
        if (m_systems[i].system == &system)
            m_systems.Remove(i);
    for (FoundSystem& found : m_foundSystems)
        if (found.system == &system)
            found = {};
}

// The list grows to reach the slot: slot 4 in an empty list makes five entries, the first four
// blank. The system is kept beside its typed pointer so RemoveSystem can recognise the entry.
void Scene::RememberFound(size_t slot, FrameSystem& system, void* typed) const {
    if (slot >= m_foundSystems.size())
        m_foundSystems.resize(slot + 1);
    m_foundSystems[slot] = {&system, typed};
}

Scene::Registration& Scene::Registered(size_t kind) {
    if (kind >= m_registrations.size())
        m_registrations.resize(kind + 1);
    return m_registrations[kind];
}

// One counter serves the whole program, not one scene, and hands out 0, 1, 2 and so on without
// reusing a number.
size_t detail::NextTypeSlot() {
    static size_t next = 0;
    return next++;
}

void Scene::RunSystems(FrameStage stage) {
    m_systems.ForEach([&](const SystemEntry& entry) {
        if (entry.stage != stage)
            return;
        // The pointer is copied out of the entry first: RunStage may add a system, which can move
        // the list's storage and leave the entry reference dangling.
        FrameSystem* system = entry.system;
        RunSystemGuarded(StageName(stage), [&] { system->RunStage(stage, *this); });
    });
}

void Scene::NotifyLoaded() {
    WalkScope walk(*this);
    m_systems.ForEach([&](const SystemEntry& entry) {
        // Only the first entry of a system gets past the loop below. With the same system at
        // indices 0 and 3, the visit to 3 finds it at 0 and returns.
        FrameSystem* system = entry.system;
        // A system registered for several stages hears of the load once.
        for (size_t i = 0; i < m_systems.size() && &m_systems[i] != &entry; ++i)
            if (m_systems[i].system == system)
                return;
        RunSystemGuarded("OnSceneLoaded", [&] { system->OnSceneLoaded(*this); });
    });
    m_systems.CompactIfIdle();
}

// Lower execution order goes first and ties go by sequence number: order 0 with sequence 12 runs
// before order 0 with sequence 15, and both before order 10 with sequence 3.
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
                         // The hook is chosen at compile time; a phase that is neither the fixed
                         // nor the normal update falls to OnLateUpdate.
                         if constexpr (P == kFixedUpdatePhase)
                             RunHook(*c, "OnFixedUpdate", [c] { c->OnFixedUpdate(); });
                         else if constexpr (P == kUpdatePhase)
                             RunHook(*c, "OnUpdate", [c] { c->OnUpdate(); });
                         else
                             RunHook(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
                     });
}

void Scene::Step(float unscaledDelta) {
    // The scene's lock: its hooks, routines and systems run inside a walk, and a frame stepped from
    // there would run every phase again over lists that are being walked.
    PLUMBROOK_ASSERT(
        m_walkDepth == 0,
        "Scene::Step is called between frames, never from the scene's own hooks, routines or systems");
    WalkScope walk(*this);
    Time& t = m_time;
    ++t.frameCount;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    t.realtimeSinceStartup += unscaledDelta;
    // The cap comes before the scaling and spares the unscaled clocks. With a maximum of 0.1 and a
    // scale of 0.5, a 0.4 second hitch moves time by 0.05 and unscaledTime by 0.4.
    float frameDelta = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = frameDelta;
    t.time += frameDelta;

    RunSystems(FrameStage::Input);
    ActivateBatched();
    RunStarts();

    {
        FixedStepScope fixed(t);
        // A small tolerance keeps frames that are whole multiples of the fixed step from losing one to
        // rounding.
        while (t.fixedDeltaTime > 0.0f && t.fixedTime + t.fixedDeltaTime <= fixed.frameTime() + 1e-9) {
            t.fixedTime += t.fixedDeltaTime;
            fixed.Enter(t.fixedTime);
            RunPhase<kFixedUpdatePhase>();
            RunSystems(FrameStage::PhysicsStep);
            m_routines.fixedUpdateWaiters.WakeAll();
        }
    }
    // Must follow the scope above, which has put the frame's time back into t.time. It is the
    // share of a step left over: (0.15 - 0.14) / 0.02 gives 0.5.
    t.interpolationFactor =
        t.fixedDeltaTime > 0.0f
            ? static_cast<float>(std::clamp((t.time - t.fixedTime) / t.fixedDeltaTime, 0.0, 1.0))
            : 0.0f;

    // A second round, so components that the fixed steps queued are started before this frame's
    // update phase.
    RunStarts();
    RunPhase<kUpdatePhase>();
    m_routines.Step();
    RunSystems(FrameStage::Navigation);
    RunSystems(FrameStage::Tween);
    RunSystems(FrameStage::Animation);
    RunPhase<kLateUpdatePhase>();
    RunSystems(FrameStage::PreRender);
    // Destroyed objects are flushed after the last stage that prepares the picture and before
    // Render draws it.
    FlushDestroyed();
    if (m_rendering)
        RunSystems(FrameStage::Render);
    m_routines.endOfFrameWaiters.WakeAll();
    // Last, so what the frame's routines changed is written with the rest of the frame.
    RunSystems(FrameStage::FrameEnd);
    m_systems.CompactIfIdle();
}

template <class Send> void Scene::SendToLiveComponents(Send&& send) {
    WalkScope walk(*this);
    const size_t count = m_objects.size();
    // The count is fixed up front, so objects made by a hook are not visited; the second test
    // covers a list that shrank meanwhile. Indexing stays valid when the list grows, where an
    // iterator would not.
    for (size_t i = 0; i < count && i < m_objects.size(); ++i)
        detail::ForEachComponent(m_objects[i]->m_components, [&](Component& c) {
            if (c.m_live && c.IsAlive())
                send(c);
        });
}

void Scene::SendApplicationPause(bool paused) {
    SendToLiveComponents(
        [paused](Component& c) { RunHook(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void Scene::SendApplicationQuit() {
    SendToLiveComponents(
        [](Component& c) { RunHook(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}

void Scene::MoveToScene(GameObject& root, Scene& target) {
    PLUMBROOK_ASSERT(&root.scene() == this && !root.transform().parent(),
                     "only a root object of this scene moves");
    PLUMBROOK_ASSERT(m_walkDepth == 0 && target.m_walkDepth == 0, "scenes change objects between frames");
    if (&target == this || !root.IsAlive())
        return;
    detail::SubtreeSnapshot subtree(root);
    // Remembers exactly which components were live, so those that were off stay off in the target.
    // The plain pointers hold because only ownership of the objects moves, not the objects
    // themselves.
    std::vector<Component*> wasLive;
    {
        WalkScope walk(*this);
        for (GameObject* object : subtree.objects())
            for (const auto& component : object->m_components)
                if (component->m_live) {
                    wasLive.push_back(component.get());
                    DeactivateComponent(*component);
                }
    }
    for (GameObject* object : subtree.objects()) {
        const auto index = static_cast<size_t>(object->m_sceneIndex);
        std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
        // The last object fills the gap: taking index 1 out of five moves the object at 4 to 1 and
        // updates its index. When the object is itself the last, its slot is already null, and the
        // index update would dereference it.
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
            // Fresh numbers from the target put the arrivals behind its existing components of
            // equal execution order, and keep their order among themselves.
            c.m_sequence = target.m_nextSequence++;
            if (c.m_startQueued) {
                // Queued again by its OnEnable in the target.
                std::replace(m_pendingStarts.begin(), m_pendingStarts.end(), &c,
                             static_cast<Component*>(nullptr));
                c.m_startQueued = false;
            }
            target.m_routines.AdoptRoutinesOf(c, m_routines);
        }
    }
    // Activation waits until the whole subtree has changed scene, so no hook sees a tree split
    // between two scenes.
    WalkScope walk(target);
    for (Component* c : wasLive)
        target.ActivateComponent(*c);
}

// Appends to out without clearing it. The order is that of the object list, which need not be
// creation order once MoveToScene has filled gaps from the end.
void Scene::GetRootObjects(std::vector<GameObject*>& out) const {
    for (const auto& object : m_objects)
        if (object->IsAlive() && !object->transform().parent())
            out.push_back(object.get());
}

} // namespace engine
