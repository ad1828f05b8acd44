// The faults a customer's visit and its chain must not have: a turn the long way round, shared use
// progress, a customer no room can serve, a refused or destroyed customer stopping its room's chain,
// an empty VIP list, an emoji shrunk by an old hide.

#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "game/customers/CustomerFixture.h"
#include "game/rooms/FakeCustomer.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using CustomerFaultTest = CustomerFixture;

glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

float YawOf(const glm::quat& q) {
    const glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// Yaw 179 to yaw -179 is a turn of 2 degrees through 180, not 358 through 0; a rotation and its
// negated quaternion are the same rotation and blend to it, never to a zero-length one.
TEST(CustomerTurn, BlendsTheShorterWayAndNeverThroughZero) {
    struct Case {
        glm::quat from, to;
        float halfwayYaw;
    };
    for (const Case& c : {Case{Yaw(179.0f), Yaw(-179.0f), 180.0f}, Case{Yaw(180.0f), -Yaw(180.0f), 180.0f},
                          Case{Yaw(-170.0f), -Yaw(170.0f), 180.0f}}) {
        for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
            const glm::quat q = BlendRotation(c.from, c.to, t);
            ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) << t;
            EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        }
        const float halfway = YawOf(BlendRotation(c.from, c.to, 0.5f));
        EXPECT_NEAR(std::fabs(std::remainder(halfway - c.halfwayYaw, 360.0f)), 0.0f, 1.0f) << halfway;
    }
}

// A normal customer (4 s) and a VIP (6 s) in play together each keep the bounds of their own use.
TEST_F(CustomerFaultTest, CustomersWithDifferentDurationsKeepTheirOwnProgressBounds) {
    Customer& normal =
        *engine::Instantiate(*assets->FindTemplate("customer_normal"))->GetComponent<Customer>();
    Customer& vip = *engine::Instantiate(*assets->FindTemplate("customer_vip"))->GetComponent<Customer>();
    Step(1);
    ASSERT_NE(normal.usingToiletDuration(), vip.usingToiletDuration());
    for (Customer* customer : {&normal, &vip}) {
        EXPECT_FLOAT_EQ(customer->progress().minValue(), 0.0f);
        EXPECT_FLOAT_EQ(customer->progress().maxValue(), customer->usingToiletDuration());
    }
}

// A room that can never hold what a customer uses does not get that customer (said once), and
// still gets the ones it can serve: the unfit one goes to the back of the provider's queue.
TEST_F(CustomerFaultTest, ACustomerThatNeedsMorePaperThanTheRoomHoldsIsNotSentThere) {
    struct Case {
        float vipFrequency;
        bool served;
    };
    for (const Case& c : {Case{1.0f, false}, Case{0.5f, true}, Case{0.0f, true}}) {
        Relaunch();
        SetVipFrequency(c.vipFrequency);
        provider->GenerateRandomCustomer(RandomCustomerProvider::GeneratePerTime);
        while (provider->queuedCount() > RandomCustomerProvider::GeneratePerTime)
            provider->RequestCustomer()->customerTransform()->gameObject().SetActive(false);
        InstallSpy<PaperSpy>(rooms[0], "m_ToiletRoomPaperManager").capacity = 1;
        WatchAll();
        engine::LogCapture log;
        Reveal({rooms[0]});
        Step(kRevealFrames + 64 * 7);
        const bool sent = FirstWith("GoToQueue") != nullptr;
        EXPECT_EQ(sent, c.served) << "vipFrequency " << c.vipFrequency;
        size_t lines = 0;
        for (const auto& line : log.Lines())
            lines += line.text.find("holds at most 1") != std::string::npos;
        EXPECT_EQ(lines, c.served ? std::min<size_t>(lines, 1u) : 1u) << "said once";
    }
}

