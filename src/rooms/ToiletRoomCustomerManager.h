#pragma once
// The two places near a room: one customer waiting at the door, one inside. Both are freed by
// the customers' own events, so nothing polls.

#include "core/ICustomer.h"
#include "engine/content/Reflect.h"

#include <deque>

class ToiletRoomCustomerManager : public engine::Component {
public:
    engine::Transform* customerEnterPoint() const { return m_CustomerDestinationEnterTransform.Get(); }
    engine::Transform* customerExitPoint() const { return m_CustomerDestinationExitTransform.Get(); }
    engine::Transform* customerPoopingPoint() const { return m_CustomerPoopingTransform.Get(); }
    engine::Transform* customerSelfiePoint() const { return m_CustomerSelfieTransform.Get(); }
    engine::Transform* customerQueuePoint() const { return m_CustomerDestinationQueueTransform.Get(); }

    // Customers holding the place at the door, and inside (0 or 1 each).
    int waitingCount() const;
    int insideCount() const { return m_CustomerInToilet.IsHeld() ? 1 : 0; }
    // The customer holding the place at the door, and inside; null when the place is free.
    ICustomer* waitingCustomer() const;
    ICustomer* insideCustomer() const {
        return m_CustomerInToilet.IsHeld() ? m_CustomerInToilet.customer : nullptr;
    }

    bool TryGoToQueue(ICustomer& customer, engine::Transform*& destinationTransform);
    bool TryGoIntoToiletRoom(ICustomer& customer);
    void OnCustomerGoIntoToilet(ICustomer& customer);
    void OnCustomerGoOutToilet(ICustomer& customer);

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ToiletRoomCustomerManager>& t);

private:
    // A customer destroyed while it holds a place would otherwise block the room for good.
    struct Holder {
        ICustomer* customer = nullptr;
        engine::Ref<engine::Component> component; // empty for customers that are not components
        bool isComponent = false;
        bool IsHeld() const { return customer && (!isComponent || component); }
        bool IsHeldBy(const ICustomer& other) const { return customer == &other && IsHeld(); }
    };
    static Holder MakeHolder(ICustomer& customer);

    engine::Ref<engine::Transform> m_CustomerDestinationQueueTransform;
    engine::Ref<engine::Transform> m_CustomerDestinationEnterTransform;
    engine::Ref<engine::Transform> m_CustomerDestinationExitTransform;
    engine::Ref<engine::Transform> m_CustomerPoopingTransform;
    engine::Ref<engine::Transform> m_CustomerSelfieTransform;
    Holder m_CustomerInToilet;
    std::deque<Holder> m_CustomerQueue;
};
