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
    // Once every room is bought the bot goes on cleaning, stocking and collecting instead of ending
    // the run (soaks and benchmarks of the finished level); the done line is still made.
    void PlayOnAfterLastRoom() { m_playOn = true; }
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override;
    // Checks the invariants, keeps the run's samples and prints the status line every 10 simulated
    // seconds. Past timeBound seconds without every room bought the run is over (timed out).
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
        double paidInFullAt = -1.0;
        double doorFreeSince = -1.0;
    };
    enum class Goal { None, Buy, Clean, Fill, Desk, Collect, StepOff, Wait };
    struct Sample {
        double t;
        int money, rooms, served;
    };

    void Decide(double now);
    void SetGoal(Goal goal, int room, const glm::vec3& point, double now);
    void WaitNearTheDesk(double now);
    void Fail(uint64_t frame, const std::string& invariant, const std::string& object);
    void CheckInvariants(uint64_t frame, double now);
    void CheckPools(uint64_t frame);
    void CheckPlacesAndChains(uint64_t frame, double now);
    void RefreshCustomers(double now);
    void PrintStatus(double now) const;
    int unlockedCount() const;
    int money() const;
    int pileCount() const;
    bool PlayerIn(const glm::vec3& spot, float half) const;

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
    RunState m_state = RunState::Playing;
    bool m_playOn = false;
    std::string m_endLine;
};

} // namespace autoplay
