/*
 * Runs the hired workers as small state machines over a list of rooms. The hire spots' event adds
 * a worker, and the update passes it to the cleaner or the runner logic, which picks a room, sets
 * the member walking and marks the room as taken, so that no second worker with the same job picks
 * it. A worker refers to its room by index while the room points back at the member; Assign and
 * Release keep the two sides in step. The room list has to be built at start before work can be
 * given out.
 */
#include "staff/StaffManager.h"

#include "cleaning/CleaningRoomController.h"
#include "core/GameReference.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "logistics/ToiletPaperDesk.h"
#include "rooms/InstructionManager.h"
#include "rooms/ToiletRoom.h"
#include "staff/HireSpot.h"
#include "staff/StaffMember.h"

#include <limits>

namespace {
// Starting capacities for the two lists, not limits: a level with more rooms or workers costs a
// reallocation and nothing else.
constexpr size_t kExpectedRooms = 16;
constexpr size_t kExpectedStaff = 8;
constexpr std::string_view kCleaningAreaTag = "ToiletCleaningArea";
constexpr std::string_view kFillingAreaTag = "ToiletPaperFillingArea";
constexpr std::string_view kDeskAreaTag = "ToiletPaperDesk";

bool IsStaffHiringOn() {
    // A missing reference or missing game data counts as hiring switched off, and OnCreate then
    // deactivates the manager's object.
    const GameReference* reference = GameReference::Instance();
    return reference && reference->gameData() && reference->gameData()->isStaffHiringOn;
}

// The first object under root (itself included, switched off or not) with the tag.
engine::Transform* FindTagged(engine::Transform& root, std::string_view tag) {
    if (root.gameObject().CompareTag(tag))
        return &root;
    // The search goes depth first, so a match deep under the first child wins over a match that is
    // itself the second child.
    for (size_t i = 0; i < root.childCount(); ++i)
        if (engine::Transform* found = FindTagged(*root.GetChild(i), tag))
            return found;
    return nullptr;
}

// Height is dropped and the root is not taken, which is enough to compare distances: points apart
// by (3, 5, 4) give 9 + 16 = 25.
float GroundDistanceSquared(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 away = a - b;
    away.y = 0.0f;
    return glm::dot(away, away);
}
} // namespace

void StaffManager::Reflect(engine::TypeBuilder<StaffManager>& t) {
    t.Field("m_StaffCorner", &StaffManager::m_StaffCorner)
        .Field("m_Instructions", &StaffManager::m_Instructions)
        .Field("m_ToiletPaperDesk", &StaffManager::m_ToiletPaperDesk)
        .Field("m_FillingToiletPaperDuration", &StaffManager::m_FillingToiletPaperDuration)
        .Field("m_HireSpots", &StaffManager::m_HireSpots)
        .Field("m_CornerSpacing", &StaffManager::m_CornerSpacing);
}

void StaffManager::OnCreate() {
    m_Rooms.reserve(kExpectedRooms);
    m_Hired.reserve(kExpectedStaff);
    // Off, nothing of the staff block may show, load or save.
    if (!IsStaffHiringOn())
        gameObject().SetActive(false);
}

void StaffManager::OnEnable() {
    for (const engine::Ref<HireSpot>& spot : m_HireSpots)
        if (HireSpot* hire = spot.Get())
            hire->onHired().Subscribe<&StaffManager::OnHired>(this);
}

void StaffManager::OnDisable() {
    for (const engine::Ref<HireSpot>& spot : m_HireSpots)
        if (HireSpot* hire = spot.Get())
            hire->onHired().Unsubscribe<&StaffManager::OnHired>(this);
    // The workers stay in the list but give up their rooms, so no room stays reserved for a worker
    // that gets no updates. Enabled again, they start from Idle.
    for (Worker& worker : m_Hired)
        Release(worker);
}

