#pragma once
// An event code stored by name in content, e.g.
//   {"m_EventType": "Orvelle.Events.LevelEventCode", "m_EventCode": "OnWinLevel"}

#include "engine/content/TypeRegistry.h"
#include "events/EventCodeValue.h"

#include <string>

namespace Orvelle::Events {

struct EventCode {
    std::string m_EventType;
    std::string m_EventCode;

    // Throws std::invalid_argument when either name is unknown.
    EventCodeValue eventCode() const;
    operator EventCodeValue() const { return eventCode(); }

    static void Reflect(engine::TypeBuilder<EventCode>& t);
};

} // namespace Orvelle::Events
