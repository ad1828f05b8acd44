/*
 * Holds an object's components in one list and answers typed lookups on it, on its subtree and on
 * its ancestors. All lookups end in a linear walk of that list with ComponentCast, so T may also
 * be a base class or an interface the component implements. The child and parent lookups move
 * between objects through the Transform links and by default pass over objects that are not active
 * in the hierarchy. None of them caches a result.
 */
#pragma once
// A scene object: a name, tag, layer, active flag, one Transform and any number of components.
// Created and owned by its Scene; code that keeps one beyond the current call holds a Ref<GameObject>.

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/ComponentTraits.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
struct ContactDispatch;

class GameObject final : public Object {
public:
    Scene& scene() const { return *m_scene; }
    Transform& transform() const { return *m_transform; }

    const std::string& tag() const { return m_tag; }
    void SetTag(std::string_view tag) { m_tag = tag; }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activating creates and enables components that were waiting; deactivating disables the
    // subtree's components and stops their routines.
    void SetActive(bool active);

    bool keepAcrossScenes() const { return m_keepAcrossScenes; }
    void SetKeepAcrossScenes(bool keep) { m_keepAcrossScenes = keep; }

    // A Transform comes with the object: adding another is refused (logged) and returns the one it has.
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        // The traits have to be worked out here, where T is still known; the other overload
        // receives a plain Component pointer and can't tell which hooks the type overrides.
        return static_cast<T&>(
            AddComponent(std::make_unique<T>(std::forward<Args>(args)...), ComponentTraits::Of<T>()));
    }
    Component& AddComponent(std::unique_ptr<Component> component, ComponentTraits traits);

    // Lookups skip components that were destroyed this frame.
    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // Unfiltered, unlike the lookups: the list can still hold components that are no longer alive.
    // Adding to the list may reallocate it and invalidate iterators, though the components
    // themselves stay where they are.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Scene;
    friend class Transform;
    friend struct ContactDispatch;
    GameObject(Scene& scene, std::string_view name);
    void OnHierarchyChanged(bool wasActiveInHierarchy);

    Scene* m_scene;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    int32_t m_sceneIndex = -1;
    bool m_activeSelf = true;
    // Must be false throughout a subtree whenever it is false at its top: the child lookups return
    // at once on false and never look at the children.
    bool m_activeInHierarchy = true;
    bool m_keepAcrossScenes = false;
    bool m_destroyQueued = false;
    bool m_gone = false; // destroyed now; see Component::m_gone
};

// With several matches the first in list order wins; null when none is alive.
template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (c->IsAlive())
            if (T* found = ComponentCast<T>(c.get()))
                return found;
    return nullptr;
}

// Appends without clearing, which lets GetComponentsInChildren gather a whole subtree in one
// vector. A caller that reuses a vector empties it first.
template <class T> void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components)
        if (c->IsAlive())
            if (T* found = ComponentCast<T>(c.get()))
                out.push_back(found);
}

// Depth first, the object itself before its children: with children A and B, a match anywhere
// below A is returned before one on B itself.
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy)
        return nullptr;
    if (T* own = GetComponent<T>())
        return own;
    // A destroyed child is skipped with everything below it, even when includeInactive is set.
    for (Transform* child : m_transform->children())
        if (child->gameObject().IsAlive())
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive))
                return found;
    return nullptr;
}

// Same order and filters as GetComponentInChildren, but it goes on after a match, so the results
// are appended parents first.
template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy)
        return;
    GetComponents(out);
    for (Transform* child : m_transform->children())
        if (child->gameObject().IsAlive())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    // Starts at the object itself, then climbs to the root. An inactive object is stepped over
    // rather than ending the search, because an ancestor of it may still be active.
    for (Transform* t = m_transform; t; t = t->parent()) {
        const GameObject& object = t->gameObject();
        if (!includeInactive && !object.m_activeInHierarchy)
            continue;
        if (T* found = object.GetComponent<T>())
            return found;
    }
    return nullptr;
}

} // namespace engine
