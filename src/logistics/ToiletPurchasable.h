#pragma once
// A locked room's purchase spot: takes the player's payments into the room's paid money, shows the
// money still missing on the room's purchase bar, and unlocks the room when nothing is missing.

#include "core/IPurchasable.h"
#include "data/RangeVariable.h"
#include "engine/audio/AudioSource.h"
#include "util/AudioVolume.h"

#include <optional>

class ToiletRoom;
class IRoomInterface;

class ToiletPurchasable : public engine::Component, public IPurchasable {
public:
    // The game data's room price minus what was paid; 0 once the room is unlocked.
    int price() const override;
    engine::Transform* moneyTransformDestination() override { return m_MoneyTransformDestination.Get(); }
    void OnPurchase(int purchaseMoney) override;
    // Unlocks a locked room once; does nothing for an unlocked one.
    void OnPurchaseCompleted() override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ToiletPurchasable>& t);

private:
    void OnLoadCompleted();
    void PlaySound(const Tessmark::ReferentialSoundClip* soundClip);

    engine::Ref<engine::Transform> m_MoneyTransformDestination;
    engine::Ref<RangeIntVariable> m_PurchaseProgressRange;
    engine::Ref<Tessmark::ReferentialSoundClip> m_UnlockSoundClip;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<ToiletRoom> m_ToiletRoom;
    IRoomInterface* m_ToiletRoomUI = nullptr;
    std::optional<RangeVariableReference<int32_t>> m_PurchaseProgress;
};
