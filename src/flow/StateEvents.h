#pragma once
// The ready-made events of the component state machine: something entering or leaving a trigger
// volume (optionally of one tag), and a delay after the state is entered.

#include "engine/core/GameObject.h"
#include "flow/StateMachineBehaviour.h"

#include <string>
#include <string_view>

namespace Tessmark::StateMachineBehaviour {

// A trigger volume as these events and the chasing behaviour see it: the objects that enter and
// leave it, and those inside in entry order. The physics contact relay (TriggerEvent) provides it;
// a field naming the volume holds the component and casts it when read.
class ITriggerVolume {
public:
    virtual ~ITriggerVolume() = default;
    virtual engine::Event<void(engine::GameObject&)>& VolumeEntered() = 0;
    virtual engine::Event<void(engine::GameObject&)>& VolumeExited() = 0;
    // The first object inside (in entry order) whose tag is tag; null when there is none.
    virtual engine::GameObject* FirstEnteredWithTag(std::string_view tag) = 0;
};

ITriggerVolume* AsTriggerVolume(const engine::Ref<engine::Component>& component);

// Fires (whether or not its state is current) for an object entering the volume, when tagCompare
// is empty or equals the object's tag.
class EnterTrigger : public StateEvent {
public:
    engine::Ref<engine::Component> trigger;
    std::string tagCompare;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<EnterTrigger>& t);

private:
    void OnEntered(engine::GameObject& other);
    engine::Ref<engine::Component> subscribedVolume;
};

class ExitTrigger : public StateEvent {
public:
    engine::Ref<engine::Component> trigger;
    std::string tagCompare;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ExitTrigger>& t);

private:
    void OnExited(engine::GameObject& other);
    engine::Ref<engine::Component> subscribedVolume;
};

// Fires `time` seconds of game time after its state is entered. Leaving the state does not cancel
// the delay; entering again restarts it.
class WaitTrigger : public StateEvent {
public:
    float time = 1.0f;

    void EnableTrigger() override;

    static void Reflect(engine::TypeBuilder<WaitTrigger>& t);
};

} // namespace Tessmark::StateMachineBehaviour
