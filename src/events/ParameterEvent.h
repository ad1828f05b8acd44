#pragma once
// Listeners on the level event bus that receive the parameters of the raise: the objects a
// LevelEventNotifier lists (an entry is null when its object is gone), or none when code raises.

#include "engine/core/Object.h"
#include "events/EventListenerList.h"

#include <span>

namespace Orvelle::Events {

using EventParameters = std::span<engine::Object* const>;
using ParameterEvent = EventListenerList<EventParameters>;

} // namespace Orvelle::Events