void StaffManager::OnStart() {
    FindRooms();
    // Without a desk, or without the tagged area under it, m_DeskArea stays null and UpdateRunner
    // sends nobody to fetch paper.
    if (ToiletPaperDesk* desk = m_ToiletPaperDesk.Get())
        m_DeskArea = FindTagged(desk->transform(), kDeskAreaTag);
    if (!m_StaffCorner)
        engine::Log::Error("staff manager '" + gameObject().name() +
                           "': no m_StaffCorner; idle workers wait where they stand");
    OfferSpots(!IsGuiding());
}

// With no InstructionManager set there is nothing to wait for, and the spots are offered right at
// start.
bool StaffManager::IsGuiding() const {
    const InstructionManager* instructions = m_Instructions.Get();
    return instructions && instructions->isGuiding();
}

void StaffManager::OfferSpots(bool offered) {
    // Remembered so that OnUpdate makes the offer once when the guidance ends instead of repeating
    // it on later frames.
    m_SpotsOffered = offered;
    for (const engine::Ref<HireSpot>& spot : m_HireSpots)
        if (HireSpot* hire = spot.Get())
            hire->Offer(offered);
}

void StaffManager::FindRooms() {
    std::vector<ToiletRoom*> rooms;
    scene().FindObjectsOfType(rooms, true);
    // Worker::room is an index into this list, so rebuilding or reordering it while a worker holds
    // a room would point that worker at the wrong one.
    m_Rooms.clear();
    for (ToiletRoom* room : rooms) {
        Room entry;
        entry.room = room;
        entry.cleaning = room->gameObject().GetComponent<CleaningRoomController>();
        entry.cleaningArea = FindTagged(room->transform(), kCleaningAreaTag);
        entry.fillingArea = FindTagged(room->transform(), kFillingAreaTag);
        m_Rooms.push_back(entry);
    }
}

StaffMember* StaffManager::hired(int i) const {
    return i >= 0 && i < hiredCount() ? m_Hired[static_cast<size_t>(i)].member.Get() : nullptr;
}

// Null as well for a hired worker without a room, such as a runner fetching paper, whose room is
// -1.
ToiletRoom* StaffManager::assignedRoom(const StaffMember& member) const {
    for (const Worker& worker : m_Hired)
        if (worker.member.Get() == &member && worker.room >= 0)
            return m_Rooms[static_cast<size_t>(worker.room)].room.Get();
    return nullptr;
}

void StaffManager::OnHired(HireSpot& spot) {
    StaffMember* member = spot.staff();
    if (!member) {
        engine::Log::Error("hire spot '" + spot.gameObject().name() + "': no m_Staff; nobody was hired");
        return;
    }
    // A member already in the list is left alone, so a repeated event, or two spots sharing one
    // member, adds no second entry and does not move it back to the corner.
    for (const Worker& worker : m_Hired)
        if (worker.member.Get() == member)
            return;
    Worker worker;
    worker.member = member;
    // Read before the worker is added, so the first hire gets slot 0 and the third slot 2. Workers
    // are not removed from the list, which keeps the slots distinct.
    worker.cornerSlot = hiredCount();
    member->gameObject().SetActive(true);
    member->PlaceAt(CornerPosition(worker.cornerSlot));
    worker.atCorner = true;
    m_Hired.push_back(worker);
}

glm::vec3 StaffManager::CornerPosition(int slot) const {
    const engine::Transform* corner = m_StaffCorner.Get();
    if (!corner)
        return glm::vec3(0.0f);
    // The offset runs along the corner's own x axis, so the row turns with it: with a spacing of
    // 0.9, slot 2 stands 1.8 along that axis.
    return corner->TransformPoint(glm::vec3(m_CornerSpacing * static_cast<float>(slot), 0.0f, 0.0f));
}

float StaffManager::FillingInterval() const {
    // Without a duration the interval is 0, which lets a runner fill once per frame.
    return m_FillingToiletPaperDuration ? m_FillingToiletPaperDuration->Value() : 0.0f;
}

