#pragma once
// Base of the few scene-wide components that other code reaches without a reference.
// The instance registers itself when it is created; see Algorithms of registration in Register().

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

template <class T> class Singleton : public engine::Component {
public:
    bool verbose = true;
    bool keepAlive = false;
    bool duplicateAllow = true;

    // The registered instance; when none is registered or it was destroyed, the current scene is
    // searched for an active T, and whatever is found (possibly nothing) is registered.
    // A search walks the whole scene, so one that found nothing is trusted until the scene's
    // components change: callers may ask every frame for a singleton the level does not have.
    static T* Instance() {
        if (T* registered = Registered().Get())
            return registered;
        engine::Scene* scene = engine::Scene::Current();
        static uint64_t missedAtStamp = 0;
        if (!scene || scene->componentStamp() == missedAtStamp)
            return nullptr;
        T* found = scene->FindObjectOfType<T>();
        Registered() = found;
        if (!found)
            missedAtStamp = scene->componentStamp();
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
        T* registered = Registered().Get();
        if (registered && registered != self) {
            if (duplicateAllow) {
                Registered() = self;
                return;
            }
            if (verbose)
                engine::Log::Info("Destroy duplicate singleton");
            scene().Destroy(gameObject());
            return;
        }
        if (!duplicateAllow && keepAlive)
            gameObject().SetKeepAcrossScenes(true);
        Registered() = self;
    }

    // One registration per T, shared by all instances; a function-local static because T is still
    // incomplete while Singleton<T> is being defined.
    static engine::Ref<T>& Registered() {
        static engine::Ref<T> instance;
        return instance;
    }
};
