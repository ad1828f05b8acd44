#pragma once
// The event-code families that content may name, by their qualified names
// ("Orvelle.Events.LevelEventCode"). Registering the same family again changes nothing.

#include "events/EventCodeValue.h"

#include <string_view>

namespace Orvelle::Events::EventCodeRegistry {

void Add(const EventCodeEnumeration& enumeration);
template <EventCodeEnum E> void Register() {
    Add(EventCodeEnumeration::Of<E>());
}

const EventCodeEnumeration* Find(std::string_view qualifiedName);

// Exact, case-sensitive names; throws std::invalid_argument for an unknown family or member.
EventCodeValue Resolve(std::string_view qualifiedName, std::string_view memberName);

} // namespace Orvelle::Events::EventCodeRegistry
