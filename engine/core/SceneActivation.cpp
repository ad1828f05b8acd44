// The scene's side of the component life cycle: batches, creation, enabling, starting.

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/PhaseList.h"
#include "engine/core/detail/SceneWalk.h"

#include <algorithm>

namespace engine {

// Takes components through OnCreate, OnEnable and OnStart, and back out of the frame when they go
// inactive. OnComponentAdded sends a new component straight to ActivateComponent, or into
// m_batched while a batch is open; closing the outermost batch sorts that list and activates it.
// Activation queues the first start in m_pendingStarts, which RunStarts works through, and a
// component enters the phase lists only once it has started. The flags on the component record how
// far it has come, so it can be activated and deactivated repeatedly.
Scene::ActivationBatch::ActivationBatch(Scene& scene) : m_scene(scene) {
    ++m_scene.m_batchDepth;
}

Scene::ActivationBatch::~ActivationBatch() {
    if (m_open)
        --m_scene.m_batchDepth;
}

void Scene::ActivationBatch::Close() {
    if (!m_open)
        return;
    // Cleared before any hook runs, so the destructor cannot lower the depth a second time.
    m_open = false;
    if (--m_scene.m_batchDepth == 0)
        m_scene.EndBatch();
}

void Scene::ActivateBatched() {
    if (m_batchDepth == 0)
        EndBatch();
}

void Scene::EndBatch() {
    if (m_batched.empty())
        return;
    WalkScope walk(*this);
    // Moved out first, because a hook may open a batch of its own and append to m_batched during
    // the loop below.
    std::vector<Component*> batched = std::move(m_batched);
    m_batched.clear();
    std::erase_if(batched, [](const Component* c) { return !c || c->m_gone; });
    std::sort(batched.begin(), batched.end(),
              [](const Component* a, const Component* b) { return RunsBefore(*a, *b); });
    for (Component* component : batched)
        ActivateComponent(*component);
    // Hand the capacity back, so that the next batch does not allocate again.
    if (m_batched.empty()) {
        batched.clear();
        m_batched.swap(batched);
    }
}

void Scene::OnComponentAdded(Component& component) {
    component.m_sequence = m_nextSequence++;
    GameObject& object = component.gameObject();
    if (!object.IsAlive()) {
        // It never runs and goes with its object.
        component.Unlink();
        Log::Error("component added to '" + object.name() + "' after it was destroyed");
        return;
    }
    if (m_batchDepth > 0)
        m_batched.push_back(&component);
    else
        ActivateComponent(component);
}

// May be called at any stage of a component's life: the flags skip what has already happened. A
// component that started earlier returns directly to its phases; one that has not must pass
// through RunStarts first.
void Scene::ActivateComponent(Component& c) {
    // Comes before the early return, so cached searches are refreshed even in an editing scene,
    // where no hook follows.
    ComponentsChanged();
    if (m_editing || !c.IsAlive() || !c.gameObject().activeInHierarchy())
        return;
    WalkScope walk(*this); // c is read after its hooks, which may destroy it
    if (!c.m_created) {
        // Set before the hook, so activating the component again from inside OnCreate does not
        // create it twice.
        c.m_created = true;
        RunHook(c, "OnCreate", [&] { c.OnCreate(); });
        if (!c.IsAlive() || !c.gameObject().activeInHierarchy())
            return;
    }
    if (!c.m_enabled || c.m_live)
        return;
    // Set before OnEnable, so a DeactivateComponent call from inside that hook sees a live
    // component and runs the matching OnDisable.
    c.m_live = true;
    RunHook(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.m_live)
        return;
    if (c.m_started) {
        AddToPhases(c);
    } else if (!c.m_startQueued) {
        // A component disabled and enabled again while it waits keeps its single queue entry.
        c.m_startQueued = true;
        m_pendingStarts.push_back(&c);
    }
}

void Scene::DeactivateComponent(Component& c) {
    if (!c.m_live)
        return;
    // Cleared before the hook, so a nested call returns at once. Routines are not stopped here;
    // callers that need that do it themselves.
    c.m_live = false;
    RemoveFromPhases(c);
    RunHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::OnHierarchyActivation(GameObject& root, bool wasActive) {
    Transform* parent = root.transform().parent();
    bool nowActive = root.m_activeSelf && (!parent || parent->gameObject().m_activeInHierarchy);
    if (nowActive == wasActive) {
        root.m_activeInHierarchy = nowActive;
        return;
    }
    WalkScope walk(*this);
    detail::SubtreeSnapshot snapshot(root);
    root.m_activeInHierarchy = nowActive;
    // Each object reads its parent's flag, so the snapshot must list parents first. All flags are
    // settled before the first hook runs.
    for (GameObject* object : snapshot.objects())
        if (object != &root)
            object->m_activeInHierarchy =
                object->m_activeSelf && object->transform().parent()->gameObject().m_activeInHierarchy;
    for (GameObject* object : snapshot.objects()) {
        if (!object->IsAlive())
            continue;
        detail::ForEachComponent(object->m_components, [&](Component& c) {
            // The object's own flag is tested too: a child that is switched off itself stays
            // inactive when its parent is activated, and its components are passed over.
            if (nowActive && object->m_activeInHierarchy) {
                if (m_batchDepth > 0)
                    m_batched.push_back(&c);
                else
                    ActivateComponent(c);
            } else if (!nowActive && !object->m_activeInHierarchy) {
                m_routines.StopAllOf(c);
                DeactivateComponent(c);
            }
        });
    }
}

void Scene::AddToPhases(Component& c) {
    // Bit p of the mask stands for phase p: a mask of 5 (binary 101) joins phases 0 and 2. The
    // slot is kept for the removal.
    for (int p = 0; p < kPhaseCount; ++p)
        if (c.m_phaseMask & (1u << p))
            c.m_phaseSlot[p] = m_phases[p].Add(&c);
}

void Scene::RemoveFromPhases(Component& c) {
    for (int p = 0; p < kPhaseCount; ++p) {
        if (c.m_phaseSlot[p] >= 0)
            m_phases[p].Remove(c.m_phaseSlot[p], &c);
        c.m_phaseSlot[p] = -1;
    }
}

void Scene::RunStarts() {
    if (m_pendingStarts.empty())
        return;
    // The list is empty again however the pass ends, so the next one starts clean.
    struct ClearOnExit {
        std::vector<Component*>& list;
        ~ClearOnExit() { list.clear(); }
    } clearOnExit{m_startingNow};
    // After the swap, whatever an OnStart enables is queued in m_pendingStarts and waits for the
    // next call.
    m_startingNow.swap(m_pendingStarts);
    // Components destroyed or moved away while waiting left a hole.
    std::erase_if(m_startingNow, [](const Component* c) { return !c || c->m_gone; });
    // Usually already in order; insertion sort keeps it stable without allocating.
    for (size_t i = 1; i < m_startingNow.size(); ++i) {
        Component* c = m_startingNow[i];
        size_t j = i;
        for (; j > 0 && RunsBefore(*c, *m_startingNow[j - 1]); --j)
            m_startingNow[j] = m_startingNow[j - 1];
        m_startingNow[j] = c;
    }
    for (size_t i = 0; i < m_startingNow.size(); ++i) {
        Component* c = m_startingNow[i];
        if (!c || c->m_gone)
            continue;
        // Cleared before the tests, so a component that was disabled while waiting can be queued
        // again when it is next enabled.
        c->m_startQueued = false;
        if (!c->m_live || c->m_started || !c->IsAlive())
            continue;
        c->m_started = true;
        RunHook(*c, "OnStart", [c] { c->OnStart(); });
        if (c->m_live && c->IsAlive())
            AddToPhases(*c);
    }
}

} // namespace engine
