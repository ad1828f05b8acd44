// Destruction: deferred to the end of the frame while playing, at once otherwise.

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/SceneWalk.h"

#include <algorithm>

namespace engine {

// Removes objects and components in two steps, marking and actual destruction. While the scene is
// playing, Destroy unlinks and queues the target and retires its components, and FlushDestroyed
// later passes the queues to DestroyComponentNow and DestroyNow; otherwise Destroy calls those two
// directly. They run OnDisable before OnDestroy, set m_gone and bury the memory instead of freeing
// it. Queues skip entries marked gone until DropGoneFromQueues removes them, which lets a hook
// destroy things in the middle of a walk.
void Scene::MarkDestroyed(GameObject& object) {
    ComponentsChanged();
    object.Unlink();
    for (auto& c : object.m_components)
        c->Unlink();
    for (Transform* child : object.transform().children())
        MarkDestroyed(child->gameObject());
}

// Runs no hook: the component stays live, and its OnDisable follows when the queue is flushed.
void Scene::Retire(Component& c) {
    RemoveFromPhases(c);
    m_routines.StopAllOf(c);
}

void Scene::Destroy(GameObject& object) {
    PLUMBROOK_ASSERT(&object.scene() == this, "destroy an object through its own scene");
    if (&object.scene() != this) {
        Log::Error("'" + object.name() + "' belongs to another scene; not destroyed");
        return;
    }
    // Also covers a child of an object already destroyed: MarkDestroyed has unlinked the whole
    // subtree, so the child gets no queue entry of its own.
    if (!object.IsAlive())
        return;
    if (!m_playing) {
        DestroyNow(object);
        return;
    }
    MarkDestroyed(object);
    object.m_destroyQueued = true;
    // Only the top object is queued, since DestroyNow takes the subtree with it. The components of
    // the whole subtree are retired now, so none runs for the rest of the frame.
    m_destroyObjects.push_back(&object);
    WalkScope walk(*this);
    detail::SubtreeSnapshot subtree(object);
    for (GameObject* doomed : subtree.objects())
        detail::ForEachComponent(doomed->m_components, [&](Component& c) { Retire(c); });
}

void Scene::Destroy(Component& component) {
    PLUMBROOK_ASSERT(&component != &component.gameObject().transform(),
                     "a Transform cannot be destroyed; destroy its GameObject instead");
    PLUMBROOK_ASSERT(&component.scene() == this, "destroy a component through its own scene");
    if (&component.scene() != this) {
        Log::Error("a component of '" + component.gameObject().name() +
                   "' belongs to another scene; not destroyed");
        return;
    }
    if (&component == &component.gameObject().transform()) {
        Log::Error("a Transform cannot be destroyed; destroy its GameObject instead ('" +
                   component.gameObject().name() + "')");
        return;
    }
    if (!component.IsAlive())
        return;
    if (!m_playing) {
        DestroyComponentNow(component);
        return;
    }
    ComponentsChanged();
    component.Unlink();
    component.m_destroyQueued = true;
    m_destroyComponents.push_back(&component);
    Retire(component);
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; those are flushed in the same pass.
    for (size_t i = 0; i < m_destroyComponents.size(); ++i)
        if (Component* c = m_destroyComponents[i]; c && !c->m_gone)
            DestroyComponentNow(*c);
    m_destroyComponents.clear();
    // Indexed, because an OnDestroy may append to this vector and move its storage.
    for (size_t i = 0; i < m_destroyObjects.size(); ++i)
        if (GameObject* object = m_destroyObjects[i]; object && !object->m_gone)
            DestroyNow(*object);
    m_destroyObjects.clear();
    // Hooks run by the object loop may have queued components after the component loop was done,
    // so another round takes them.
    if (!m_destroyComponents.empty())
        FlushDestroyed();
}

void Scene::Forget(Component& c) {
    c.m_gone = true;
}

void Scene::DropGoneFromQueues() {
    // Only what was buried can have been forgotten, and it is still in memory until this returns.
    if (m_buriedComponents.empty() && m_buriedObjects.empty())
        return;
    const auto gone = [](const auto* item) { return !item || item->m_gone; };
    // Each queue of raw pointers needs its line here, because the buried memory is released
    // afterwards.
    std::erase_if(m_pendingStarts, gone);
    std::erase_if(m_startingNow, gone);
    std::erase_if(m_batched, gone);
    std::erase_if(m_destroyComponents, gone);
    std::erase_if(m_destroyObjects, gone);
}

void Scene::Bury(std::unique_ptr<GameObject> object) {
    ComponentsChanged();
    m_buriedObjects.push_back(std::move(object));
}
void Scene::Bury(std::unique_ptr<Component> component) {
    ComponentsChanged();
    m_buriedComponents.push_back(std::move(component));
}

void Scene::DestroyComponentNow(Component& c) {
    WalkScope walk(*this);
    c.Unlink();
    m_routines.StopAllOf(c);
    DeactivateComponent(c);
    // A component that never had OnCreate gets no OnDestroy. The flag is cleared first, so the
    // hook cannot run twice.
    if (c.m_created) {
        c.m_created = false;
        RunHook(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    Forget(c);
    auto& list = c.gameObject().m_components;
    // Looked up only after the hooks, which may have added or removed other components of the
    // object and so shifted positions.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& owned) { return owned.get() == &c; });
    if (it != list.end()) {
        Bury(std::move(*it));
        list.erase(it);
    }
}

void Scene::DestroyNow(GameObject& root) {
    WalkScope walk(*this);
    {
        detail::SubtreeSnapshot snapshot(root);
        MarkDestroyed(root);
        // Two passes, so the components of the subtree are disabled before the first OnDestroy
        // runs and can still reach one another in OnDisable.
        for (GameObject* object : snapshot.objects())
            detail::ForEachComponent(object->m_components, [&](Component& c) {
                m_routines.StopAllOf(c);
                DeactivateComponent(c);
            });
        for (GameObject* object : snapshot.objects())
            detail::ForEachComponent(object->m_components, [&](Component& c) {
                if (c.m_created) {
                    c.m_created = false;
                    RunHook(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            });
    }
    // Detached only after the hooks, so they still find the object under its parent.
    root.transform().DetachFromParent();
    // Taken again: the hooks may have parented new objects into the subtree.
    detail::SubtreeSnapshot doomed(root);
    // Marks whatever joined the subtree since the first marking.
    MarkDestroyed(root);
    const auto& objects = doomed.objects();
    // Walked backwards, so objects listed after their parent are buried before it.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* object = *it;
        for (auto& c : object->m_components)
            Forget(*c);
        object->m_gone = true;
        // A hook may have destroyed part of the subtree at once (when not playing); that part is gone.
        const auto index = static_cast<size_t>(object->m_sceneIndex);
        // The slot must still hold this very object, because removals move others between slots. A
        // negative index would turn into a huge size_t and fail the range test.
        if (index >= m_objects.size() || m_objects[index].get() != object)
            continue;
        std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
        // The last object fills the hole, so removal takes constant time but does not keep the
        // order. With 5 objects and index 1 leaving, object 4 moves to slot 1 and its m_sceneIndex
        // becomes 1. The last object itself skips this, as moving it onto itself would leave a
        // null slot to dereference.
        if (index != m_objects.size() - 1) {
            m_objects[index] = std::move(m_objects.back());
            m_objects[index]->m_sceneIndex = static_cast<int32_t>(index);
        }
        m_objects.pop_back();
        Bury(std::move(owned));
    }
}

} // namespace engine
