#pragma once
// The player's money at work: collecting a room's fees into it, and paying for locked rooms bill by
// bill. The money changes at once; bills fly from the character to the room's purchase spot, and
// the purchase completes when the last bill of the completing payment lands.

#include "core/IPurchasable.h"
#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/core/Collider.h"
#include "engine/tween/Tween.h"
#include "util/ObjectPools.h"

#include <cstdint>
#include <vector>

class Player;
class PlayerTriggerListener;

class PlayerBudgetManager : public engine::Component {
public:
    // Pays as much of the remaining price as the money covers. Nothing is paid when nothing is due;
    // a locked purchasable whose price has reached 0 completes at once.
    void Purchase(IPurchasable& purchasable);
    PPrefInt* playerBudget() const { return m_PlayerBudget.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<PlayerBudgetManager>& t);

private:
    // One payment in flight. Kept here rather than in the routine, so a bill landing after the
    // routine ended, or a routine cut off by deactivation, never touches freed state.
    struct Flight {
        engine::Ref<engine::Object> purchasableOwner;
        IPurchasable* purchasable = nullptr;
        engine::Tween destinationPunch;
        std::vector<engine::Ref<engine::GameObject>> bills;
        int length = 0;
        int inFlight = 0;
        bool completes = false;
        bool punchStarted = false;
        bool active = false;
    };

    engine::Routine PlayPurchaseAnimation_CR(size_t flight);
    void OnBillLanded(size_t flight, int index);
    void Complete(Flight& flight);
    size_t StartFlight(IPurchasable& purchasable, int length, bool completes);

    void OnEnterToiletCollectingMoneyArea(engine::Collider& collider);
    void OnEnterPurchasablePlace(engine::Collider& collider);
    void OnTakeBill(const engine::Ref<engine::GameObject>& bill);
    void OnReturnBill(const engine::Ref<engine::GameObject>& bill);

    engine::Ref<PPrefInt> m_PlayerBudget;
    engine::Ref<FloatVariable> m_MoneyFireRate;
    engine::Ref<Orvelle::Optimizations::SceneObjectPoolSO> m_MoneyPool;
    engine::Ref<Player> m_Player;
    engine::Ref<PlayerTriggerListener> m_PlayerTriggerListener;
    std::vector<Flight> m_Flights;
    bool m_reportedFullBudget = false;
};
