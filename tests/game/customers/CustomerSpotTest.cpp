// Every authored spot of every room can be reached: a customer's agent comes to rest within the
// arrival distance of it, on the authored floor, alone and with a neighbour walking in behind it.

#include "engine/content/SceneLoader.h"
#include "game/customers/CustomerFixture.h"

namespace {

struct SpotCase {
    int room;
    const char* spot;
};

std::string Name(const SpotCase& c) {
    return "room" + std::to_string(c.room + 1) + "_" + c.spot;
}

class CustomerSpotTest : public CustomerFixture, public ::testing::WithParamInterface<SpotCase> {
protected:
    engine::Transform* Spot(ToiletRoom& room, std::string_view spot) {
        ToiletRoomCustomerManager& places = *room.customerManager();
        if (spot == "queue")
            return places.customerQueuePoint();
        if (spot == "enter")
            return places.customerEnterPoint();
        if (spot == "exit")
            return places.customerExitPoint();
        if (spot == "pooping")
            return places.customerPoopingPoint();
        return places.customerSelfiePoint();
    }

    // A customer of the level's own template, standing at the spawn point, its agent walking.
    engine::NavMeshAgent& Walker(const glm::vec3& to) {
        engine::GameObject* made = engine::Instantiate(*assets->FindTemplate("customer_normal"));
        made->transform().SetPosition(manager->customerSpawnTransform()->position());
        Customer& customer = *made->GetComponent<Customer>();
        engine::NavMeshAgent& agent = *made->GetComponent<engine::NavMeshAgent>();
        agent.SetEnabled(true);
        agent.SetSpeed(customer.movingSpeed());
        agent.SetDestination(to);
        return agent;
    }

    bool Arrives(engine::NavMeshAgent& agent, const glm::vec3& spot) {
        return StepUntil(
            [&] { return Horizontal(agent.transform().position(), spot) < Customer::kArrivalDistance; },
            64 * 20);
    }
};

TEST_P(CustomerSpotTest, ASpotIsReachedAloneAndWithANeighbourBehind) {
    const SpotCase& c = GetParam();
    ToiletRoom& room = *rooms[size_t(c.room)];
    const glm::vec3 spot = Spot(room, c.spot)->position();
    {
        engine::NavMeshAgent& lone = Walker(spot);
        ASSERT_TRUE(Arrives(lone, spot))
            << "alone; stopped at " << lone.transform().position().x << ", " << lone.transform().position().z;
        EXPECT_NEAR(lone.transform().position().y, spot.y, 1e-4f) << "on the authored floor";
        EXPECT_NEAR(lone.nextPosition().y, spot.y, 1e-4f);
        scene->Destroy(lone.gameObject());
        Step(1);
    }
    // The room's next customer walks to the waiting point and stands there, still in the crowd; at
    // the waiting point itself a leaving customer comes by on its way to the exit.
    const glm::vec3 neighbourGoal = std::string_view(c.spot) == "queue" ? Spot(room, "exit")->position()
                                                                        : Spot(room, "queue")->position();
    Walker(neighbourGoal);
    Step(32);
    engine::NavMeshAgent& first = Walker(spot);
    ASSERT_TRUE(Arrives(first, spot)) << "with a neighbour; stopped at " << first.transform().position().x
                                      << ", " << first.transform().position().z;
    EXPECT_NEAR(first.transform().position().y, spot.y, 1e-4f);
}

std::vector<SpotCase> AllSpots() {
    std::vector<SpotCase> cases;
    for (int room = 0; room < 4; ++room)
        for (const char* spot : {"queue", "enter", "exit", "pooping", "selfie"})
            cases.push_back({room, spot});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, CustomerSpotTest, ::testing::ValuesIn(AllSpots()),
                         [](const auto& info) { return Name(info.param); });

} // namespace
