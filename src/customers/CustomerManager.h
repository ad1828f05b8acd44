#pragma once
// Runs one endless chain of customers per open room: when a room's reveal completes, a customer is
// sent to its waiting place, and whenever the waiting customer walks in, the next one is sent. All
// spawns, across rooms, are spaced by one delay, in request order.
//
// One chain per room: a second reveal of a room starts nothing. A customer the room refuses goes
// back to the provider. A sent customer that is destroyed before it goes in is replaced, so its
// room's chain goes on. A customer that needs more paper than its room can ever hold is not sent
// there (said once per room) and the room gets another.

#include "core/ICustomer.h"
#include "data/Variable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"

#include <vector>

class ToiletRoom;

class CustomerManager : public engine::Component {
public:
    ICustomerProvider* customerProvider() const;
    ICustomer* RequestCustomer();
    void RequestCustomerGoToQueue(ToiletRoom& toiletRoom);
    void OnUnlockedCompleted(ToiletRoom& toiletRoom);
    void OnCustomerGoIntoToilet(ICustomer& customer);

    engine::Transform* customerSpawnTransform() const { return m_CustomerSpawnTransform.Get(); }
    // Customers sent to a room and not yet gone in.
    size_t customersInQueue() const { return m_CustomerInQueue.size(); }
    // The room's chain was started (its reveal completed); it then runs for the rest of the level.
    bool HasChain(const ToiletRoom& toiletRoom) const;
    // Seconds between two spawns, across all rooms.
    float spawnDelay() const { return m_CustomerSpawnDelayTime ? m_CustomerSpawnDelayTime->Value() : 0.0f; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CustomerManager>& t);

private:
    struct Sent {
        engine::Ref<engine::Component> customer;
        ICustomer* contract;
        engine::Ref<ToiletRoom> room;
    };

    engine::Routine InitializeCustomer_CR(engine::Ref<ToiletRoom> toiletRoom);
    void SpawnFor(const engine::Ref<ToiletRoom>& toiletRoom);
    bool FitsRoom(ICustomer& customer, ToiletRoom& toiletRoom);
    void ListenToRooms(bool listen);

    engine::Ref<engine::Component> m_CustomerProvider;
    engine::Ref<FloatVariable> m_CustomerSpawnDelayTime;
    engine::Ref<engine::Transform> m_CustomerSpawnTransform;
    double m_lastTimeSinceCustomerGone = 0.0;
    std::vector<engine::Ref<ToiletRoom>> m_ToiletRooms;
    std::vector<Sent> m_CustomerInQueue;
    std::vector<engine::Ref<ToiletRoom>> m_chains;
    std::vector<engine::Ref<ToiletRoom>> m_reportedTooMuchPaper;
    bool m_reportedNoProvider = false;
};
