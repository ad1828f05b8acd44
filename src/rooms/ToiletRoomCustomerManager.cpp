/*
 * Hands out the place at the door and the place inside, each to the first customer whose call
 * finds it free. Taking a place subscribes to the customer's event for leaving it, and the handler
 * of that event unsubscribes and frees the place. The two are independent: TryGoIntoToiletRoom
 * does not itself free the door, the customer's onGoIntoToilet event does.
 */
#include "rooms/ToiletRoomCustomerManager.h"

#include "engine/content/TypeRegistry.h"

// A customer that is also a Component is watched through a Ref, so its place falls free once it is
// destroyed. For another kind of customer the cast gives null, and the raw pointer alone holds the
// place until the event.
ToiletRoomCustomerManager::Holder ToiletRoomCustomerManager::MakeHolder(ICustomer& customer) {
    auto* component = dynamic_cast<engine::Component*>(&customer);
    return {&customer, engine::Ref<engine::Component>(component), component != nullptr};
}

int ToiletRoomCustomerManager::waitingCount() const {
    int count = 0;
    for (const Holder& holder : m_CustomerQueue)
        count += holder.IsHeld() ? 1 : 0;
    return count;
}

ICustomer* ToiletRoomCustomerManager::waitingCustomer() const {
    for (const Holder& holder : m_CustomerQueue)
        if (holder.IsHeld())
            return holder.customer;
    return nullptr;
}

bool ToiletRoomCustomerManager::TryGoToQueue(ICustomer& customer, engine::Transform*& destinationTransform) {
    destinationTransform = nullptr;
    // Clears out destroyed customers, with no unsubscribing since there is no object left to call.
    // As a customer is added just when the deque is empty, it holds at most one entry.
    while (!m_CustomerQueue.empty() && !m_CustomerQueue.front().IsHeld())
        m_CustomerQueue.pop_front();
    if (!m_CustomerQueue.empty())
        return false;
    customer.onGoIntoToilet().Subscribe<&ToiletRoomCustomerManager::OnCustomerGoIntoToilet>(this);
    m_CustomerQueue.push_back(MakeHolder(customer));
    destinationTransform = m_CustomerDestinationQueueTransform.Get();
    return true;
}

void ToiletRoomCustomerManager::OnCustomerGoIntoToilet(ICustomer& customer) {
    // An event from a customer that does not hold the place is ignored, so it can't free the place
    // of another.
    if (m_CustomerQueue.empty() || !m_CustomerQueue.front().IsHeldBy(customer))
        return;
    customer.onGoIntoToilet().Unsubscribe<&ToiletRoomCustomerManager::OnCustomerGoIntoToilet>(this);
    m_CustomerQueue.pop_front();
}

bool ToiletRoomCustomerManager::TryGoIntoToiletRoom(ICustomer& customer) {
    if (m_CustomerInToilet.IsHeld())
        return false;
    // Overwrites an empty holder or one whose customer was destroyed inside.
    m_CustomerInToilet = MakeHolder(customer);
    customer.onGoOutToilet().Subscribe<&ToiletRoomCustomerManager::OnCustomerGoOutToilet>(this);
    return true;
}

void ToiletRoomCustomerManager::OnCustomerGoOutToilet(ICustomer& customer) {
    if (!m_CustomerInToilet.IsHeldBy(customer))
        return;
    customer.onGoOutToilet().Unsubscribe<&ToiletRoomCustomerManager::OnCustomerGoOutToilet>(this);
    m_CustomerInToilet = {};
}

void ToiletRoomCustomerManager::OnDestroy() {
    // A customer may outlive the room (a room destroyed in play); it must not call into it afterwards.
    for (Holder& waiting : m_CustomerQueue)
        if (waiting.IsHeld())
            waiting.customer->onGoIntoToilet()
                .Unsubscribe<&ToiletRoomCustomerManager::OnCustomerGoIntoToilet>(this);
    if (m_CustomerInToilet.IsHeld())
        m_CustomerInToilet.customer->onGoOutToilet()
            .Unsubscribe<&ToiletRoomCustomerManager::OnCustomerGoOutToilet>(this);
    m_CustomerQueue.clear();
    m_CustomerInToilet = {};
}

void ToiletRoomCustomerManager::Reflect(engine::TypeBuilder<ToiletRoomCustomerManager>& t) {
    t.Field("m_CustomerDestinationQueueTransform",
            &ToiletRoomCustomerManager::m_CustomerDestinationQueueTransform)
        .Field("m_CustomerDestinationEnterTransform",
               &ToiletRoomCustomerManager::m_CustomerDestinationEnterTransform)
        .Field("m_CustomerDestinationExitTransform",
               &ToiletRoomCustomerManager::m_CustomerDestinationExitTransform)
        .Field("m_CustomerPoopingTransform", &ToiletRoomCustomerManager::m_CustomerPoopingTransform)
        .Field("m_CustomerSelfieTransform", &ToiletRoomCustomerManager::m_CustomerSelfieTransform);
}
