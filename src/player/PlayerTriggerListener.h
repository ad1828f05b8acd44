#pragma once
// Sits on the player character's trigger collider and forwards the trigger volumes it touches,
// filtered by tag, to whoever subscribes.

#include "engine/content/Reflect.h"
#include "engine/core/Collider.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"

#include <string>
#include <vector>

class PlayerTriggerListener : public engine::Component {
public:
    using ZoneEvent = engine::Event<void(engine::Collider&)>;

    ZoneEvent onZoneEnter;
    ZoneEvent onZoneStay;
    ZoneEvent onZoneExit;
    // A volume passes when its tag equals one of these exactly.
    std::vector<std::string> tagFilter{"Untagged"};

    bool PassesFilter(const engine::Collider& other) const;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<PlayerTriggerListener>& t);
};
