#include "events/EventCode.h"

#include "events/EventCodeRegistry.h"

namespace Orvelle::Events {

EventCodeValue EventCode::eventCode() const {
    return EventCodeRegistry::Resolve(m_EventType, m_EventCode);
}

void EventCode::Reflect(engine::TypeBuilder<EventCode>& t) {
    t.Field("m_EventType", &EventCode::m_EventType).Field("m_EventCode", &EventCode::m_EventCode);
}

} // namespace Orvelle::Events
