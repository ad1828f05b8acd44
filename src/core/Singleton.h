#pragma once
// Base of the few scene-wide components that other code reaches without a reference.
// The instance registers itself when it is created; see Algorithms of registration in Register().

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"

template <class T> class Singleton : public engine::Component {
public:
    bool verbose = true;
    bool keepAlive = false;
    bool duplicateAllow = true;

    // The current scene's run's registered instance; when none is registered or it was destroyed,
    // the current scene is searched for an active T, and whatever is found (possibly nothing) is registered.
    // A search walks the whole scene, so one that found nothing is trusted until the scene's
    // components change: callers may ask every frame for a singleton the level does not have.
    static T* Instance() {
        engine::Scene* scene = engine::Scene::Current();
        if (!scene)
            return nullptr;
        engine::Scene::Registration& registration = RegistrationIn(*scene);
        if (engine::Component* registered = registration.component.Get())
            return static_cast<T*>(registered);
        if (scene->componentStamp() == registration.missedAtStamp)
            return nullptr;
        T* found = scene->FindObjectOfType<T>();
        registration.component = found;
        if (!found)
            registration.missedAtStamp = scene->componentStamp();
        return found;
    }

    void OnCreate() override { Register(); }

    template <class Derived> static void ReflectSingleton(engine::TypeBuilder<Derived>& t) {
        t.Field("verbose", static_cast<bool Derived::*>(&Derived::verbose))
            .Field("keepAlive", static_cast<bool Derived::*>(&Derived::keepAlive))
            .Field("duplicateAllow", static_cast<bool Derived::*>(&Derived::duplicateAllow));
    }

protected:
    void Register() {
        T* self = dynamic_cast<T*>(static_cast<engine::Component*>(this));
        engine::Ref<engine::Component>& slot = RegistrationIn(scene()).component;
        engine::Component* registered = slot.Get();
        if (registered && registered != self) {
            if (duplicateAllow) {
                slot = self;
                return;
            }
            if (verbose)
                engine::Log::Info("Destroy duplicate singleton");
            scene().Destroy(gameObject());
            return;
        }
        if (!duplicateAllow && keepAlive)
            gameObject().SetKeepAcrossScenes(true);
        slot = self;
    }

    // One registration per T and run: in the scene, or for a scene of a host in the host's
    // persistent scene, so that a kept singleton stays registered across levels and two hosts in
    // one process each have their own.
    static engine::Scene::Registration& RegistrationIn(engine::Scene& scene) {
        engine::Scene& run = scene.host() ? scene.host()->persistentScene() : scene;
        return run.Registered(engine::RegistrationKind<T>());
    }
};
