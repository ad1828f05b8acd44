/*
 * Records a new component or a changed active flag on the object, then hands the consequences to
 * the scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string_view name) : m_scene(&scene) {
    SetName(name);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, ComponentTraits traits) {
    Component& added = *component;
    // Owner and traits are set before the scene is told, so OnComponentAdded sees them filled in.
    added.m_gameObject = this;
    added.m_phaseMask = traits.phaseMask;
    added.m_contactMask = traits.contactMask;
    added.m_executionOrder = traits.executionOrder;
    m_components.push_back(std::move(component));
    m_scene->OnComponentAdded(added);
    return added;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active)
        return;
    // The old value goes along so the scene can tell what changed.
    bool wasActive = m_activeInHierarchy;
    m_activeSelf = active;
    OnHierarchyChanged(wasActive);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    m_scene->OnHierarchyActivation(*this, wasActiveInHierarchy);
}

} // namespace engine
