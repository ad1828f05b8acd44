#pragma once
// Raises its event code on the level event bus, with its listed objects as parameters, when a
// scene reaction (a button, an animation) calls RaiseEvent. Its own onRaiseEvent subscribers run
// first. An unknown code is logged; the bus is then not raised.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "events/EventCode.h"

#include <vector>

namespace Orvelle::Events {

class LevelEventNotifier : public engine::Component {
public:
    engine::Event<void(LevelEventNotifier&)> onRaiseEvent;
    EventCode m_EventCode;
    std::vector<engine::Ref<engine::Object>> parameterObjects;

    void RaiseEvent();

    static void Reflect(engine::TypeBuilder<LevelEventNotifier>& t);

private:
    std::vector<engine::Object*> m_parameterArray; // reused, so raising does not allocate
    int m_raising = 0;
};

} // namespace Orvelle::Events
