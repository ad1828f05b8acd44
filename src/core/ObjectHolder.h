#pragma once
// The parent of objects created at run time that must not move with their creator, and the
// component that runs delayed routines for objects that are inactive. It is registered as the
// singleton of all components, so Instance() hands out an engine::Component.

#include "core/Singleton.h"

class ObjectHolder : public Singleton<engine::Component> {
public:
    // The registered instance; when it is gone, the search looks for an ObjectHolder, not for any
    // component, so delayed work never lands on an unrelated object that may be switched off.
    static engine::Component* Instance() {
        engine::Scene* scene = engine::Scene::Current();
        if (!scene)
            return nullptr;
        engine::Ref<engine::Component>& registered = RegistrationIn(*scene).component;
        if (engine::Component* component = registered.Get())
            return component;
        ObjectHolder* found = scene->FindObjectOfType<ObjectHolder>();
        registered = found;
        return found;
    }

    static void Reflect(engine::TypeBuilder<ObjectHolder>& t);
};
