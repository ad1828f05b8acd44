/*
 * Adds collected fees to the stored budget and spends that budget on purchasables the player walks
 * up to. A payment is settled first, in the budget and on the purchasable; the bills flown
 * afterwards only show it and time its completion. Each payment occupies a Flight slot shared by
 * the routine that launches bills, the callbacks that land them and OnDisable, which ends payments
 * early. They find it by slot number, because m_Flights may grow and move its elements while a
 * payment runs.
 */
#include "logistics/PlayerBudgetManager.h"

#include "core/ObjectHolder.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "logistics/MoneyRules.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"

#include <cmath>

namespace {
constexpr std::string_view kPurchasableTag = "Purchasable";
// Used for both the move and the bill's own punch, so the two end together.
constexpr float kBillFlightSeconds = 0.5f;
} // namespace

void PlayerBudgetManager::Reflect(engine::TypeBuilder<PlayerBudgetManager>& t) {
    t.Field("m_PlayerBudget", &PlayerBudgetManager::m_PlayerBudget)
        .Field("m_MoneyFireRate", &PlayerBudgetManager::m_MoneyFireRate)
        .Field("m_MoneyPool", &PlayerBudgetManager::m_MoneyPool)
        .Field("m_Player", &PlayerBudgetManager::m_Player)
        .Field("m_PlayerTriggerListener", &PlayerBudgetManager::m_PlayerTriggerListener);
}

// The pool must be bound before a purchase takes bills from it. It gets the object holder's
// transform, or null when there is none, and calls back here as bills are taken and returned.
void PlayerBudgetManager::OnCreate() {
    using Callback = Orvelle::Optimizations::SceneObjectPoolSO::Callback;
    if (auto* pool = m_MoneyPool.Get()) {
        engine::Component* holder = ObjectHolder::Instance();
        pool->InitializedPool(holder ? &holder->transform() : nullptr, {},
                              Callback::Of<&PlayerBudgetManager::OnTakeBill>(this),
                              Callback::Of<&PlayerBudgetManager::OnReturnBill>(this), {});
    }
}

void PlayerBudgetManager::OnEnable() {
    if (Player* player = m_Player.Get())
        player->onEnterToiletCollectingMoneyArea()
            .Subscribe<&PlayerBudgetManager::OnEnterToiletCollectingMoneyArea>(this);
    if (PlayerTriggerListener* listener = m_PlayerTriggerListener.Get())
        listener->onZoneEnter.Subscribe<&PlayerBudgetManager::OnEnterPurchasablePlace>(this);
}

// Completing a flight clears its active flag, so a bill that lands later is merely returned to the
// pool. Its slot stays taken until inFlight is back to 0.
void PlayerBudgetManager::OnDisable() {
    if (Player* player = m_Player.Get())
        player->onEnterToiletCollectingMoneyArea()
            .Unsubscribe<&PlayerBudgetManager::OnEnterToiletCollectingMoneyArea>(this);
    if (PlayerTriggerListener* listener = m_PlayerTriggerListener.Get())
        listener->onZoneEnter.Unsubscribe<&PlayerBudgetManager::OnEnterPurchasablePlace>(this);
    // Payments cut off here were already taken from the money: the rooms they complete open now.
    for (Flight& flight : m_Flights)
        if (flight.active)
            Complete(flight);
}

void PlayerBudgetManager::OnTakeBill(const engine::Ref<engine::GameObject>& bill) {
    if (!bill)
        return;
    bill->SetActive(true);
    // A reused bill still has the position of its last landing and whatever scale its punch left,
    // so both are reset here; the routine then sets the starting position.
    bill->transform().SetLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}

void PlayerBudgetManager::OnReturnBill(const engine::Ref<engine::GameObject>& bill) {
    if (bill)
        bill->SetActive(false);
}

void PlayerBudgetManager::OnEnterToiletCollectingMoneyArea(engine::Collider& collider) {
    ToiletRoom* room = collider.gameObject().GetComponentInParent<ToiletRoom>(true);
    PPrefInt* budget = m_PlayerBudget.Get();
    Player* player = m_Player.Get();
    if (!room || !budget || !player)
        return;
    // The room is asked for its fee only after room, budget and player are all known to exist, so
    // no fee is taken out of a room with nowhere to go.
    const int fee = room->CollectToiletFee(*player);
    if (fee <= 0)
        return;
    bool saturated = false;
    budget->Set(MoneyRules::SaturatingAdd(budget->Get(), fee, saturated));
    if (saturated && !m_reportedFullBudget) {
        m_reportedFullBudget = true;
        engine::Log::Error("player budget: the money reached the largest amount it can hold; what "
                           "was collected beyond it is lost");
    }
}

void PlayerBudgetManager::OnEnterPurchasablePlace(engine::Collider& collider) {
    if (!collider.gameObject().CompareTag(kPurchasableTag))
        return;
    if (IPurchasable* purchasable = collider.gameObject().GetComponentInParent<IPurchasable>(true))
        Purchase(*purchasable);
}

void PlayerBudgetManager::Purchase(IPurchasable& purchasable) {
    PPrefInt* budget = m_PlayerBudget.Get();
    if (!budget)
        return;
    const int price = purchasable.price();
    if (price <= 0) {
        // Nothing is due: a room still locked at this point was fully paid without opening.
        purchasable.OnPurchaseCompleted();
        return;
    }
    const int money = budget->Get();
    if (money < 1)
        return;
    const int pay = money < price ? money : price;
    // One bill flies for every two money units, rounded up. With a unit of 10, paying 70 gives
    // ceil(70 / 20) = 4 bills, and paying 5 still gives 1.
    const int length =
        static_cast<int>(std::ceil(static_cast<double>(pay) / (2.0 * MoneyRules::MoneyUnit())));
    budget->Set(money - pay);
    purchasable.OnPurchase(pay);
    // The price is read again after OnPurchase has counted the payment. With 70 in hand and 100
    // due, a purchasable that then reports 30 gets its bills but no completion.
    const bool completes = purchasable.price() == 0;
    StartRoutine(PlayPurchaseAnimation_CR(StartFlight(purchasable, length, completes)));
}

