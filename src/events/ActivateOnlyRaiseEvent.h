#pragma once
// Keeps its scene object hidden until a gameplay code is raised on the level event bus. When it
// starts it registers ActiveSceneObject for eventCode and deactivates its object, so the object
// must be active when the scene starts. Every later raise shows the object again (at once, or
// after delayTime seconds of game time run by the scene's ObjectHolder) and invokes
// onActiveEvent.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/events/SceneEvent.h"
#include "events/EventCodes.h"

#include <string_view>
#include <utility>

namespace Orvelle::Events {

class ActivateOnlyRaiseEvent : public engine::Component {
public:
    static constexpr int kExecutionOrder = 50;

    enum class ActivateBehaviour { Immediately = 0, Delay = 1 };

    ActivateBehaviour activateBehaviour = ActivateBehaviour::Immediately;
    float delayTime = 1.0f;
    GameplayEventCode eventCode = GameplayEventCode::OnUnlockNewToilet;
    engine::SceneEvent onActiveEvent;

    // Whether delayTime applies, so editors show it only then.
    bool DrawDelayTime() const { return activateBehaviour == ActivateBehaviour::Delay; }
    void ActiveSceneObject();

    void OnStart() override;

    static void Reflect(engine::TypeBuilder<ActivateOnlyRaiseEvent>& t);

private:
    void Activate();
};

} // namespace Orvelle::Events

template <> struct engine::EnumNames<Orvelle::Events::ActivateOnlyRaiseEvent::ActivateBehaviour> {
    using Behaviour = Orvelle::Events::ActivateOnlyRaiseEvent::ActivateBehaviour;
    static constexpr std::pair<Behaviour, std::string_view> values[] = {
        {Behaviour::Immediately, "Immediately"}, {Behaviour::Delay, "Delay"}};
};