// A customer whose room refuses it goes back to the provider, with one line, to be handed out
// again; it is not left standing at the spawn point.
TEST_F(CustomerFaultTest, ARefusedCustomerGoesBackToTheProvider) {
    FakeCustomer& holder = rooms[3]->gameObject().AddComponent<FakeCustomer>();
    engine::Transform* destination = nullptr;
    ASSERT_TRUE(rooms[3]->TryGoToQueue(holder, destination));
    const size_t queued = provider->queuedCount();
    engine::LogCapture log;
    Reveal({rooms[3]});
    Step(kRevealFrames + 2);
    EXPECT_TRUE(log.Contains("refused a customer"));
    EXPECT_EQ(provider->queuedCount(), queued);
    EXPECT_TRUE(ActiveCustomers().empty());
    EXPECT_EQ(manager->customersInQueue(), 0u);
}

// A second reveal completion of an open room starts no second chain: one customer walks to it, not
// two, and none is refused.
TEST_F(CustomerFaultTest, ASecondRevealStartsNoSecondChain) {
    WatchAll();
    engine::LogCapture log;
    Reveal({rooms[1]});
    Step(kRevealFrames);
    rooms[1]->OnUnlockRoomCompleted.Invoke();
    Step(64 * 5);
    int sent = 0;
    for (auto& [customer, journal] : journals)
        sent += journal.Has("GoToQueue");
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(log.Contains("refused"));
}

// A customer destroyed on its way to the door is replaced: its room's chain goes on.
TEST_F(CustomerFaultTest, ACustomerDestroyedBeforeGoingInIsReplaced) {
    WatchAll();
    Reveal({rooms[0]});
    ASSERT_TRUE(StepUntil([&] { return FirstWith("GoToQueue") != nullptr; }, kRevealFrames + 2));
    Customer* first = FirstWith("GoToQueue");
    Step(30);
    scene->Destroy(first->gameObject());
    journals.erase(first);
    ASSERT_TRUE(StepUntil([&] { return FirstWith("GoToQueue") != nullptr; }, 64 * 3));
    EXPECT_EQ(manager->customersInQueue(), 1u);
    rooms[0]->SetToiletPaper(5);
    EXPECT_TRUE(StepUntil([&] { return FirstWith("GoIntoToilet") != nullptr; }, 64 * 10));
}

// VIPs due with no VIP template: normal customers come instead, and the provider says so once.
TEST_F(CustomerFaultTest, AnEmptyVipListFallsBackToNormalCustomers) {
    provider->SetVipCustomerTemplates({});
    SetVipFrequency(1.0f);
    engine::LogCapture log;
    const std::vector<Customer*> before = Customers();
    provider->GenerateRandomCustomer(5);
    provider->GenerateRandomCustomer(5);
    int made = 0;
    for (Customer* customer : Customers())
        if (std::find(before.begin(), before.end(), customer) == before.end()) {
            ++made;
            EXPECT_EQ(customer->customerType(), CustomerType::Normal);
        }
    EXPECT_EQ(made, 10);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("m_VipCustomerTemplates is empty"));
}

// An emoji shown again while its hide still runs ends shown and playing: the hide is stopped first.
TEST_F(CustomerFaultTest, AnEmojiShownDuringItsHideEndsShown) {
    Customer& customer =
        *engine::Instantiate(*assets->FindTemplate("customer_normal"))->GetComponent<Customer>();
    Step(1);
    CustomerEmoji& emoji = *customer.customerUI()->emoji();
    for (EmojiType kind : {EmojiType::Stomachache, EmojiType::Pooping}) {
        engine::ParticleSystem& fx = *emoji.effect(kind);
        emoji.ShowEmoji(kind);
        Step(40);
        emoji.HideEmoji(kind);
        Step(10);
        emoji.ShowEmoji(kind);
        Step(40);
        EXPECT_TRUE(fx.isPlaying());
        EXPECT_EQ(fx.transform().localScale(), glm::vec3(1.0f));
    }
}

} // namespace
