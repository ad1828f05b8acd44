#pragma once
// Turns event codes into reactions bound in the scene: when created, it registers on the level
// event bus, for each tuple, a listener that invokes the tuple's scene event. Registrations last
// for the component's life. A tuple naming an unknown code is logged and registers nothing; the
// other tuples still register.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/events/SceneEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace Orvelle::Events {

class LevelEventListeners : public engine::Component {
public:
    struct EventTuple {
        std::string eventType; // the enumeration's qualified name, as in EventCode
        std::string eventCode; // the member's name
        engine::SceneEvent sceneEvent;

        EventTuple() = default;
        EventTuple(std::string eventType, std::string eventCode)
            : eventType(std::move(eventType)), eventCode(std::move(eventCode)) {}

        static void Reflect(engine::TypeBuilder<EventTuple>& t);
    };

    std::vector<EventTuple> listEvents;

    // Compares the member name only, not the enumeration.
    bool ContainsEvent(std::string_view eventCode) const;

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<LevelEventListeners>& t);

private:
    void RaiseTuple(size_t index);
};

} // namespace Orvelle::Events
