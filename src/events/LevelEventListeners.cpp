/*
 * Connects the tuples set up in content to the level event bus. OnCreate resolves each tuple's two
 * names to a code and registers a listener that remembers the tuple's index; when the code is
 * raised, RaiseTuple invokes the scene event at that index.
 */
#include "events/LevelEventListeners.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "events/EventCode.h"
#include "events/LevelEventHandler.h"

#include <stdexcept>

namespace Orvelle::Events {

void LevelEventListeners::EventTuple::Reflect(engine::TypeBuilder<EventTuple>& t) {
    t.Field("eventType", &EventTuple::eventType)
        .Field("eventCode", &EventTuple::eventCode)
        .Field("sceneEvent", &EventTuple::sceneEvent);
}

bool LevelEventListeners::ContainsEvent(std::string_view eventCode) const {
    for (const EventTuple& tuple : listEvents)
        if (tuple.eventCode == eventCode)
            return true;
    return false;
}

void LevelEventListeners::OnCreate() {
    for (size_t i = 0; i < listEvents.size(); ++i) {
        // The try is inside the loop, so a bad name at index 0 does not keep index 1 from
        // registering. Resolve throws before anything is added.
        try {
            EventCodeValue code =
                EventCodeRegistry::Resolve(listEvents[i].eventType, listEvents[i].eventCode);
            // By index, so that the listener stays valid however the list is stored.
            LevelEventHandler::AddNewActionEvent(
                code, LevelEventHandler::Action::Lambda(this, [this, i] { RaiseTuple(i); }), this);
        } catch (const std::invalid_argument& failure) {
            engine::Log::Error("LevelEventListeners on '" + gameObject().name() + "': listEvents[" +
                               std::to_string(i) + "]: " + failure.what());
        }
    }
}

void LevelEventListeners::RaiseTuple(size_t index) {
    // The list is public and may have shrunk since OnCreate: with three tuples registered and two
    // left, the listener for index 2 does nothing.
    if (index < listEvents.size())
        listEvents[index].sceneEvent.Invoke();
}

void LevelEventListeners::Reflect(engine::TypeBuilder<LevelEventListeners>& t) {
    t.Field("listEvents", &LevelEventListeners::listEvents);
}

} // namespace Orvelle::Events
