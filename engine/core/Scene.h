#pragma once
// A scene owns its GameObjects (and through them their components), its clocks and its routines,
// and runs the frame loop over them. See Component.h for the order of the component hooks and
// FrameSystem.h for the order of a frame.
//
// Destruction: while the scene is playing, Destroy marks at once (Refs read empty, lookups skip the
// object, its components get no further hook this frame, their routines stop) and really destroys
// at the end of the frame; otherwise it destroys at once, hooks included, also from inside a hook.
// Destroying twice does nothing. An object made under a destroyed parent, or a component added to a
// destroyed object (logged), never runs and goes with it.
//
// Teardown (Unload) destroys every object first (their OnDisable and OnDestroy run), then the frame
// systems the scene owns, so a component may call its system from those hooks. Its owner unloads
// the scene before destroying it; a scene destroyed while still loaded (one a test or tool made on
// the stack) is unloaded by its destructor as a last resort.

#include "engine/core/FrameSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/PassList.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/routines/RoutineScheduler.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Host;
namespace detail {
class PhaseList;
}

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that scene-wide lookups (singletons) search: the last one made current, or the
    // first one created while none was.
    static Scene* Current();
    void MakeCurrent();
    // Makes scene the current one and gives back the previous (a host switching to its own level).
    static Scene* ExchangeCurrent(Scene* scene);

    GameObject& CreateGameObject(std::string_view name, Transform* parent = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    bool isPlaying() const { return m_playing; }
    void SetPlaying(bool playing) { m_playing = playing; }
    // An authoring scene: objects and fields are built, but no component hook ever runs. Also
    // stops the scene from playing, so destruction is immediate.
    bool isEditing() const { return m_editing; }
    void SetEditing(bool editing) {
        m_editing = editing;
        m_playing = m_playing && !editing;
    }

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }

    // One frame of the loop with the given real (unscaled) delta in seconds. Between frames only:
    // called from a hook, routine or system of this scene it asserts.
    void Step(float unscaledDelta);
    // Whether Step runs the Render stage; the host skips it on frames it does not render.
    void SetRendering(bool rendering) { m_rendering = rendering; }

    // The host stepping this scene (its input, platform and services); null for a scene on its own.
    Host* host() const { return m_host; }
    void SetHost(Host* host) { m_host = host; }

    // Moves a root object and its subtree into another scene, enabled components, pending starts and
    // running routines included (a timed wait keeps the time it has left). Live components get
    // OnDisable in this scene and OnEnable in the target, so they leave this scene's systems and join
    // the target's. Not from inside a hook or routine of the moved objects, and not while either
    // scene is in a frame; those OnDisable and OnEnable must not destroy.
    void MoveToScene(GameObject& root, Scene& target);

    // Destroys every object, hooks included, then the systems the scene owns; the scene is left
    // empty and may be filled again. Not from inside a frame of this scene.
    void Unload();
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // A system made and owned by the scene; it lives until after the scene's last object is gone.
    // Register it for its stages with AddSystem.
    template <class T, class... Args> T& CreateSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& system = *owned;
        m_ownedSystems.push_back(std::move(owned));
        return system;
    }
    // Runs the system at the stage each frame, after the systems registered before it. A system
    // not created by the scene must outlive it, or be removed first. Adding or removing during a
    // stage never skips another system; one added then first runs at its next stage.
    void AddSystem(FrameStage stage, FrameSystem& system);
    // Takes the system out of every stage (an owned system stays alive until the scene ends).
    void RemoveSystem(FrameSystem& system);
    // The first registered or owned system of the type, for components that talk to their service.
    template <class T> T* FindSystem() const;

    // Tells every registered frame system that content has been loaded into the scene: after its objects were
    // created and enabled, before their first OnStart. The loader calls it once per loaded file.
    void NotifyLoaded();

    // The scene's one T (a system constructible from Scene&), found among its systems or made and
    // owned on first use.
    template <class T> T& Service();

    // The component registered as the one of its kind, for code that reaches it without a
    // reference (a game's singletons). Kinds are numbered process-wide (RegistrationKind<T>), the
    // registrations belong to the scene; a host's scenes all use its persistent scene's.
    struct Registration {
        Ref<Component> component;
        // The component stamp of the last search that found nothing (see componentStamp()).
        uint64_t missedAtStamp = ~uint64_t{0};
    };
    Registration& Registered(size_t kind);

    // Objects by the content id their scene file gave them, so that what is spawned during play can
    // reference them; a destroyed one reads as gone. The first object under an id keeps it.
    void RegisterContentId(const std::string& id, Object& object) { m_contentIds.try_emplace(id, &object); }
    Object* FindByContentId(std::string_view id) const {
        auto it = m_contentIds.find(id);
        return it == m_contentIds.end() ? nullptr : it->second.Get();
    }

    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    void GetRootObjects(std::vector<GameObject*>& out) const;
    size_t objectCount() const { return m_objects.size(); }

    // While a batch is open, added components and activated objects wait; Close creates and
    // enables them in (execution order, creation order), once the outermost batch closes. Loading
    // and instantiating use one, so every object of a file exists before the first OnCreate.
    // No hook runs from the destructor: a batch left without Close (an exception on the way)
    // only ends, and what it held is created and enabled at the start of the next frame.
    class ActivationBatch {
    public:
        explicit ActivationBatch(Scene& scene);
        ~ActivationBatch();
        ActivationBatch(const ActivationBatch&) = delete;
        ActivationBatch& operator=(const ActivationBatch&) = delete;
        void Close();

    private:
        Scene& m_scene;
        bool m_open = true;
    };

    detail::RoutineScheduler& routines() { return m_routines; }

    // The stamp of the latest transform change in the scene (see Transform::ChangedSince).
    uint64_t transformStamp() const { return m_transformStamp; }

    // Changes whenever a component is added, activated or destroyed; unique across scenes, so what
    // a search found (or did not find) can be trusted until it changes.
    uint64_t componentStamp() const { return m_componentStamp; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    enum class HierarchyChange { Parent, Children };
    void SendHierarchyChanged(Transform& transform, HierarchyChange change);
    uint64_t NextTransformStamp() { return ++m_transformStamp; }
    void ComponentsChanged();

    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void OnComponentAdded(Component& component);
    void OnHierarchyActivation(GameObject& root, bool wasActive);
    void AddToPhases(Component& component);
    void RemoveFromPhases(Component& component);
    // Takes a component marked destroyed out of the frame at once: no further phase, no routine.
    void Retire(Component& component);
    static bool RunsBefore(const Component& a, const Component& b);
    void RunStarts();
    template <Phase P> void RunPhase();
    void RunSystems(FrameStage stage);
    void ActivateBatched();
    template <class Send> void SendToLiveComponents(Send&& send);
    void FlushDestroyed();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void MarkDestroyed(GameObject& object);
    void EndBatch();
    // Entries of what was destroyed at once are skipped where the queues are read and dropped
    // together when the outermost walk ends, so destroying n queued things costs O(n), not O(n^2).
    void Forget(Component& component);
    void DropGoneFromQueues();
    void Bury(std::unique_ptr<GameObject> object);
    void Bury(std::unique_ptr<Component> component);

    // Held while the scene walks objects or components across hooks. A hook may destroy at once
    // (when not playing); the memory of what it destroyed is kept until the outermost walk ends,
    // so a walk never touches freed memory.
    class WalkScope;

    struct SystemEntry {
        FrameStage stage;
        FrameSystem* system = nullptr;
        explicit operator bool() const { return system != nullptr; }
    };
    class FixedStepScope;

    // Declared first, so that they are destroyed after everything the objects could reach.
    std::vector<std::unique_ptr<FrameSystem>> m_ownedSystems;
    // The system FindSystem found for each type (see detail::SystemTypeSlot), so that finding a
    // service each frame costs an index; an entry goes when its system is removed.
    struct FoundSystem {
        FrameSystem* system = nullptr;
        void* typed = nullptr;
    };
    mutable std::vector<FoundSystem> m_foundSystems;
    void RememberFound(size_t slot, FrameSystem& system, void* typed) const;
    std::vector<Registration> m_registrations;
    PassList<SystemEntry> m_systems;
    Time m_time;
    detail::RoutineScheduler m_routines{m_time};
    std::vector<std::unique_ptr<GameObject>> m_objects;
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    std::unordered_map<std::string, Ref<Object>, IdHash, std::equal_to<>> m_contentIds;
    std::unique_ptr<detail::PhaseList[]> m_phases;
    std::vector<Component*> m_pendingStarts;
    std::vector<Component*> m_startingNow;
    std::vector<GameObject*> m_destroyObjects;
    std::vector<Component*> m_destroyComponents;
    std::vector<Component*> m_batched;
    std::vector<std::unique_ptr<GameObject>> m_buriedObjects;
    std::vector<std::unique_ptr<Component>> m_buriedComponents;
    Host* m_host = nullptr;
    uint64_t m_nextSequence = 1;
    uint64_t m_transformStamp = 0;
    uint64_t m_componentStamp = 0;
    int m_batchDepth = 0;
    int m_walkDepth = 0;
    bool m_playing = true;
    bool m_editing = false;
    bool m_rendering = true;
};

