/*
 * Keeps a chain of customers going for each unlocked room. The unlock event starts the chain; a
 * request waits for its turn, then SpawnFor takes a customer from the provider and sends it to the
 * door. When that customer goes in, its event requests the next one, and OnUpdate does the same
 * for a customer destroyed before that. All rooms share one clock, m_lastTimeSinceCustomerGone,
 * which spaces the arrivals, and m_CustomerInQueue holds those sent but not yet inside.
 */
#include "customers/CustomerManager.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "flow/CommonRoutine.h"
#include "rooms/ToiletRoom.h"

#include <algorithm>

namespace {

// Compares addresses; a reference whose object is gone gives null and matches nothing.
template <class T> bool Contains(const std::vector<engine::Ref<T>>& list, const T& item) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.Get() == &item; });
}

// Matched on the manager when it is removed, so two managers never remove each other's.
engine::Delegate<void()> RevealHandler(CustomerManager* manager, ToiletRoom* room) {
    return engine::Delegate<void()>::Lambda(manager,
                                            [manager, room] { manager->OnUnlockedCompleted(*room); });
}

} // namespace

// Null both when nothing is set and when the component set is not a provider.
ICustomerProvider* CustomerManager::customerProvider() const {
    return dynamic_cast<ICustomerProvider*>(m_CustomerProvider.Get());
}

ICustomer* CustomerManager::RequestCustomer() {
    ICustomerProvider* provider = customerProvider();
    // Every room's requests pass through here, so the error is logged once and not per request.
    if (!provider && !m_reportedNoProvider) {
        m_reportedNoProvider = true;
        engine::Log::Error("CustomerManager '" + gameObject().name() +
                           "': m_CustomerProvider is not set to a customer provider; no customer comes");
    }
    return provider ? provider->RequestCustomer() : nullptr;
}

void CustomerManager::OnCreate() {
    std::vector<ToiletRoom*> rooms;
    // Rooms are gathered once, here, and the unlock listeners are added to these.
    scene().FindObjectsOfType(rooms, true);
    for (ToiletRoom* room : rooms)
        m_ToiletRooms.emplace_back(room);
    ListenToRooms(true);
}

void CustomerManager::OnDestroy() {
    ListenToRooms(false);
}

void CustomerManager::ListenToRooms(bool listen) {
    for (const engine::Ref<ToiletRoom>& room : m_ToiletRooms)
        if (ToiletRoom* live = room.Get()) {
            if (listen)
                live->OnUnlockRoomCompleted.AddListener(RevealHandler(this, live));
            else
                live->OnUnlockRoomCompleted.RemoveListener(RevealHandler(this, live));
        }
}

bool CustomerManager::HasChain(const ToiletRoom& toiletRoom) const {
    return Contains(m_chains, toiletRoom);
}

void CustomerManager::OnUnlockedCompleted(ToiletRoom& toiletRoom) {
    // A repeated unlock event would otherwise start a second chain and send the room two customers
    // at a time.
    if (Contains(m_chains, toiletRoom))
        return;
    m_chains.emplace_back(&toiletRoom);
    StartRoutine(InitializeCustomer_CR(engine::Ref<ToiletRoom>(&toiletRoom)));
}

engine::Routine CustomerManager::InitializeCustomer_CR(engine::Ref<ToiletRoom> toiletRoom) {
    if (ToiletRoom* room = toiletRoom.Get())
        RequestCustomerGoToQueue(*room);
    co_await engine::NextFrame();
}

void CustomerManager::RequestCustomerGoToQueue(ToiletRoom& toiletRoom) {
    const double now = scene().time().time;
    // The field holds the earliest moment the next customer may come; one in the past is moved up
    // to now. With a spawn delay of 3, three requests at time 10 wait 0, 3 and 6 seconds and leave
    // the field at 19.
    if (m_lastTimeSinceCustomerGone <= now)
        m_lastTimeSinceCustomerGone = now;
    const float delay = static_cast<float>(std::max(m_lastTimeSinceCustomerGone - now, 0.0));
    // The room is captured as a reference that can expire, so SpawnFor can tell if it was
    // destroyed during the delay.
    StartRoutine(Tessmark::CommonRoutine::Delay(
        delay, false, [this, room = engine::Ref<ToiletRoom>(&toiletRoom)] { SpawnFor(room); }));
    m_lastTimeSinceCustomerGone += spawnDelay();
}

