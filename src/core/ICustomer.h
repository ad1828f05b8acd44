#pragma once
// A customer as rooms and the customer manager see it. Every event carries the customer that raises it.

#include "engine/content/EnumNames.h"
#include "engine/core/Transform.h"
#include "engine/events/Event.h"

#include <string_view>
#include <utility>

enum class CustomerBehaviour { Pooping = 0, PoopingAndReading = 1, Selfie = 2 };

inline constexpr int kCustomerBehaviourCount = 3;

template <> struct engine::EnumNames<CustomerBehaviour> {
    static constexpr std::pair<CustomerBehaviour, std::string_view> values[] = {
        {CustomerBehaviour::Pooping, "Pooping"},
        {CustomerBehaviour::PoopingAndReading, "PoopingAndReading"},
        {CustomerBehaviour::Selfie, "Selfie"},
    };
};

class IToiletRoom;

class ICustomer {
public:
    using CustomerEvent = engine::Event<void(ICustomer&)>;

    virtual ~ICustomer() = default;
    // Raised first thing when the customer is sent to a room's queue.
    virtual CustomerEvent& onGoToQueue() = 0;
    // Raised when it leaves the waiting place and walks into the room.
    virtual CustomerEvent& onGoIntoToilet() = 0;
    // Raised when it leaves the room after use.
    virtual CustomerEvent& onGoOutToilet() = 0;
    // Raised when it is back at its spawn point: the visit is over.
    virtual CustomerEvent& onBackToSpawnPoint() = 0;

    virtual int paperConsumeCount() const = 0;
    virtual int paidMoney() const = 0;
    virtual CustomerBehaviour customerBehaviour() const = 0;
    virtual engine::Transform* customerTransform() = 0;
    virtual engine::Transform* customerSpawnTransform() = 0;
    virtual void SetCustomerSpawnTransform(engine::Transform* spawn) = 0;

    // Walk to destination (the waiting point from TryGoToQueue) and wait until the room lets it in.
    virtual void GoToToiletQueue(IToiletRoom& toiletRoom, engine::Transform* destination) = 0;
    // Stop waiting, go in and use the room; then OnUsingToiletCompleted and GoOutToilet.
    virtual void GoIntoToilet(IToiletRoom& toiletRoom) = 0;
    // Walk to the exit point, pay, walk back to the spawn point.
    virtual void GoOutToilet(IToiletRoom& toiletRoom) = 0;
};

class ICustomerProvider {
public:
    virtual ~ICustomerProvider() = default;
    // A customer whose object is active, ready to be placed and sent; null only when the provider
    // has nothing to make customers from (said in its log).
    virtual ICustomer* RequestCustomer() = 0;
    // Takes back a customer handed out but never sent anywhere; it is handed out again after the
    // customers already waiting.
    virtual void ReturnCustomer(ICustomer& customer) = 0;
};
