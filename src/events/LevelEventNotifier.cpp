/*
 * Raises a content-defined event code with a list of objects as its parameters. RaiseEvent gathers
 * the objects, runs its own subscribers, then resolves the code and calls the bus.
 */
#include "events/LevelEventNotifier.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "events/LevelEventHandler.h"

#include <optional>
#include <stdexcept>

namespace Orvelle::Events {

void LevelEventNotifier::RaiseEvent() {
    // A raise from inside a raise of this notifier gets its own array, so the outer one stays intact.
    std::vector<engine::Object*> nestedArray;
    // The outermost raise, at depth 0, reuses the member array; one started by a listener sees
    // depth 1 and takes the local one.
    std::vector<engine::Object*>& array = m_raising == 0 ? m_parameterArray : nestedArray;
    array.clear();
    for (const engine::Ref<engine::Object>& object : parameterObjects)
        array.push_back(object.Get());

    // The destructor lowers the depth on the early return and on exceptions too; otherwise later
    // raises would never reuse the member array.
    struct RaiseScope {
        int& depth;
        explicit RaiseScope(int& d) : depth(d) { ++depth; }
        ~RaiseScope() { --depth; }
    } scope(m_raising);

    // The objects are already gathered but the code is not yet resolved, so a subscriber can still
    // change m_EventCode for this raise, but not its parameters.
    onRaiseEvent.Invoke(*this);
    std::optional<EventCodeValue> code;
    try {
        code = m_EventCode.eventCode();
    } catch (const std::invalid_argument& failure) {
        engine::Log::Error("LevelEventNotifier on '" + gameObject().name() +
                           "': m_EventCode: " + failure.what());
        return;
    }
    LevelEventHandler::Invoke(*code, {}, array);
}

void LevelEventNotifier::Reflect(engine::TypeBuilder<LevelEventNotifier>& t) {
    t.Field("m_EventCode", &LevelEventNotifier::m_EventCode)
        .Field("parameterObjects", &LevelEventNotifier::parameterObjects)
        .template Method<&LevelEventNotifier::RaiseEvent>("RaiseEvent");
}

} // namespace Orvelle::Events
