/*
 * Carries payments into a room's paid money and opens the room once nothing is due. The room holds
 * the only running total: price() works out the remainder from it on each call, so paying and the
 * progress bar cannot drift apart through a second counter. When the room reports its save loaded,
 * OnLoadCompleted either closes this spot, finishes a room already paid for, or creates the bar
 * that later payments move.
 */
#include "logistics/ToiletPurchasable.h"

#include "core/GameReference.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "rooms/RoomParts.h"
#include "rooms/ToiletRoom.h"

void ToiletPurchasable::Reflect(engine::TypeBuilder<ToiletPurchasable>& t) {
    t.Field("m_MoneyTransformDestination", &ToiletPurchasable::m_MoneyTransformDestination)
        .Field("m_PurchaseProgressRange", &ToiletPurchasable::m_PurchaseProgressRange)
        .Field("m_UnlockSoundClip", &ToiletPurchasable::m_UnlockSoundClip)
        .Field("m_AudioSource", &ToiletPurchasable::m_AudioSource);
}

void ToiletPurchasable::OnCreate() {
    m_ToiletRoom = gameObject().GetComponent<ToiletRoom>();
    m_ToiletRoomUI = gameObject().GetComponent<IRoomInterface>();
}

// Uses the room looked up in OnCreate, and OnDisable must undo this with the same method.
void ToiletPurchasable::OnEnable() {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->onLoadCompleted().Subscribe<&ToiletPurchasable::OnLoadCompleted>(this);
}

void ToiletPurchasable::OnDisable() {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->onLoadCompleted().Unsubscribe<&ToiletPurchasable::OnLoadCompleted>(this);
}

int ToiletPurchasable::price() const {
    const ToiletRoom* room = m_ToiletRoom.Get();
    if (!room || room->isUnlocked())
        return 0;
    GameReference* reference = GameReference::Instance();
    const IntVariable* roomPrice =
        reference && reference->gameData() ? reference->gameData()->roomPrice.Get() : nullptr;
    const int64_t total = roomPrice ? roomPrice->Value() : 0;
    // The 64-bit subtraction is clamped at 0, so overpaying never yields a negative price: a total
    // of 500 with 120 paid gives 380, with 600 paid gives 0.
    return static_cast<int>(std::max<int64_t>(0, total - room->paidMoney()));
}

void ToiletPurchasable::OnPurchase(int purchaseMoney) {
    ToiletRoom* room = m_ToiletRoom.Get();
    if (!room || room->isUnlocked() || purchaseMoney <= 0)
        return;
    // The paid money has to change first, because price() reads it back for the bar below.
    room->SetPaidMoney(room->paidMoney() + purchaseMoney);
    // The bar exists only once the room's save was loaded; without saving nothing is shown.
    if (m_PurchaseProgress)
        m_PurchaseProgress->SetValue(price());
}

void ToiletPurchasable::OnPurchaseCompleted() {
    // The unlocked check keeps a repeated completion from replaying the sound and raising the
    // event again.
    ToiletRoom* room = m_ToiletRoom.Get();
    if (!room || room->isUnlocked())
        return;
    PlaySound(m_UnlockSoundClip.Get());
    room->UnlockRoom();
    Orvelle::Events::LevelEventHandler::Invoke(Orvelle::Events::GameplayEventCode::OnUnlockNewToilet);
}

void ToiletPurchasable::OnLoadCompleted() {
    ToiletRoom* room = m_ToiletRoom.Get();
    if (!room || room->isUnlocked()) {
        SetEnabled(false);
        return;
    }
    // Fully paid but locked: the last payment's bills never landed (cut off, or the app quit after
    // the payment was saved). The room opens now instead of never.
    if (price() == 0) {
        OnPurchaseCompleted();
        SetEnabled(false);
        return;
    }
    RangeIntVariable* range = m_PurchaseProgressRange.Get();
    if (!range)
        return;
    // The limits are set before the reference is created, since its start value is taken from the
    // maximum.
    range->SetMinValue(0);
    range->SetMaxValue(room->roomPrice() ? room->roomPrice()->Value() : 0);
    // The bar shows what is missing, not what was paid: a maximum of 500 with 120 paid starts at
    // 380 and falls toward 0.
    m_PurchaseProgress.emplace(range->CreateRangeReference(range->maxValue() - room->paidMoney()));
    if (m_ToiletRoomUI)
        m_ToiletRoomUI->InitializePurchaseProgress(*m_PurchaseProgress);
}

void ToiletPurchasable::PlaySound(const Tessmark::ReferentialSoundClip* soundClip) {
    Tessmark::PlaySoundClip(m_AudioSource.Get(), soundClip);
}
