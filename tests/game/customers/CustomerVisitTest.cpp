// Customers on the real level, headless, through real frames: the spawning chains, the road of one
// visit and its timing, the three behaviours, VIPs.

#include "game/customers/CustomerFixture.h"

namespace {

using CustomerVisitTest = CustomerFixture;

// With a spawn delay of 2 s, the first room's customer comes the frame after the reveals complete
// and the second room's 2 s (128 frames) later.
TEST_F(CustomerVisitTest, TwoRoomsRevealedInOneFrameSpawnTheirCustomersTheSpawnDelayApart) {
    ASSERT_FLOAT_EQ(GameReference::Instance()->gameData()->guestSpawnDelayTime->Value(), 2.0f);
    WatchAll();
    int revealedAt = -1;
    rooms[0]->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(&revealedAt, [this, at = &revealedAt] { *at = frame; }));
    Reveal({rooms[0], rooms[1]});
    ASSERT_TRUE(StepUntil([&] { return revealedAt >= 0; }, kRevealFrames));
    Step(140);
    std::vector<int> spawns;
    for (auto& [customer, journal] : journals)
        if (journal.Has("GoToQueue"))
            spawns.push_back(journal.FrameOf("GoToQueue"));
    std::sort(spawns.begin(), spawns.end());
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0], revealedAt + 1);
    EXPECT_NEAR(spawns[1] - spawns[0], 128, 1);
}

// A room that becomes available while its customer still walks takes it in at once: the customer
// never raises onGoToQueueCompleted, its material blend never rises, and its waiting pose ends.
TEST_F(CustomerVisitTest, ARoomAvailableWhileTheCustomerWalksAdmitsItAtOnce) {
    ChooseBehaviour(CustomerBehaviour::Pooping);
    WatchAll();
    rooms[0]->SetToiletPaper(0);
    Reveal({rooms[0]});
    ASSERT_TRUE(StepUntil([&] { return FirstWith("GoToQueue") != nullptr; }, kRevealFrames + 2));
    Customer& customer = *FirstWith("GoToQueue");
    Step(20);
    EXPECT_EQ(ArmsState(customer), "Waiting");
    rooms[0]->SetToiletPaper(3);
    float highestBlend = 0.0f;
    onFrame = [&] { highestBlend = std::max(highestBlend, LerpFactorOf(customer)); };
    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoIntoToilet"); }, 2));
    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoOutToilet"); }, 64 * 20));
    const Journal& journal = journals[&customer];
    EXPECT_FALSE(journal.Has("GoToQueueCompleted"));
    EXPECT_TRUE(journal.Has("GoIntoToiletCompleted"));
    EXPECT_EQ(highestBlend, 0.0f);
    EXPECT_EQ(ArmsState(customer), "HandsFree") << "WaitingToiletBegin got its WaitingToiletCompleted";
}

struct UseCase {
    const char* name;
    CustomerBehaviour behaviour;
    float fixedWaits;
};

class CustomerUseTest : public CustomerFixture, public ::testing::WithParamInterface<UseCase> {};

