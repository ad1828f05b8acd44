#pragma once
// A staff member (the player) as rooms and the paper desk see it.

#include "engine/core/GameObject.h"
#include "engine/events/Event.h"

class PPrefFloat;

class IStaff {
public:
    virtual ~IStaff() = default;
    virtual engine::Event<void()>& onCleanToilet() = 0;
    virtual engine::Event<void()>& onCleanToiletCompleted() = 0;
    // Raised when a paper roll is handed over; the carried stack takes it.
    virtual engine::Event<void(engine::GameObject*)>& onAddToiletPaper() = 0;
    // The provider that GetToiletPaper asks; with several handlers the last one's result counts.
    virtual engine::Event<engine::GameObject*()>& onGetToiletPaper() = 0;

    virtual engine::Transform* staffTransform() = 0;
    // Seconds that one cleaning by this staff member lasts.
    virtual PPrefFloat* cleaningDuration() = 0;

    virtual void OnCleanToilet() = 0;
    virtual void OnCleanToiletCompleted() = 0;
    virtual void OnAddToiletPaper(engine::GameObject* toiletPaper) = 0;
    // One roll taken from the staff member; null when it carries none or no provider is set.
    virtual engine::GameObject* GetToiletPaper() = 0;
};
