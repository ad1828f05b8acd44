#pragma once
// One handle style for what a service owns and hands out (routines, tweens, physics bodies,
// colliders and joints, audio voices): the owner, a slot of the owner's pool and the slot's
// generation. The owner is named by a slot in a process-wide registry that outlives every scene and
// service: a service registers when made (a HandleOwner member) and retires when destroyed, so a
// handle that outlives its service (its scene unloaded, another host's audio gone) resolves to no
// owner and reads as a handle of something that ended: not alive, every call on it does nothing.
// A handle never holds a pointer. Registry slots are reused with a new generation, so a service made
// where an old one was does not answer the old one's handles. Main thread only.

#include <cstdint>

namespace engine {

struct HandleOwnerId {
    uint32_t slot = 0; // 0: no owner
    uint32_t generation = 0;
    bool operator==(const HandleOwnerId&) const = default;
};

struct Handle {
    HandleOwnerId owner;
    uint32_t index = 0;
    uint32_t generation = 0;
    bool empty() const { return owner.slot == 0; }
    bool operator==(const Handle&) const = default;
};

// A service's entry in the registry, for the service's lifetime.
class HandleOwner {
public:
    explicit HandleOwner(void* service);
    ~HandleOwner();
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;

    HandleOwnerId id() const { return m_id; }
    Handle Make(uint32_t index, uint32_t generation) const { return Handle{m_id, index, generation}; }
    bool Owns(const Handle& handle) const { return !handle.empty() && handle.owner == m_id; }

    // The service that registered `id`, or null once it retired. T is the registering type.
    template <class T> static T* Find(HandleOwnerId id) { return static_cast<T*>(Lookup(id)); }

private:
    static void* Lookup(HandleOwnerId id);
    HandleOwnerId m_id;
};

} // namespace engine
