// Every room open and kept stocked and clean by the test for a long stretch of simulated play: every
// customer finishes its visit in reasonable time, customers never pile up, VIP badges never outlive
// their VIPs, no pose turns into NaN. Three simulated minutes by default; PLUMBROOK_SOAK_MINUTES
// sets another length (30 for the full soak).

#include "core/ObjectHolder.h"
#include "game/customers/CustomerFixture.h"

#include <cstdlib>
#include <unordered_map>

namespace {

using CustomerSoakTest = CustomerFixture;

float SoakMinutes() {
    const char* configured = std::getenv("PLUMBROOK_SOAK_MINUTES");
    const float minutes = configured ? std::strtof(configured, nullptr) : 0.0f;
    return minutes > 0.0f ? minutes : 3.0f;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

struct Visit {
    engine::Ref<Customer> customer;
    int spawnedAt = -1;
    float expected = 0.0f; // seconds
};

TEST_F(CustomerSoakTest, EveryRoomOpenForALongStretchOfPlay) {
    const int frames = static_cast<int>(SoakMinutes() * 60.0f / kFrame);
    for (ToiletRoom* room : rooms)
        KeepReady(room);
    Reveal({rooms[0], rooms[1], rooms[2], rooms[3]});

    const glm::vec3 spawn = manager->customerSpawnTransform()->position();
    float longestUse = 0.0f;
    for (const char* kind : {"customer_normal", "customer_vip"}) {
        engine::GameObject* probe = engine::Instantiate(*assets->FindTemplate(kind));
        longestUse = std::max(longestUse, probe->GetComponent<Customer>()->usingToiletDuration());
        scene->Destroy(*probe);
    }
    // The walk of one visit to the farthest room along straight lines, from the spawn point past its
    // spots and back, at its walking speeds; its use with the fixed waits and turns; and the use of the one
    // ahead of it, which it may wait for at the door.
    auto expectedVisit = [&](Customer& customer, ToiletRoom& room) {
        const glm::vec3 queue = room.customerManager()->customerQueuePoint()->position();
        const glm::vec3 seat = room.customerPoopingTransform()->position();
        const glm::vec3 exit = room.customerDestinationExitTransform()->position();
        const float speed = customer.movingSpeed();
        const float walkIn = (glm::distance(spawn, queue) + glm::distance(queue, seat)) / speed;
        const float walkOut = (glm::distance(seat, exit) + glm::distance(exit, spawn)) / (0.5f * speed);
        const float use = 0.45f + 2.0f * Customer::kTurnDuration;
        const float ahead = glm::distance(queue, seat) / speed + longestUse + use;
        return walkIn + walkOut + customer.usingToiletDuration() + use + ahead;
    };

    std::unordered_map<Customer*, Visit> visits;
    uint64_t seenStamp = 0;
    int finished = 0;
    int vipsSeen = 0;
    for (int f = 0; f < frames; ++f) {
        Step();
        if (scene->componentStamp() != seenStamp) {
            seenStamp = scene->componentStamp();
            std::vector<Customer*> all = Customers();
            const size_t active = ActiveCustomers().size();
            ASSERT_LE(active, 3u * rooms.size()) << "frame " << f;
            ASSERT_LE(all.size() - active, size_t(RandomCustomerProvider::GeneratePerTime)) << "frame " << f;
            for (Customer* customer : all) {
                Visit& visit = visits[customer];
                if (!visit.customer)
                    visit.customer = customer;
                if (visit.spawnedAt < 0 && customer->gameObject().activeInHierarchy())
                    visit.spawnedAt = frame;
            }
        }
        // A VIP's badge moves to the object holder when the VIP is sent.
        int liveVips = 0;
        for (const auto& [customer, visit] : visits)
            liveVips +=
                visit.customer && visit.spawnedAt >= 0 && visit.customer->customerType() == CustomerType::Vip;
        int badges = 0;
        for (engine::Transform* held : ObjectHolder::Instance()->transform().children())
            badges += held->gameObject().IsAlive() && held->gameObject().name() == "VipBadge";
        ASSERT_EQ(badges, liveVips) << "frame " << f;
        vipsSeen = std::max(vipsSeen, liveVips);
        for (auto it = visits.begin(); it != visits.end();) {
            Visit& visit = it->second;
            if (!visit.customer) {
                finished += visit.spawnedAt >= 0;
                it = visits.erase(it);
                continue;
            }
            Customer& customer = *visit.customer;
            if (visit.spawnedAt >= 0) {
                ASSERT_TRUE(Finite(customer.transform().position()) &&
                            Finite(customer.transform().rotation()))
                    << "frame " << f;
                if (visit.expected == 0.0f)
                    for (ToiletRoom* room : rooms)
                        visit.expected = std::max(visit.expected, expectedVisit(customer, *room));
                ASSERT_LE(float(frame - visit.spawnedAt) * kFrame, 1.5f * visit.expected)
                    << customer.gameObject().name() << " has not finished its visit";
            }
            ++it;
        }
    }
    EXPECT_GT(finished, int(SoakMinutes() * 10.0f)) << "visits completed";
    EXPECT_GT(vipsSeen, 0);
}

} // namespace