template <class T> T& Scene::Service() {
    if (T* found = FindSystem<T>())
        return *found;
    return CreateSystem<T>(*this);
}

template <class T> T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& object : m_objects) {
        if (!object->IsAlive() || (!includeInactive && !object->activeInHierarchy()))
            continue;
        if (T* found = object->GetComponent<T>())
            return found;
    }
    return nullptr;
}

namespace detail {
size_t NextTypeSlot();
// A process-wide number per system type, for Scene::FindSystem's memory.
template <class T> size_t SystemTypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
}
} // namespace detail

// A process-wide number per kind of registered component (Scene::Registered).
template <class T> size_t RegistrationKind() {
    static const size_t kind = detail::NextTypeSlot();
    return kind;
}

template <class T> T* Scene::FindSystem() const {
    const size_t slot = detail::SystemTypeSlot<T>();
    if (slot < m_foundSystems.size() && m_foundSystems[slot].system)
        return static_cast<T*>(m_foundSystems[slot].typed);
    for (const SystemEntry& entry : m_systems.items())
        if (T* found = dynamic_cast<T*>(entry.system)) {
            RememberFound(slot, *entry.system, found);
            return found;
        }
    for (const auto& owned : m_ownedSystems)
        if (T* found = dynamic_cast<T*>(owned.get())) {
            RememberFound(slot, *owned, found);
            return found;
        }
    return nullptr;
}

template <class T> void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& object : m_objects)
        if (object->IsAlive() && (includeInactive || object->activeInHierarchy()))
            object->GetComponents(out);
}

} // namespace engine
