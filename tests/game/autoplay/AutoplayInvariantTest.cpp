// The bot's checks catch what they are there for: the level is played for half a minute (the first
// room open, its first customers on their way), then broken the way a fault would break it, and the
// bot ends the run at that frame, status 3, with one line naming the invariant, the frame and the
// object.

#include "AutoplayLevel.h"
#include "autoplay/AutoplayBot.h"
#include "customers/Customer.h"
#include "data/PreferenceAsset.h"
#include "engine/core/GameObject.h"
#include "logistics/ToiletBudgetManager.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomCustomerManager.h"
#include "util/ObjectPools.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kPlayedFrames = 30 * 60;

// The room of the level's room_<k>, the object the bot names "ToiletRoom <k>".
ToiletRoom* Room(engine::Scene& scene, int k) {
    auto* root =
        dynamic_cast<engine::GameObject*>(scene.FindByContentId("room_" + std::to_string(k) + "/room"));
    return root ? root->GetComponent<ToiletRoom>() : nullptr;
}

Customer* ComingTo(engine::Scene& scene, const ToiletRoom& room) {
    std::vector<Customer*> customers;
    scene.FindObjectsOfType(customers);
    for (Customer* customer : customers)
        if (customer->visitedRoom() == &room && customer->visitState() != CustomerVisitState::Using &&
            customer->visitState() != CustomerVisitState::Leaving)
            return customer;
    return nullptr;
}

TEST(AutoplayInvariants, ABrokenInvariantEndsTheRunNamingItTheFrameAndTheObject) {
    struct Case {
        const char* name;
        // False when the level is not in a state to be broken this way.
        std::function<bool(AutoplayLevel&)> breakIt;
        const char* invariant;
        const char* object;
    };
    const Case cases[] = {
        {"money out of nowhere",
         [](AutoplayLevel& level) {
             auto* money = level.assets().Find<PPrefInt>("player_money");
             money->Set(money->Get() + 100);
             return true;
         },
         "money changes only by collecting or paying", "player"},
        {"more paper than the room holds",
         [](AutoplayLevel& level) {
             ToiletRoom* room = Room(level.scene(), 1);
             room->SetToiletPaper(room->paperCapacity() + 1);
             return true;
         },
         "paper within [0, capacity]", "ToiletRoom 1"},
        {"a bill on the pile given back to its pool",
         [](AutoplayLevel& level) {
             ToiletRoom* room = Room(level.scene(), 1);
             auto* fees = room->gameObject().GetComponent<ToiletBudgetManager>();
             auto* pool = level.assets().Find<Orvelle::Optimizations::SceneObjectPoolSO>("money_pool");
             if (!fees || fees->moneyStack().empty() || !pool)
                 return false;
             pool->Release(fees->moneyStack().back());
             return true;
         },
         "pool taken at least what the level shows", "money_pool"},
        {"another room's customer let in",
         [](AutoplayLevel& level) {
             ToiletRoom* first = Room(level.scene(), 1);
             ToiletRoom* other = Room(level.scene(), 2);
             Customer* customer = first ? ComingTo(level.scene(), *first) : nullptr;
             return customer && other && other->TryGoIntoToiletRoom(*customer);
         },
         "the inside place is held by a customer using it", "ToiletRoom 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoplayLevel level;
        autoplay::AutoplayBot bot(level.assets());
        bot.Attach(level.scene());
        level.PlayFrom(bot);
        ASSERT_TRUE(level.Load());
        uint64_t frame = 0;
        for (; frame < kPlayedFrames; ++frame) {
            level.Frame();
            bot.AfterFrame(frame + 1, std::numeric_limits<double>::max());
        }
        ASSERT_EQ(bot.state(), autoplay::RunState::Playing) << bot.endLine();
        // Some breaks wait for their moment (a bill on the pile, a customer on the way).
        while (!c.breakIt(level) && frame < 3 * kPlayedFrames) {
            level.Frame();
            bot.AfterFrame(++frame, std::numeric_limits<double>::max());
        }
        level.Frame();
        bot.AfterFrame(++frame, std::numeric_limits<double>::max());
        EXPECT_EQ(bot.state(), autoplay::RunState::Broken);
        EXPECT_EQ(bot.exitCode(), 3);
        EXPECT_EQ(bot.endLine(), "autoplay invariant broken: " + std::string(c.invariant) +
                                     " frame=" + std::to_string(frame) + " object=" + c.object);
    }
}

} // namespace