// A use, from facing the spot to walking out, lasts the authored duration plus the fixed waits;
// the inside place is free before the walk to the exit, the fee is paid at the exit point, and the
// customer goes away with its badge at the spawn point.
TEST_P(CustomerUseTest, UseLastsTheDurationPlusTheFixedWaitsAndTheCustomerPaysAtTheExit) {
    const UseCase& c = GetParam();
    SetVipFrequency(1.0f);
    provider->GenerateRandomCustomer(RandomCustomerProvider::GeneratePerTime);
    // The batch made at load is handed out first; draw it down to the VIPs.
    while (provider->queuedCount() > RandomCustomerProvider::GeneratePerTime)
        provider->RequestCustomer()->customerTransform()->gameObject().SetActive(false);
    ChooseBehaviour(c.behaviour);
    WatchAll();
    FeeSpy& fees = InstallSpy<FeeSpy>(rooms[2], "m_ToiletBudgetManager");
    KeepReady(rooms[2]);
    Reveal({rooms[2]});
    ASSERT_TRUE(StepUntil([&] { return FirstWith("GoIntoToiletCompleted") != nullptr; }, 64 * 15));
    Customer& customer = *FirstWith("GoIntoToiletCompleted");
    ASSERT_EQ(customer.customerType(), CustomerType::Vip);
    engine::GameObject* badge = customer.vipCustomerCanvas();
    ASSERT_NE(badge, nullptr);
    engine::Ref<engine::GameObject> badgeRef(badge);
    engine::Ref<Customer> alive(&customer);
    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoOutToilet"); }, 64 * 15));
    const Journal& journal = journals[&customer];
    const float used =
        float(journal.FrameOf("GoOutToilet") - journal.FrameOf("GoIntoToiletCompleted")) * kFrame;
    EXPECT_NEAR(used, customer.usingToiletDuration() + c.fixedWaits, 1.5f * kFrame) << c.name;

    // The inside place is free while the customer walks to the exit: the next customer, ready at
    // or on its way to the door, goes in before this one has paid.
    int paidAt = -1;
    onFrame = [&] {
        if (paidAt < 0 && !fees.payments.empty())
            paidAt = frame;
    };
    ASSERT_TRUE(StepUntil([&] { return !fees.payments.empty(); }, 64 * 10));
    ASSERT_EQ(fees.payments.size(), 1u);
    Customer* next = nullptr;
    for (auto& [other, otherJournal] : journals)
        if (other != &customer && otherJournal.Has("GoIntoToilet"))
            next = other;
    ASSERT_NE(next, nullptr);
    EXPECT_LE(journals[next].FrameOf("GoIntoToilet"), journal.FrameOf("GoOutToilet") + 1);
    EXPECT_LT(journals[next].FrameOf("GoIntoToilet"), paidAt);
    EXPECT_LT(Horizontal(fees.payments[0].at, rooms[2]->customerDestinationExitTransform()->position()),
              0.1f);
    EXPECT_EQ(fees.payments[0].money, customer.paidMoney());
    glm::vec3 backAt(1e9f);
    Hook(customer.onBackToSpawnPoint(),
         [&backAt](ICustomer& c) { backAt = c.customerTransform()->position(); });
    ASSERT_TRUE(StepUntil([&] { return !alive; }, 64 * 20));
    EXPECT_FALSE(badgeRef) << "the badge goes with its customer";
    EXPECT_LT(Horizontal(backAt, manager->customerSpawnTransform()->position()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, CustomerUseTest,
                         ::testing::Values(UseCase{"pooping", CustomerBehaviour::Pooping, 0.2f + 0.25f},
                                           UseCase{"reading", CustomerBehaviour::PoopingAndReading,
                                                   0.2f + 0.25f},
                                           UseCase{"selfie", CustomerBehaviour::Selfie, 0.2f + 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// vipFrequency 0 makes no VIP at all, 1 nothing else; VIPs carry their badge.
TEST_F(CustomerVisitTest, VipFrequencyZeroAndOneMakeNoneOrOnlyVips) {
    struct Case {
        float frequency;
        int vips;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, RandomCustomerProvider::GeneratePerTime}}) {
        SetVipFrequency(c.frequency);
        const std::vector<Customer*> before = Customers();
        provider->GenerateRandomCustomer(RandomCustomerProvider::GeneratePerTime);
        int vips = 0;
        int made = 0;
        for (Customer* customer : Customers()) {
            if (std::find(before.begin(), before.end(), customer) != before.end())
                continue;
            ++made;
            if (customer->customerType() == CustomerType::Vip) {
                ++vips;
                EXPECT_NE(customer->vipCustomerCanvas(), nullptr);
            }
        }
        EXPECT_EQ(made, RandomCustomerProvider::GeneratePerTime);
        EXPECT_EQ(vips, c.vips) << "vipFrequency " << c.frequency;
    }
}

// What each behaviour shows: its animator state, its prop, its emoji at the door and on the seat,
// its height and its material blend.
struct BehaviourCase {
    const char* name;
    CustomerBehaviour behaviour;
    const char* seatedState;
    const char* prop; // null: none
    bool emoji;
    float seatHeight;
};

class CustomerBehaviourTest : public CustomerFixture, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(CustomerBehaviourTest, TriggersPropsAndEmojiFollowTheBehaviour) {
    const BehaviourCase& c = GetParam();
    ChooseBehaviour(c.behaviour);
    WatchAll();
    rooms[1]->SetIsMessed(true);
    rooms[1]->SetToiletPaper(5);
    Reveal({rooms[1]});
    ASSERT_TRUE(StepUntil([&] { return FirstWith("GoToQueue") != nullptr; }, kRevealFrames + 2));
    Customer& customer = *FirstWith("GoToQueue");
    Step(16); // past the pose's cross-fade
    CustomerEmoji& emoji = *customer.customerUI()->emoji();
    engine::ParticleSystem& stomach = *emoji.effect(EmojiType::Stomachache);
    engine::ParticleSystem& pooping = *emoji.effect(EmojiType::Pooping);
    EXPECT_EQ(ArmsState(customer), c.emoji ? "Waiting" : "HandsFree");

    // At the door, facing it, while the room is messy.
    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoToQueueCompleted"); }, 64 * 15));
    Step(40);
    EXPECT_EQ(stomach.isPlaying(), c.emoji);
    EXPECT_NEAR(LerpFactorOf(customer), c.emoji ? 1.0f : 0.0f, 1e-5f);
    EXPECT_FALSE(pooping.isPlaying());

    rooms[1]->SetIsMessed(false);
    glm::vec3 poopingShownAt(0.0f);
    Hook(customer.onGoIntoToiletCompleted(),
         [&](ICustomer&) { poopingShownAt = pooping.transform().position(); });
    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoIntoToiletCompleted"); }, 64 * 10));
    Step(40);
    EXPECT_EQ(BodyState(customer), c.seatedState);
    EXPECT_EQ(ArmsState(customer), "HandsFree");
    EXPECT_NEAR(customer.transform().position().y, c.seatHeight, 1e-4f);
    for (const char* prop : {"Newspaper", "Phone"})
        EXPECT_EQ(Child(customer, prop)->activeSelf(), c.prop && std::string(c.prop) == prop) << prop;
    EXPECT_FALSE(stomach.isPlaying());
    EXPECT_EQ(pooping.isPlaying(), c.emoji);
    if (c.emoji) {
        EXPECT_EQ(stomach.transform().localScale(), glm::vec3(0.0f));
        EXPECT_EQ(pooping.transform().localScale(), glm::vec3(1.0f));
        EXPECT_NEAR(glm::distance(pooping.transform().position(), poopingShownAt),
                    CustomerEmoji::kTowardsCamera, 1e-3f);
        EXPECT_GT(customer.progress().value(), 0.0f);
        EXPECT_LT(LerpFactorOf(customer), 1.0f) << "the blend falls as the use progresses";
    } else {
        EXPECT_EQ(LerpFactorOf(customer), 0.0f);
    }
    EXPECT_TRUE(customer.customerUI()->progressBar()->gameObject().activeSelf());

    ASSERT_TRUE(StepUntil([&] { return journals[&customer].Has("GoOutToilet"); }, 64 * 10));
    Step(40);
    EXPECT_FALSE(pooping.isPlaying());
    EXPECT_EQ(pooping.transform().localPosition(), emoji.originalPosition(EmojiType::Pooping));
    EXPECT_FALSE(customer.customerUI()->progressBar()->gameObject().activeSelf());
    EXPECT_EQ(BodyState(customer), "Locomotion");
    EXPECT_NEAR(customer.transform().position().y, 0.0f, 1e-4f);
    for (const char* prop : {"Newspaper", "Phone"})
        EXPECT_FALSE(Child(customer, prop)->activeSelf()) << prop;
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, CustomerBehaviourTest,
    ::testing::Values(BehaviourCase{"pooping", CustomerBehaviour::Pooping, "Sit", nullptr, true, 0.5f},
                      BehaviourCase{"reading", CustomerBehaviour::PoopingAndReading, "SitReading",
                                    "Newspaper", true, 0.5f},
                      BehaviourCase{"selfie", CustomerBehaviour::Selfie, "Selfie", "Phone", false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Customers look different from the player and from one another.
TEST_F(CustomerVisitTest, CustomersWearShirtsOfTheirOwnAndVipsTheirBadge) {
    SetVipFrequency(0.5f);
    provider->GenerateRandomCustomer(RandomCustomerProvider::GeneratePerTime);
    std::vector<glm::vec4> shirts;
    std::vector<float> sizes;
    for (Customer* customer : Customers()) {
        auto* look = customer->gameObject().GetComponent<CustomerLook>();
        ASSERT_NE(look, nullptr);
        customer->gameObject().SetActive(true);
        shirts.push_back(customer->bodyRenderer()->propertyBlock().GetVector(
            Orvelle::Const::ShaderProperty::Main_Color_ID()));
        sizes.push_back(look->size());
        EXPECT_EQ(Child(*customer, "Hat") != nullptr, customer->customerType() == CustomerType::Vip);
    }
    std::sort(shirts.begin(), shirts.end(), [](const glm::vec4& a, const glm::vec4& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    EXPECT_GE(std::unique(shirts.begin(), shirts.end()) - shirts.begin(), 4);
    EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()) - *std::min_element(sizes.begin(), sizes.end()),
              0.05f);
    const glm::vec4 player = assets->Find<engine::Material>("mat_shirt_green")->GetColor("_Color");
    for (const glm::vec4& shirt : shirts)
        EXPECT_NE(shirt, player);
}

} // namespace