void StaffManager::OnUpdate() {
    // The guidance runs once per launch: once over, the spots stay offered.
    if (!m_SpotsOffered && !IsGuiding())
        OfferSpots(true);
    for (Worker& worker : m_Hired) {
        StaffMember* member = worker.member.Get();
        if (!member || !member->gameObject().activeInHierarchy())
            continue;
        if (member->role() == StaffMember::Role::Cleaner)
            UpdateCleaner(worker);
        else
            UpdateRunner(worker);
    }
}

void StaffManager::Assign(Worker& worker, int room, Task task) {
    // The old room has to be freed first: overwriting worker.room would lose the index, and the
    // old room would stay marked as taken.
    Release(worker);
    worker.room = room;
    worker.task = task;
    worker.atCorner = false;
    worker.headingToCorner = false;
    // Fetching paper passes -1, since the desk is not a room and nothing is reserved.
    if (room < 0)
        return;
    Room& entry = m_Rooms[static_cast<size_t>(room)];
    (task == Task::Clean ? entry.cleaner : entry.runner) = worker.member.Get();
}

void StaffManager::Release(Worker& worker) {
    if (worker.room >= 0) {
        Room& entry = m_Rooms[static_cast<size_t>(worker.room)];
        // The marks are compared with this member before clearing, so a room's other worker keeps
        // its claim: releasing the cleaner leaves the runner in place.
        if (entry.cleaner == worker.member.Get())
            entry.cleaner = nullptr;
        if (entry.runner == worker.member.Get())
            entry.runner = nullptr;
    }
    worker.room = -1;
    worker.task = Task::Idle;
}

// Called again on each frame without work, so it must be cheap to repeat: the flags make sure the
// walk is ordered once and the arrival handled once.
void StaffManager::GoIdle(Worker& worker) {
    Release(worker);
    if (worker.atCorner || !m_StaffCorner)
        return;
    StaffMember& member = *worker.member;
    const glm::vec3 corner = CornerPosition(worker.cornerSlot);
    if (member.IsAt(corner, kReach)) {
        member.StopWalking();
        worker.atCorner = true;
        worker.headingToCorner = false;
    } else if (!worker.headingToCorner) {
        // If the navigation refuses the walk the flag stays false, and the next idle frame tries
        // again.
        worker.headingToCorner = member.WalkTo(corner);
    }
}

int StaffManager::NearestMessyRoom(const StaffMember& member) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_Rooms.size(); ++i) {
        const Room& entry = m_Rooms[i];
        const ToiletRoom* room = entry.room.Get();
        // A room marked with a cleaner is skipped even when that is the asking worker, so
        // UpdateCleaner releases its old room before it searches. The null checks here also cover
        // the later use of cleaning and cleaningArea, as a Clean task starts from a room picked
        // here.
        if (!room || !room->isUnlocked() || !entry.cleaning || !entry.cleaningArea || entry.cleaner)
            continue;
        if (!entry.cleaning->isMessy() || entry.cleaning->isCleaning())
            continue;
        const float distance =
            GroundDistanceSquared(entry.cleaningArea->position(), member.transform().position());
        // A strict comparison, so of two equally near rooms the one earlier in the list is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void StaffManager::UpdateCleaner(Worker& worker) {
    StaffMember& member = *worker.member;
    if (member.isCleaning())
        return;
    if (worker.task == Task::Clean) {
        Room& entry = m_Rooms[static_cast<size_t>(worker.room)];
        ToiletRoom* room = entry.room.Get();
        // Cleaned meanwhile, or someone else (the player) got there first.
        const bool taken = entry.cleaning->isCleaning() && entry.cleaning->cleaningStaff() != &member;
        if (!room || !entry.cleaning->isMessy() || taken) {
            // No return here: the worker looks for its next room in the same frame.
            Release(worker);
        } else if (member.IsAt(entry.cleaningArea->position(), kReach)) {
            // The task and the claim are kept after the handover. Once the room is no longer
            // messy, the check above releases it.
            room->CleanRoom(member);
            return;
        } else {
            return;
        }
    }
    const int room = NearestMessyRoom(member);
    // The walk is ordered before the room is claimed, so a room the navigation cannot reach is not
    // blocked for the other cleaners.
    if (room >= 0 && member.WalkTo(m_Rooms[static_cast<size_t>(room)].cleaningArea->position())) {
        Assign(worker, room, Task::Clean);
        return;
    }
    GoIdle(worker);
}

