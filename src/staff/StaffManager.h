#pragma once
// The business's hired workers: listens to the hire spots, brings each hired worker to the staff
// corner, and every frame gives each one its work. A cleaner takes the nearest messy room that
// nobody cleans or is on the way to; a paper runner fills up at the desk and carries to the room
// that will run out first, one runner per room. A room taken over by someone else (the player
// walking in first) is given up and the worker turns to other work; workers without work wait at
// the corner. The spots are offered once the first-time guidance is over: until the first room is
// bought the guidance shows the one thing to do, and the spots appear with the other rooms. With
// the game data's isStaffHiringOn off the whole staff block is switched off, so no spot is shown,
// read or saved and the business is the player's alone.

#include "data/Variable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

class CleaningRoomController;
class HireSpot;
class InstructionManager;
class StaffMember;
class ToiletPaperDesk;
class ToiletRoom;

class StaffManager : public engine::Component {
public:
    // How near a worker must come to the middle of an area to be in it.
    static constexpr float kReach = 0.35f;

    int hiredCount() const { return static_cast<int>(m_Hired.size()); }
    StaffMember* hired(int i) const;
    // The room the worker is on the way to or working in; null when it has none.
    ToiletRoom* assignedRoom(const StaffMember& member) const;
    const std::vector<engine::Ref<HireSpot>>& hireSpots() const { return m_HireSpots; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<StaffManager>& t);

private:
    enum class Task : uint8_t { Idle, Clean, FetchPaper, AtDesk, Deliver };
    struct Room {
        engine::Ref<ToiletRoom> room;
        CleaningRoomController* cleaning = nullptr;
        engine::Transform* cleaningArea = nullptr;
        engine::Transform* fillingArea = nullptr;
        const StaffMember* cleaner = nullptr;
        const StaffMember* runner = nullptr;
    };
    struct Worker {
        engine::Ref<StaffMember> member;
        Task task = Task::Idle;
        int room = -1;
        int cornerSlot = 0;
        bool atCorner = false;
        bool headingToCorner = false;
        double nextFill = 0.0;
    };

    void OnHired(HireSpot& spot);
    bool IsGuiding() const;
    void OfferSpots(bool offered);
    void FindRooms();
    void UpdateCleaner(Worker& worker);
    void UpdateRunner(Worker& worker);
    void GoIdle(Worker& worker);
    void Release(Worker& worker);
    void Assign(Worker& worker, int room, Task task);
    int NearestMessyRoom(const StaffMember& member) const;
    int RoomRunningOutFirst(const StaffMember& member) const;
    bool NeedsPaper(const Room& room) const;
    glm::vec3 CornerPosition(int slot) const;
    float FillingInterval() const;

    engine::Ref<engine::Transform> m_StaffCorner;
    engine::Ref<InstructionManager> m_Instructions;
    engine::Ref<ToiletPaperDesk> m_ToiletPaperDesk;
    engine::Ref<FloatVariable> m_FillingToiletPaperDuration;
    std::vector<engine::Ref<HireSpot>> m_HireSpots;
    float m_CornerSpacing = 0.9f;

    engine::Transform* m_DeskArea = nullptr;
    std::vector<Room> m_Rooms;
    std::vector<Worker> m_Hired;
    bool m_SpotsOffered = false;
};
