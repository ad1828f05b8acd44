#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }
Scene& Component::scene() const { return m_gameObject->scene(); }
const Time& Component::time() const { return m_gameObject->scene().time(); }

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject->activeInHierarchy() && IsAlive(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Scene& owner = scene();
    if (enabled)
        owner.ActivateComponent(*this);
    else
        owner.DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsAlive()) {
        Log::Error("routine not started: '" + m_gameObject->name() + "' is destroyed");
        return {};
    }
    if (!m_gameObject->activeInHierarchy()) {
        Log::Error("routine not started: '" + m_gameObject->name() + "' is inactive");
        return {};
    }
    return scene().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
    scene().routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() { scene().routines().StopAllOf(*this); }

} // namespace engine