bool StaffManager::NeedsPaper(const Room& entry) const {
    const ToiletRoom* room = entry.room.Get();
    if (!room || !room->isUnlocked() || !entry.fillingArea)
        return false;
    const int32_t capacity = room->paperCapacity();
    // A room with 4 of 6 rolls needs paper and one with 6 of 6 does not; a capacity of 0 rules the
    // room out.
    return capacity > 0 && room->toiletPaper() < capacity;
}

int StaffManager::RoomRunningOutFirst(const StaffMember& member) const {
    int best = -1;
    int32_t fewest = std::numeric_limits<int32_t>::max();
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < m_Rooms.size(); ++i) {
        const Room& entry = m_Rooms[i];
        if (entry.runner || !NeedsPaper(entry))
            continue;
        // The fewest rolls left runs out first; between equals, the nearer is served.
        const int32_t left = entry.room->toiletPaper();
        const float distance =
            GroundDistanceSquared(entry.fillingArea->position(), member.transform().position());
        // Rooms with 3, 1 and 1 rolls, in that order: the second replaces the first however far
        // away it is, and the third replaces the second if it is nearer.
        if (left < fewest || (left == fewest && distance < bestDistance)) {
            fewest = left;
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The cases either return, which continues the current task, or break to the choice of new work
// below. That choice delivers carried rolls first, then fetches more, then idles.
void StaffManager::UpdateRunner(Worker& worker) {
    StaffMember& member = *worker.member;
    ToiletPaperDesk* desk = m_ToiletPaperDesk.Get();
    switch (worker.task) {
    case Task::AtDesk:
        // Loaded up, or carrying some while a room is about to run dry.
        if (!desk || member.isFull()) {
            if (desk)
                desk->ExitToiletPaperDeskArea(member);
            worker.task = Task::Idle;
            // The next job is chosen in the same frame, normally a delivery with the full stack.
            break;
        }
        return;
    case Task::FetchPaper:
        if (desk && m_DeskArea && member.IsAt(m_DeskArea->position(), kReach)) {
            member.StopWalking();
            desk->EnterToiletPaperDeskArea(member);
            worker.task = Task::AtDesk;
        }
        return;
    case Task::Deliver: {
        Room& entry = m_Rooms[static_cast<size_t>(worker.room)];
        // Out of rolls, or the room is full or no longer served. The claim on it is dropped by the
        // Assign or GoIdle that follows.
        if (member.carriedCount() == 0 || !NeedsPaper(entry))
            break;
        if (!member.IsAt(entry.fillingArea->position(), kReach))
            return;
        const double now = time().time;
        if (now >= worker.nextFill) {
            entry.room->FillToiletPaper(member);
            // Counted from the present time and not from the previous due time, so a delay is not
            // made up by several fills in quick succession.
            worker.nextFill = now + FillingInterval();
        }
        return;
    }
    case Task::Clean:
    case Task::Idle:
        break;
    }
    if (member.carriedCount() > 0) {
        const int room = RoomRunningOutFirst(member);
        if (room >= 0 && member.WalkTo(m_Rooms[static_cast<size_t>(room)].fillingArea->position())) {
            Assign(worker, room, Task::Deliver);
            // Due at once, so the first roll goes in on arrival and the interval applies from the
            // second one on.
            worker.nextFill = time().time;
            return;
        }
    }
    // Reached with rolls in hand when no room can take them: a runner with 2 of 4 tops up at the
    // desk, one with 4 of 4 goes idle.
    if (!member.isFull() && desk && m_DeskArea && member.WalkTo(m_DeskArea->position())) {
        Assign(worker, -1, Task::FetchPaper);
        return;
    }
    GoIdle(worker);
}
