// Paying for a locked room on the real level: money leaves at once, bills fly, and a room whose
// price is paid always opens, exactly once, however the payment ends.

#include "data/PreferenceAsset.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletPurchasable.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"

#include <gtest/gtest.h>

namespace {

class RoomPurchaseTest : public LevelFixture {
protected:
    void PrepareAssets(engine::AssetDatabase& database) override { UseTuning(database); }
    void SetUp() override {
        LevelFixture::SetUp();
        Frames(2);
        room = All<ToiletRoom>().front();
        purchasable = room->gameObject().GetComponent<ToiletPurchasable>();
        budget = All<PlayerBudgetManager>().front();
        money = assets->Find<PPrefInt>("player_money");
        ASSERT_TRUE(room && purchasable && budget && money);
        Orvelle::Events::LevelEventHandler::AddNewActionEvent(
            Orvelle::Events::GameplayEventCode::OnUnlockNewToilet,
            engine::Delegate<void()>::Lambda(this, [this] { ++unlockEvents; }));
    }
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }

    ToiletRoom* room = nullptr;
    ToiletPurchasable* purchasable = nullptr;
    PlayerBudgetManager* budget = nullptr;
    PPrefInt* money = nullptr;
    int unlockEvents = 0;
};

TEST_F(RoomPurchaseTest, APartPaymentTakesWhatTheMoneyCoversAndOpensNothing) {
    money->Set(20);
    budget->Purchase(*purchasable);
    EXPECT_EQ(money->Get(), 0);
    EXPECT_EQ(room->paidMoney(), 20);
    EXPECT_EQ(purchasable->price(), 30);
    Frames(200);
    EXPECT_FALSE(room->isUnlocked());
    EXPECT_EQ(unlockEvents, 0);

    budget->Purchase(*purchasable); // no money left: nothing happens
    EXPECT_EQ(room->paidMoney(), 20);
}

TEST_F(RoomPurchaseTest, TheCompletingPaymentOpensTheRoomWhenItsLastBillLands) {
    money->Set(500);
    budget->Purchase(*purchasable);
    EXPECT_EQ(money->Get(), 450);
    EXPECT_EQ(purchasable->price(), 0);
    Frames(30); // 25 bills, 0.05 s apart, each 0.5 s in the air
    EXPECT_FALSE(room->isUnlocked()) << "the room waits for the last bill";
    Frames(120);
    EXPECT_TRUE(room->isUnlocked());
    EXPECT_EQ(unlockEvents, 1);

    budget->Purchase(*purchasable); // an open room costs nothing
    EXPECT_EQ(money->Get(), 450);
    EXPECT_EQ(unlockEvents, 1);
}

TEST_F(RoomPurchaseTest, APaidRoomOpensEvenWhenItsPaymentIsCutOffOrWasSavedUnopened) {
    money->Set(500);
    budget->Purchase(*purchasable);
    Player::Instance()->gameObject().SetActive(false); // the cleaning sequence hides the player mid-flight
    EXPECT_TRUE(room->isUnlocked());
    EXPECT_EQ(unlockEvents, 1);

    ToiletRoom* other = All<ToiletRoom>().back();
    auto* otherSpot = other->gameObject().GetComponent<ToiletPurchasable>();
    other->SetPaidMoney(50); // fully paid, never opened (a quit after the payment was saved)
    Player::Instance()->gameObject().SetActive(true);
    budget->Purchase(*otherSpot);
    EXPECT_TRUE(other->isUnlocked());
    EXPECT_EQ(money->Get(), 450) << "a visit that pays nothing still completes the purchase";
    EXPECT_EQ(unlockEvents, 2);
}

} // namespace
