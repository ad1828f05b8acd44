#pragma once
// The two kinds of listener list on the level event bus: without parameters, and with the
// parameters of the raise (the objects a LevelEventNotifier lists, an entry null when its object
// is gone, or none when code raises). Both are engine events, so a listener with an owner ends
// with it.

#include "engine/core/Object.h"
#include "engine/events/Event.h"

#include <span>

namespace Orvelle::Events {

using EventParameters = std::span<engine::Object* const>;
using ActionEvent = engine::Event<void()>;
using ParameterEvent = engine::Event<void(EventParameters)>;

} // namespace Orvelle::Events
