/*
 * Forwards a component's requests to its object and scene, and turns an exception thrown by a hook
 * into one log line. The accessors go through m_gameObject without a check, so the component must
 * be attached before they are used. Enabling is stored here and carried out by the scene, while
 * routines are held by the scene's scheduler with the component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace engine {

Component::~Component() = default;

namespace {

std::string TypeNameOf(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // The demangler returns a malloc'd buffer, so it must be released with std::free, not delete.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    std::string name = status == 0 && readable ? readable.get() : mangled;
    // Namespaces add nothing to a log line that also names the object.
    const size_t scope = name.rfind("::", name.find('<'));
    // Searching backwards from the first '<' keeps scopes inside template arguments out of it:
    // engine::Foo<game::Bar> gives Foo<game::Bar>. Without a '<' the whole name is searched.
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

} // namespace

void detail::ReportHookFailure(const Object& owner, const char* hook, const std::type_info* callee) noexcept {
    try {
        std::string what = "unknown exception";
        try {
            // Rethrows the exception being handled to read its message; with none in flight this
            // would end the process.
            throw;
        } catch (const std::exception& failure) {
            what = failure.what();
        } catch (...) {
        }
        const auto* component = dynamic_cast<const Component*>(&owner);
        const std::string& name = component ? component->gameObject().name() : owner.name();
        std::string line = "'" + name + "' " + TypeNameOf(typeid(owner)) + ".";
        if (callee)
            line += TypeNameOf(*callee) + ".";
        Log::Error(line + hook + " failed: " + what);
    } catch (...) {
        // Out of memory while reporting: the failure stays unreported rather than ending the process.
    }
}

Transform& Component::transform() const {
    return m_gameObject->transform();
}
Scene& Component::scene() const {
    return m_gameObject->scene();
}
const Time& Component::time() const {
    return m_gameObject->scene().time();
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_gameObject->activeInHierarchy() && IsAlive();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    // Stored before the scene is told, so code run by the activation already reads the new value.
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
    // Only the object's state is tested: a disabled component on an active object can still start
    // routines.
    if (!m_gameObject->activeInHierarchy()) {
        Log::Error("routine not started: '" + m_gameObject->name() + "' is inactive");
        return {};
    }
    return scene().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
    scene().routines().Stop(handle);
    // Clears the caller's handle too; other copies of it are left as they were.
    handle = {};
}

void Component::StopAllRoutines() {
    scene().routines().StopAllOf(*this);
}

} // namespace engine
