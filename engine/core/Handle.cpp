/*
 * Keeps the process-wide table that turns a HandleOwnerId back into its service. Registering and
 * retiring each raise the slot's generation, so an id matches only while the service that received
 * it is registered.
 */
#include "engine/core/Handle.h"

#include "engine/core/detail/Immortal.h"

#include <vector>

namespace engine {
namespace {

struct OwnerSlot {
    void* service = nullptr;
    uint32_t generation = 0;
};

struct Registry {
    std::vector<OwnerSlot> slots; // slot 0 stands for "no owner" and is never given out
    std::vector<uint32_t> free;
};

PLUMBROOK_IMMORTAL_CONSTINIT detail::Immortal<Registry> g_registry;

} // namespace

HandleOwner::HandleOwner(void* service) {
    Registry& registry = g_registry.value;
    if (registry.slots.empty())
        registry.slots.emplace_back();
    uint32_t slot;
    if (!registry.free.empty()) {
        // Takes the slot retired last. Its generation is kept: a first owner gets 1, retiring
        // makes it 2, the next owner gets 3, and an old id with 1 no longer matches.
        slot = registry.free.back();
        registry.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(registry.slots.size());
        registry.slots.emplace_back();
    }
    // Bound only after the table has grown, since growth can move the slots.
    OwnerSlot& entry = registry.slots[slot];
    entry.service = service;
    ++entry.generation;
    m_id = HandleOwnerId{slot, entry.generation};
}

HandleOwner::~HandleOwner() {
    Registry& registry = g_registry.value;
    OwnerSlot& entry = registry.slots[m_id.slot];
    entry.service = nullptr;
    ++entry.generation;
    registry.free.push_back(m_id.slot);
}

void* HandleOwner::Lookup(HandleOwnerId id) {
    const std::vector<OwnerSlot>& slots = g_registry.value.slots;
    // The bounds test must precede the indexing; slot 0 is the id of an empty handle.
    if (id.slot == 0 || id.slot >= slots.size())
        return nullptr;
    const OwnerSlot& entry = slots[id.slot];
    return entry.generation == id.generation ? entry.service : nullptr;
}

} // namespace engine
