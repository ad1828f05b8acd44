#pragma once
// A room's fees as a pile of bills beside it. A paying customer's bills jump from the customer onto
// the cells of the room's grid; the player walking onto the pile takes the room's whole total into
// its money at once, while every bill turns into icons that fly across the screen into the money
// display and the display pulses. The amount is the room's saved total fee; the bills only show it,
// so the pile is rebuilt from the total when the room is unlocked on a launch.
//
// The pile's cells are listed once, on first use, and extra bills stack at the last cell. The pile
// shows at most kMostBillsShown bills whatever the amount: the picture of a fortune need not cost
// one object per unit of it.

#include "data/Variable.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "logistics/GridAssemblyLayoutGroup.h"
#include "rooms/RoomParts.h"
#include "util/AudioVolume.h"
#include "util/ObjectPools.h"

#include <cstdint>
#include <vector>

namespace engine {
class MeshRenderer;
}
class MoneyUI;
class ToiletRoom;

class ToiletBudgetManager : public engine::Component, public IRoomFees {
public:
    static constexpr size_t kMostBillsShown = 1000;

    // Half-width of the random horizontal jitter of a bill on its cell.
    static inline float offsetBias = 0.0f;

    IAssemblyLayoutGroup* layoutGroup() const;
    int32_t totalPaidMoney() const;
    void SetTotalPaidMoney(int32_t money);
    // The bills on the pile, in flight to it included, the newest last.
    const std::vector<engine::Ref<engine::GameObject>>& moneyStack() const { return m_MoneyStack; }
    // Whether the bills cover every cell of the pile.
    bool IsPileFull();

    void PayToiletFee(ICustomer& customer) override;
    // The whole total, which the caller adds to the player's money; 0 or less collects nothing.
    int CollectToiletFee(IStaff& staff) override;
    // The room was unlocked (bought, or saved as bought on a launch): an empty pile shows the total.
    void OnUnlockRoom();
    void PlaySound(const Tessmark::ReferentialSoundClip* soundClip);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ToiletBudgetManager>& t);

private:
    // The cell the next bill goes to; the cell list is made on the first call.
    const LayoutElementData* NextCell();
    glm::vec3 Jitter() const;
    // Above the pile, where a collection's amount shows.
    glm::vec3 PileTop() const;
    engine::Ref<engine::GameObject> TakeBill();
    void FlyIcons(MoneyUI& display);
    void OnIconLanded(uint32_t index);
    void OnCollectionPlayed();
    void AddToTotal(int32_t amount);

    // Walking along the piles collects them in a run: every pile's coins climb one shared pitch.
    static inline Tessmark::RepeatPitch s_collectPitch;

    engine::Ref<ToiletRoom> m_ToiletRoom;
    // Left unset by the room template, which cannot name the scene's display: the display's
    // singleton stands in.
    engine::Ref<MoneyUI> m_MoneyUI;
    engine::Ref<Orvelle::Optimizations::SceneObjectPoolSO> m_MoneyPoolSO;
    engine::Ref<Orvelle::Optimizations::SceneObjectPoolSO> m_MoneyIconPoolSO;
    engine::Ref<engine::Component> m_GridLayoutGroup;
    engine::Ref<Tessmark::ReferentialSoundClip> m_CollectMoneySoundClip;
    engine::Ref<engine::AudioSource> m_AudioSource;

    std::vector<LayoutElementData> m_LayoutData;
    std::vector<engine::Ref<engine::GameObject>> m_MoneyStack;
    bool m_layoutBuilt = false;

    // The collection's motion: the display's pulse, and the icons in the air (a landed one is
    // cleared; the list empties once all have landed, so its indices stay valid meanwhile).
    engine::Tween m_containerPunch;
    int m_pulseBills = 0;
    std::vector<engine::Ref<engine::GameObject>> m_flyingIcons;
    uint32_t m_iconsInFlight = 0;
    std::vector<engine::MeshRenderer*> m_renderers;
    bool m_reportedFullTotal = false;
};