bool CustomerManager::FitsRoom(ICustomer& customer, ToiletRoom& toiletRoom) {
    const int capacity = toiletRoom.paperCapacity();
    // A negative capacity means no limit. With a capacity of 3, a customer using 3 rolls fits and
    // one using 4 does not.
    if (capacity < 0 || customer.paperConsumeCount() <= capacity)
        return true;
    if (!Contains(m_reportedTooMuchPaper, toiletRoom)) {
        m_reportedTooMuchPaper.emplace_back(&toiletRoom);
        engine::Log::Error("CustomerManager: a customer uses " +
                           std::to_string(customer.paperConsumeCount()) + " rolls but room '" +
                           toiletRoom.gameObject().name() + "' holds at most " + std::to_string(capacity) +
                           "; such customers are not sent there");
    }
    return false;
}

void CustomerManager::SpawnFor(const engine::Ref<ToiletRoom>& toiletRoom) {
    ToiletRoom* room = toiletRoom.Get();
    if (!room)
        return;
    ICustomer* customer = RequestCustomer();
    if (!customer)
        return;
    if (!FitsRoom(*customer, *room)) {
        customerProvider()->ReturnCustomer(*customer);
        // The new request takes its own turn on the shared clock, so the retry waits out the spawn
        // delay instead of looping at once.
        RequestCustomerGoToQueue(*room);
        return;
    }
    customer->SetCustomerSpawnTransform(m_CustomerSpawnTransform.Get());
    // Placed before the visit begins, while the agent is off and cannot undo it. Without a spawn
    // transform the customer starts from where it is.
    if (engine::Transform* spawn = m_CustomerSpawnTransform.Get())
        customer->customerTransform()->SetPosition(spawn->position());
    engine::Transform* destination = nullptr;
    if (!room->TryGoToQueue(*customer, destination)) {
        engine::Log::Error("CustomerManager: room '" + room->gameObject().name() +
                           "' refused a customer at its waiting place; it goes back to the provider");
        customerProvider()->ReturnCustomer(*customer);
        return;
    }
    customer->GoToToiletQueue(*room, destination);
    customer->onGoIntoToilet().Subscribe<&CustomerManager::OnCustomerGoIntoToilet>(this);
    // The reference shows whether the customer still exists; the plain pointer is kept for
    // comparing with the event's sender and is not followed.
    m_CustomerInQueue.push_back(
        {engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(customer)), customer, toiletRoom});
}

void CustomerManager::OnCustomerGoIntoToilet(ICustomer& customer) {
    // Each sending subscribes anew, so a customer sent again later would otherwise be heard twice.
    customer.onGoIntoToilet().Unsubscribe<&CustomerManager::OnCustomerGoIntoToilet>(this);
    const auto sent = std::find_if(m_CustomerInQueue.begin(), m_CustomerInQueue.end(),
                                   [&](const Sent& s) { return s.contract == &customer; });
    if (sent == m_CustomerInQueue.end())
        return;
    // Copied first, because erasing the entry destroys the reference in it.
    const engine::Ref<ToiletRoom> room = sent->room;
    m_CustomerInQueue.erase(sent);
    if (ToiletRoom* live = room.Get())
        RequestCustomerGoToQueue(*live);
}

// A customer destroyed on its way or at the door never goes in; without this its room would wait
// for it for ever.
void CustomerManager::OnUpdate() {
    for (size_t i = 0; i < m_CustomerInQueue.size();) {
        if (m_CustomerInQueue[i].customer) {
            ++i;
            continue;
        }
        const engine::Ref<ToiletRoom> room = m_CustomerInQueue[i].room;
        // The index stays put after an erase, as the next entry has moved into its place: in a
        // list of live, destroyed, live, the third is then checked at index 1.
        m_CustomerInQueue.erase(m_CustomerInQueue.begin() + static_cast<std::ptrdiff_t>(i));
        if (ToiletRoom* live = room.Get())
            RequestCustomerGoToQueue(*live);
    }
}

void CustomerManager::Reflect(engine::TypeBuilder<CustomerManager>& t) {
    t.Field("m_CustomerProvider", &CustomerManager::m_CustomerProvider)
        .Field("m_CustomerSpawnDelayTime", &CustomerManager::m_CustomerSpawnDelayTime)
        .Field("m_CustomerSpawnTransform", &CustomerManager::m_CustomerSpawnTransform);
}