// Claims the first free slot, or appends one, and fills it for a new payment. inFlight needs no
// reset: a new slot starts at 0 and a reused one has come back to 0.
size_t PlayerBudgetManager::StartFlight(IPurchasable& purchasable, int length, bool completes) {
    size_t slot = 0;
    // A slot is reused once its payment ended and its last bill landed.
    while (slot < m_Flights.size() && (m_Flights[slot].active || m_Flights[slot].inFlight > 0))
        ++slot;
    if (slot == m_Flights.size())
        m_Flights.emplace_back();
    // Taken only after emplace_back, which may move the elements and would leave an earlier
    // reference dangling.
    Flight& flight = m_Flights[slot];
    flight.bills.clear(); // keeps its capacity for the next payment
    // Kept beside the raw interface pointer so later steps can test whether the purchasable still
    // exists before calling it.
    flight.purchasableOwner = dynamic_cast<engine::Object*>(&purchasable);
    flight.purchasable = &purchasable;
    flight.length = length;
    flight.completes = completes;
    flight.punchStarted = false;
    flight.destinationPunch = engine::Tween();
    flight.active = true;
    return slot;
}

// Ends a payment and, if it covered the whole price, tells the purchasable. active is cleared
// before that call, so a path that checks the flag cannot complete the same payment twice.
void PlayerBudgetManager::Complete(Flight& flight) {
    flight.active = false;
    flight.destinationPunch.Kill();
    if (flight.completes && flight.purchasableOwner)
        flight.purchasable->OnPurchaseCompleted();
}

engine::Routine PlayerBudgetManager::PlayPurchaseAnimation_CR(size_t slot) {
    engine::TweenSystem& tweens = engine::Tweens(scene());
    {
        Flight& flight = m_Flights[slot];
        // The punch is prepared paused, with one 0.125 second loop per bill, so 4 bills give half
        // a second. OnBillLanded starts it when the first bill arrives.
        if (engine::Transform* destination = flight.purchasable->moneyTransformDestination())
            flight.destinationPunch = tweens.PunchScale(*destination, glm::vec3(0.5f), 0.125f, 5, 0.2f)
                                          .SetLoops(flight.length)
                                          .SetEase(engine::Ease::OutQuad)
                                          .Pause();
        if (flight.length == 0)
            Complete(flight); // nothing to fly
    }
    auto* pool = m_MoneyPool.Get();
    for (int i = 0; i < m_Flights[slot].length; ++i) {
        // Looked up afresh on every pass: a payment started during the wait below can grow
        // m_Flights and invalidate a reference kept across it.
        Flight& flight = m_Flights[slot];
        if (!flight.active || !flight.purchasableOwner)
            co_return;
        engine::Transform* destination = flight.purchasable->moneyTransformDestination();
        engine::Ref<engine::GameObject> bill = pool ? pool->Get() : engine::Ref<engine::GameObject>();
        const bool last = i == flight.length - 1;
        if (bill && destination) {
            bill->transform().SetPosition(transform().position());
            // The callback names the flight and the bill's place in it. This manager owns it, so
            // it never runs after the manager is gone; a bill destroyed in flight is skipped by the pool.
            flight.bills.push_back(bill);
            ++flight.inFlight;
            // Slot in the high 32 bits, bill number in the low 32: slot 1 and bill 3 pack to
            // 0x100000003, which the callback splits again.
            const uint64_t tag = (static_cast<uint64_t>(slot) << 32) | static_cast<uint32_t>(i);
            tweens.Move(bill->transform(), destination->position(), kBillFlightSeconds)
                .SetEase(engine::Ease::OutQuad)
                .OnComplete(*this, engine::TweenCallback::Lambda(this, [this, tag] {
                    OnBillLanded(static_cast<size_t>(tag >> 32), static_cast<int>(tag & 0xffffffffu));
                }));
            tweens.PunchScale(bill->transform(), glm::vec3(1.1f), kBillFlightSeconds, 5, 0.2f);
        } else if (last) {
            Complete(flight); // no bill to carry the completion
        }
        // Launches do not wait for landings. At a rate of 0.1 seconds about five bills are in the
        // air together, since each flies for half a second.
        co_await engine::WaitForSeconds(m_MoneyFireRate ? m_MoneyFireRate->Value() : 0.0f);
    }
}

// Returns the bill and lowers inFlight before looking at active, so that bills of a payment that
// has already ended still go back to the pool and free the slot.
void PlayerBudgetManager::OnBillLanded(size_t slot, int index) {
    if (slot >= m_Flights.size())
        return;
    Flight& flight = m_Flights[slot];
    if (index < 0 || static_cast<size_t>(index) >= flight.bills.size())
        return;
    --flight.inFlight;
    if (auto* pool = m_MoneyPool.Get())
        pool->Release(flight.bills[static_cast<size_t>(index)]);
    // Bills leave in order and fly equally long, so the one with the highest number lands last and
    // carries the completion.
    const bool last = index == flight.length - 1;
    if (!flight.active)
        return;
    if (!flight.punchStarted) {
        flight.punchStarted = true;
        flight.destinationPunch.Play();
    }
    if (last)
        Complete(flight);
}
