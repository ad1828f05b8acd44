#pragma once
// A component: behaviour attached to a GameObject. Its hooks are called by the scene in this order:
//
//   OnCreate       once, when its object is first active in the hierarchy (at load: after every object
//                  of the file was built and its fields were read)
//   OnEnable       after OnCreate, and each time it becomes enabled and active again
//   OnStart        once, before its first OnFixedUpdate/OnUpdate (the next frame when made during play)
//   OnFixedUpdate  each fixed step;  OnUpdate, OnLateUpdate  each frame
//   OnDisable      each time it stops being enabled and active (disabled, object deactivated, destroyed)
//   OnDestroy      once, when it is destroyed, if OnCreate ran
//   OnApplicationPause(paused), OnApplicationQuit   when the app is sent to the background, resumes or quits
//   OnTransformParentChanged, OnTransformChildrenChanged   after its object's parent, or the set or
//                  order of its children, changed
//   OnTriggerEnter/Stay/Exit(other), OnCollisionEnter/Stay/Exit(collision)   after a physics step, to
//                  the live components of each of the two objects in contact: enter once, stay on
//                  every fixed step while touching, exit once (also when the other collider is
//                  disabled, deactivated or destroyed). May destroy, deactivate and add bodies: the
//                  physics world applies such changes at once but never to the hand-out in progress.
//
// Hooks are public so the scene can tell at compile time which phases a type overrides; only the
// overridden per-frame phases cost anything. Within a phase, lower ExecutionOrder runs first, then
// creation order. Deactivating the object stops the component's routines; disabling alone does not.
//
// Errors. A hook that throws is logged as one line naming the object, the component's type and the
// hook ("'door' Door.OnUpdate failed: ..."); the hook counts as having run and the frame goes on
// with the next component. No hook runs from a destructor of the engine's (Scene::ActivationBatch
// is closed by an explicit call), except scene teardown, whose OnDisable/OnDestroy run guarded. Programmer
// errors are assertions in Debug and Sanitize builds: calling an empty delegate, destroying a Transform,
// parenting or destroying across scenes.
//
// What each hook may call (every hook may read anything and log):
//   OnCreate       may: find, add components, create objects, start routines, subscribe.
//                  must not: rely on other objects' OnCreate having run (use OnStart for that).
//   OnEnable       may: subscribe, start routines, anything OnCreate may.  must not: destroy its own object.
//   OnStart        may: everything, other objects are created and enabled.  must not: call Scene::Step.
//   OnFixedUpdate, OnUpdate, OnLateUpdate
//                  may: everything, destruction is deferred to the end of the frame.
//                  must not: call Scene::Step, SendApplicationPause/Quit, or keep raw pointers past the
//                  frame.
//   OnDisable      may: unsubscribe, call its frame system (systems outlive the objects).
//                  must not: start routines (refused: the object is inactive), re-enable itself.
//   OnDestroy      may: release what it holds, call its frame system.  must not: create objects under itself.
//   OnApplicationPause, OnApplicationQuit   may: save, like OnUpdate.  must not: call Scene::Step.
//   OnTrigger*, OnCollision*   may: like OnUpdate, also destroy, deactivate, and add or remove bodies and
//                  colliders (the physics world never re-enters the hand-out in progress).  must not: step
//                  the scene.
//   OnTransform*Changed   may: like OnUpdate.  must not: change the hierarchy being reported on from inside
//                  the call in a way that re-enters it.

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

#include <cstdint>
#include <exception>
#include <typeinfo>

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct Time;
struct ContactDispatch;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    Scene& scene() const;
    const Time& time() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    int executionOrder() const { return m_executionOrder; }

    // Runs the routine at once up to its first wait. Refused (logged) while the object is inactive
    // or the component destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Authoring-time check, run by the content tool on every component it loads; may fix fields.
    virtual void OnValidate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class Scene;
    friend class GameObject;
    friend class detail::RoutineScheduler;
    friend struct ContactDispatch;

    GameObject* m_gameObject = nullptr;
    uint64_t m_sequence = 0;
    int m_executionOrder = 0;
    uint8_t m_phaseMask = 0;
    uint8_t m_contactMask = 0; // ContactKind bits of the contact hooks the type overrides
    bool m_enabled = true;
    bool m_created = false;
    bool m_live = false; // OnEnable ran and OnDisable has not
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    bool m_gone = false; // destroyed now; queue entries that still name it are dropped, not run
    int32_t m_phaseSlot[3] = {-1, -1, -1};
    int32_t m_firstRoutine = -1;
};

namespace detail {
// Logs the exception in flight as a failure of the hook; only inside a catch block. The owner is
// named like a component's hook ('object' Type.Hook); an owner that is not a component by its own
// name and type. `callee`, when given, is the type whose code failed for the owner (an animator's
// state behaviour) and goes before the hook.
void ReportHookFailure(const Object& owner, const char* hook,
                       const std::type_info* callee = nullptr) noexcept;
} // namespace detail

// Calls one hook of the component under the error policy above. Engine services call every game
// callback through it too (contacts, tween callbacks and setters, UI handlers, state behaviours),
// naming the object the callback belongs to.
template <class Call> void RunHook(const Object& owner, const char* hook, Call&& call) noexcept {
    try {
        call();
    } catch (...) {
        detail::ReportHookFailure(owner, hook);
    }
}

} // namespace engine
