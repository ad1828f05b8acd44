#pragma once
// A player without hands on the keyboard: it reads the level as a person reads the screen (money,
// rooms, piles, paper, the camera) and plays it through the input alone, a finger dragging the
// joystick toward the next point of a route planned on the navigation mesh, corrected every frame
// through the live camera. Each frame it also checks that the game keeps its books straight.
//
//   AutoplayBot bot(assets);                  // an InputSource: give it to the platform
//   bot.Attach(scene);                        // the level it plays, once it exists
//   ... after every Scene::Step: bot.AfterFrame(frame, bound);
//   bot.state() says when the run is over and how.

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/InputFeed.h"
#include "engine/navigation/NavMeshPath.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {
class AssetDatabase;
class GameObject;
class NavigationMesh;
class Transform;
} // namespace engine
class ToiletRoom;
class CleaningRoomController;
class HireSpot;
class Player;
class StaffManager;
class StaffMember;
class ToiletRoomPaperManager;
class ToiletBudgetManager;
class PlayerToiletPaperStackManager;
class PPrefInt;
class Customer;
class CustomerManager;
namespace Orvelle::Optimizations {
class SceneObjectPoolSO;
}
namespace Tessmark::Template {
class JoystickCharacterControl;
}

namespace autoplay {

// The joystick drag (unit length, screen x right and y up) that the character control turns into
// this world direction on the ground, through the main camera's rotation as it stands this frame.
glm::vec2 JoystickDragToward(const glm::vec3& away);

enum class RunState { Playing, Done, TimedOut, Broken };

class AutoplayBot final : public engine::InputSource {
public:
    explicit AutoplayBot(const engine::AssetDatabase& assets);
    void Attach(engine::Scene& scene) { m_scene = &scene; }

    // Finds the level's objects once they exist; false before that (or when one is missing).
    bool Bind();
    // Once everything is bought and the last purchase's income measured, the bot goes on cleaning,
    // stocking and collecting instead of ending the run (soaks and benchmarks of the finished
    // level); the done line is still made.
    void PlayOnAfterLastPurchase() { m_playOn = true; }
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override;
    // Checks the invariants, keeps the run's samples and prints the status line every 10 simulated
    // seconds. Past timeBound seconds without the done line the run is over (timed out).
    void AfterFrame(uint64_t frame, double timeBound);

    RunState state() const { return m_state; }
    // 0 done, 2 timed out, 3 an invariant broken; 1 while playing.
    int exitCode() const;
    // The closing line: "autoplay done ..." or the broken invariant, or the time-out.
    const std::string& endLine() const { return m_endLine; }
    // When each room was bought, in simulated seconds (below 0: not bought).
    const std::vector<double>& roomTimes() const { return m_roomTimes; }
    // The fees customers paid onto the piles since the bot bound to the level.
    long feesEarned() const { return m_feesEarned; }
    // The money the player collected from the piles since then.
    long feesCollected() const { return m_feesCollected; }
    // From the start to the last purchase (every room and, with hiring on, every hire), in simulated
    // seconds; below 0 while something is left to buy.
    double sessionSeconds() const { return m_sessionSeconds; }

    // The game's state as the dump writes it.
    nlohmann::json DumpState(uint64_t frame) const;
    // The run's samples as `<base>.csv` and a chart of money, rooms and customers served `<base>.svg`.
    bool WriteRun(const std::filesystem::path& base) const;

private:
    struct Room {
        ToiletRoom* room = nullptr;
        engine::GameObject* object = nullptr;
        CleaningRoomController* cleaning = nullptr;
        ToiletRoomPaperManager* paper = nullptr;
        ToiletBudgetManager* fees = nullptr;
        glm::vec3 purchase{0.0f}, pile{0.0f}, clean{0.0f}, fill{0.0f};
        int32_t paid = 0, fee = 0;
        bool wasCleaning = false;
        bool owned = false;
        double paidInFullAt = -1.0;
        double doorFreeSince = -1.0;
    };
    struct Hire {
        HireSpot* spot = nullptr;
        engine::GameObject* pad = nullptr;
        StaffMember* member = nullptr;
        glm::vec3 at{0.0f};
        bool cleaner = false;
        bool owned = false;
        int32_t paid = 0;
        double paidInFullAt = -1.0;
    };
    enum class Goal { None, Buy, Clean, Fill, Desk, Collect, StepOff, Wait };
    struct Sample {
        double t;
        int money, rooms, hires, served;
        long fees;
    };
    // The business as the income estimate counts it.
    struct Staffing {
        int rooms = 0, cleaners = 0, runners = 0;
    };
    // The next thing worth buying: a room or a hire spot, the price left on it and where it is paid.
    struct Choice {
        int room = -1, hire = -1;
        int price = 0;
        glm::vec3 at{0.0f};
        bool found() const { return room >= 0 || hire >= 0; }
    };
    // What the bot has seen of the game's pace: the customers' fees, uses and paper, the cleanings'
    // and the desk's durations, how fast the player and the workers walk, how far the work lies.
    struct Pace {
        double fee = 0.0, use = 0.0, paper = 0.0;
        double playerClean = 0.0, staffClean = 0.0, fill = 0.0, deskWait = 0.0;
        double playerSpeed = 1.0, staffSpeed = 1.0;
        double staffCarry = 1.0;
        double betweenRooms = 0.0, toDesk = 0.0;
        double arrivals = 0.0; // customers per minute at most
    };
    struct Purchase {
        double t;
        std::string item;
        int price;
        long fees;
        double estimate;
    };

    void Decide(double now);
    void SetGoal(Goal goal, int room, const glm::vec3& point, double now);
    void WaitNearTheDesk(double now);
    void Fail(uint64_t frame, const std::string& invariant, const std::string& object);
    void CheckInvariants(uint64_t frame, double now);
    void CheckPools(uint64_t frame);
    void CheckPlacesAndChains(uint64_t frame, double now);
    void RefreshCustomers(double now);
    glm::vec3 StepOffPoint(const glm::vec3& at) const;
    // How long a payment of this price takes from the money paid to the last bill landed, at most.
    double PaymentSeconds(int price) const;
    void PrintStatus(double now) const;
    int unlockedCount() const;
    int money() const;
    int pileCount() const;
    bool PlayerIn(const glm::vec3& spot, float half) const;

    // The hire policy: which purchase pays back soonest, by an estimate of the income per minute a
    // person would make from what the screen shows.
    void BindHires();
    void ReadPace();
    Staffing Owned() const;
    double EstimatedIncome(const Staffing& business) const;
    Choice NextPurchase() const;
    // A worker is on its way to this room (a cleaner to clean it, a runner with rolls for it) and
    // nearer than the player: the player leaves that work to the worker.
    bool WorkerOnTheWay(const Room& room, bool cleaning) const;
    int hiredCount() const;
    bool EverythingBought() const;
    // Notes each new purchase and prints the one before with the income per minute measured after it.
    void RecordPurchases(double now);
    void PrintPurchase(size_t index, double until) const;
    double IncomeAfter(size_t index, double until) const;

    engine::Scene* m_scene = nullptr;
    const engine::AssetDatabase& m_assets;
    bool m_bound = false;
    std::vector<Room> m_rooms;
    engine::Transform* m_player = nullptr;
    PlayerToiletPaperStackManager* m_stack = nullptr;
    Tessmark::Template::JoystickCharacterControl* m_control = nullptr;
    engine::NavigationMesh* m_mesh = nullptr;
    PPrefInt* m_money = nullptr;
    glm::vec3 m_desk{0.0f};
    CustomerManager* m_customerManager = nullptr;
    // Bills, plain rolls, hinged rolls, money icons.
    std::array<Orvelle::Optimizations::SceneObjectPoolSO*, 4> m_pools{};
    // The customers seen at the last look over the scene (done once a second, not every frame).
    std::vector<engine::Ref<Customer>> m_knownCustomers;
    std::vector<Customer*> m_customerScan;
    double m_nextCustomerScan = 0.0;
    const Player* m_playerStaff = nullptr;
    StaffManager* m_staff = nullptr;
    std::vector<Hire> m_hires;
    Pace m_pace;
    double m_fireRate = 0.0;

    // Steering
    Goal m_goal = Goal::None;
    int m_goalRoom = -1;
    glm::vec3 m_target{0.0f};
    engine::NavMeshPath m_path;
    size_t m_corner = 0;
    bool m_down = false;
    bool m_arrived = false;
    double m_goalSince = 0.0, m_progressAt = 0.0, m_arrivedAt = 0.0;
    glm::vec3 m_progressFrom{0.0f};
    int m_stackAtArrival = 0;
    int m_lastStack = 0;
    double m_stackGrewAt = 0.0;

    // Books and records
    int m_initialLedger = 0;
    int m_lastMoney = 0;
    long m_feesEarned = 0;
    long m_feesCollected = 0;
    int m_served = 0, m_cleanings = 0;
    double m_nextStatus = 10.0, m_nextSample = 0.0;
    double m_startReal = 0.0;
    std::vector<Sample> m_samples;
    std::vector<double> m_roomTimes;
    std::vector<Purchase> m_purchases;
    double m_sessionSeconds = -1.0;
    RunState m_state = RunState::Playing;
    bool m_playOn = false;
    std::string m_endLine;
};

} // namespace autoplay
