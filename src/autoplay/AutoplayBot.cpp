#include "autoplay/AutoplayBot.h"

#include "cleaning/CleaningRoomController.h"
#include "customers/Customer.h"
#include "customers/CustomerManager.h"
#include "data/PreferenceAsset.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/render/Camera.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/tween/TweenSystem.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletBudgetManager.h"
#include "player/JoystickCharacterControl.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomCustomerManager.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "util/ObjectPools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace autoplay {

namespace {

// Within the joystick's drag radius, so its base stays where the finger went down.
constexpr float kReach = 40.0f;
const glm::vec2 kPress{640.0f, 300.0f};
// Close enough to a corner of the route to head for the next one.
constexpr float kCornerReach = 0.3f;
// Close enough to a spot to stand in its area.
constexpr float kSpotReach = 0.2f;
constexpr double kStuckSeconds = 2.0;
constexpr float kStuckDistance = 0.3f;
// A zone that gives nothing this long after the bot arrived is left and entered again.
constexpr double kZoneIdleSeconds = 1.5;
constexpr double kStatusPeriod = 10.0;
// A pile this near is collected on the way to anything but a purchase.
constexpr float kOnTheWay = 2.5f;
// The most rolls the bot tops its stack up to, and how long it waits at the desk for the next one.
constexpr int kMostCarried = 10;
constexpr double kDeskPatience = 2.5;
// Where the bot waits when there is nothing to do: this far from the desk's area toward the aisle.
constexpr float kBesideTheDesk = 2.5f;
constexpr double kSamplePeriod = 1.0;
// The longest a payment's bills may fly before the purchase completes.
constexpr double kBillFlightSeconds = 5.0;
// The longest a room's reveal may run before its customer chain starts.
constexpr double kRevealSeconds = 10.0;
// How often the bot looks over the whole scene for customers.
constexpr double kCustomerScanPeriod = 1.0;
// A room's door may stay free this long beyond one spawn slot per room before its chain counts as
// broken.
constexpr double kDoorFreeMargin = 5.0;
// The pools the bot counts, in the order of m_pools.
constexpr std::array<const char*, 4> kPoolIds = {"money_pool", "toilet_paper_without_hinge_joint_pool",
                                                 "toilet_paper_pool", "money_icon_pool"};

double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

engine::GameObject* FindObject(const engine::Scene& scene, const std::string& id) {
    return dynamic_cast<engine::GameObject*>(scene.FindByContentId(id));
}

glm::vec3 SpotOf(const engine::Scene& scene, const std::string& id) {
    engine::GameObject* object = FindObject(scene, id);
    return object ? object->transform().position() : glm::vec3(std::numeric_limits<float>::quiet_NaN());
}

float Flat(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace

AutoplayBot::AutoplayBot(const engine::AssetDatabase& assets) : m_assets(assets) {
    m_samples.reserve(4096);
}

bool AutoplayBot::Bind() {
    if (m_bound)
        return true;
    if (!m_scene)
        return false;
    const engine::Scene& scene = *m_scene;
    engine::GameObject* player = FindObject(scene, "player");
    m_mesh = engine::NavigationMesh::Find(scene);
    m_money = m_assets.Find<PPrefInt>("player_money");
    m_stack = scene.FindObjectOfType<PlayerToiletPaperStackManager>(true);
    if (!player || !m_mesh || !m_money || !m_stack)
        return false;
    m_player = &player->transform();
    m_control = player->GetComponent<Tessmark::Template::JoystickCharacterControl>();
    m_desk = SpotOf(scene, "paper_desk_area");
    m_customerManager = scene.FindObjectOfType<CustomerManager>(true);
    for (size_t k = 0; k < kPoolIds.size(); ++k)
        m_pools[k] = m_assets.Find<Orvelle::Optimizations::SceneObjectPoolSO>(kPoolIds[k]);
    for (int k = 1;; ++k) {
        const std::string prefix = "room_" + std::to_string(k);
        engine::GameObject* object = FindObject(scene, prefix);
        if (!object)
            break;
        engine::GameObject* root = FindObject(scene, prefix + "/room");
        Room room;
        room.object = object;
        room.room = root ? root->GetComponent<ToiletRoom>() : nullptr;
        if (!room.room)
            return false;
        room.cleaning = root->GetComponent<CleaningRoomController>();
        room.paper = root->GetComponent<ToiletRoomPaperManager>();
        room.fees = root->GetComponent<ToiletBudgetManager>();
        room.purchase = SpotOf(scene, prefix + "/purchase_spot");
        room.pile = SpotOf(scene, prefix + "/money_area");
        room.clean = SpotOf(scene, prefix + "/cleaning_area");
        room.fill = SpotOf(scene, prefix + "/paper_filling_area");
        room.paid = room.room->paidMoney();
        room.fee = room.room->totalToiletFee();
        m_rooms.push_back(room);
    }
    if (m_rooms.empty())
        return false;
    m_roomTimes.assign(m_rooms.size(), -1.0);
    m_lastMoney = money();
    m_initialLedger = m_lastMoney;
    for (const Room& room : m_rooms)
        m_initialLedger += room.paid + room.fee;
    m_startReal = RealSeconds();
    m_bound = true;
    return true;
}

int AutoplayBot::money() const {
    return m_money ? m_money->Get() : 0;
}

int AutoplayBot::unlockedCount() const {
    int count = 0;
    for (const Room& room : m_rooms)
        count += room.room->isUnlocked() ? 1 : 0;
    return count;
}

int AutoplayBot::pileCount() const {
    int count = 0;
    for (const Room& room : m_rooms)
        count += room.fees ? static_cast<int>(room.fees->moneyStack().size()) : 0;
    return count;
}

bool AutoplayBot::PlayerIn(const glm::vec3& spot, float half) const {
    return Flat(m_player->position(), spot) <= half;
}

int AutoplayBot::exitCode() const {
    switch (m_state) {
    case RunState::Done:
        return 0;
    case RunState::TimedOut:
        return 2;
    case RunState::Broken:
        return 3;
    case RunState::Playing:
        break;
    }
    return 1;
}

void AutoplayBot::SetGoal(Goal goal, int room, const glm::vec3& point, double now) {
    if (goal == m_goal && room == m_goalRoom && Flat(point, m_target) < 0.01f)
        return;
    m_goal = goal;
    m_goalRoom = room;
    m_target = point;
    m_goalSince = now;
    m_arrived = false;
    m_path.ClearCorners();
    m_corner = 0;
    m_progressAt = now;
    m_progressFrom = m_player->position();
}

// The policy, in priority order: buy what it can afford; clean the nearest messy room; carry paper to
// a room that will run out; top up at the desk; collect piles on the way.
void AutoplayBot::Decide(double now) {
    const glm::vec3 at = m_player->position();
    const int cash = money();
    // Standing in a zone that keeps giving is kept; one that gave nothing for a while is left once.
    if (m_goal == Goal::StepOff) {
        if (!m_arrived)
            return;
        m_goal = Goal::None;
    }
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::max();
    auto consider = [&](int k, const glm::vec3& spot) {
        const float distance = Flat(at, spot);
        if (distance < nearestDistance) {
            nearest = k;
            nearestDistance = distance;
        }
    };
    auto choose = [&](Goal goal, auto&& wanted, auto&& spotOf) {
        nearest = -1;
        nearestDistance = std::numeric_limits<float>::max();
        for (int k = 0; k < static_cast<int>(m_rooms.size()); ++k)
            if (wanted(m_rooms[k]))
                consider(k, spotOf(m_rooms[k]));
        if (nearest < 0)
            return false;
        SetGoal(goal, nearest, spotOf(m_rooms[nearest]), now);
        return true;
    };
    const auto visible = [](const Room& room) { return room.object->activeInHierarchy(); };
    if (choose(
            Goal::Buy,
            [&](const Room& room) {
                const int price = room.room->roomPrice() ? room.room->roomPrice()->Value() : 0;
                return visible(room) && !room.room->isUnlocked() && cash >= price - room.room->paidMoney();
            },
            [](const Room& room) { return room.purchase; }))
        return;
    const auto hasPile = [](const Room& room) {
        return room.room->isUnlocked() && room.room->totalToiletFee() > 0;
    };
    const auto pileOf = [](const Room& room) { return room.pile; };
    // Affording counts the piles: money for the next room that lies in them is fetched first.
    int due = std::numeric_limits<int>::max(), piles = 0, missing = 0;
    for (const Room& room : m_rooms) {
        const int price = room.room->roomPrice() ? room.room->roomPrice()->Value() : 0;
        if (visible(room) && !room.room->isUnlocked())
            due = std::min(due, price - room.room->paidMoney());
        if (room.room->isUnlocked()) {
            piles += room.room->totalToiletFee();
            missing += std::max(0, room.room->paperCapacity() - room.room->toiletPaper());
        }
    }
    if (cash < due && cash + piles >= due && choose(Goal::Collect, hasPile, pileOf))
        return;
    if (choose(
            Goal::Clean, [&](const Room& room) { return room.room->isUnlocked() && room.room->isMessed(); },
            [](const Room& room) { return room.clean; }))
        return;
    // A pile close by is collected on the way.
    if (choose(
            Goal::Collect, [&](const Room& room) { return hasPile(room) && Flat(at, room.pile) < kOnTheWay; },
            pileOf))
        return;
    // At the desk the stack is topped up to what the rooms miss, while rolls keep coming.
    const int carry = std::min(missing, kMostCarried);
    if (m_goal == Goal::Desk && m_arrived && m_stack->count() < carry &&
        now - std::max(m_arrivedAt, m_stackGrewAt) < kDeskPatience)
        return;
    const auto needsPaper = [](const Room& room) {
        return room.room->isUnlocked() && room.room->toiletPaper() < room.room->paperCapacity();
    };
    if (m_stack->count() > 0 && choose(Goal::Fill, needsPaper, [](const Room& room) { return room.fill; }))
        return;
    if (missing > 0) {
        SetGoal(Goal::Desk, -1, m_desk, now);
        return;
    }
    if (choose(Goal::Collect, hasPile, pileOf))
        return;
    WaitNearTheDesk(now);
}

// With nothing to do the bot tops its stack up at the desk, then waits beside it, out of its area,
// rather than piling up rolls no room has room for.
void AutoplayBot::WaitNearTheDesk(double now) {
    if (m_stack->count() < kMostCarried) {
        SetGoal(Goal::Desk, -1, m_desk, now);
        return;
    }
    const glm::vec3 towardTheAisle(-m_desk.x, 0.0f, -m_desk.z);
    const float length = glm::length(towardTheAisle);
    SetGoal(Goal::Wait, -1, length > 1e-3f ? m_desk + towardTheAisle / length * kBesideTheDesk : m_desk, now);
}

glm::vec2 JoystickDragToward(const glm::vec3& away) {
    const engine::Camera* camera = engine::Camera::main();
    glm::vec3 right(1.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    if (camera) {
        right = camera->transform().TransformDirection(right);
        forward = camera->transform().TransformDirection(forward);
    }
    right.y = forward.y = 0.0f;
    // drag.x * right + drag.y * forward = away, the two being perpendicular on the ground.
    const glm::vec2 drag(glm::dot(away, right) / glm::dot(right, right),
                         glm::dot(away, forward) / glm::dot(forward, forward));
    return glm::normalize(drag);
}

void AutoplayBot::Poll(uint64_t, std::vector<engine::InputEvent>& out) {
    using engine::InputEvent;
    using engine::InputEventKind;
    // Bound after the first frame, once the rooms have read their saves.
    if (m_state != RunState::Playing || !m_bound)
        return;
    const double now = m_scene->time().time;
    if (m_stack->count() > m_lastStack)
        m_stackGrewAt = now;
    m_lastStack = m_stack->count();
    Decide(now);
    const glm::vec3 at = m_player->position();
    // While the controls are locked (a cleaning) the finger is off the screen, as a person's would
    // be; the first drag after them starts afresh.
    const bool locked = m_control && !m_control->enabled();
    bool walk = m_goal != Goal::None && !locked;
    if (walk && Flat(at, m_target) <= kSpotReach) {
        if (!m_arrived) {
            m_arrived = true;
            m_arrivedAt = now;
            m_stackAtArrival = m_stack->count();
        }
        walk = false;
    }
    // A zone that gives nothing is stepped off and entered again: collecting and buying happen on
    // entering. Filling and the desk keep giving while the bot stands there, and a cleaning holds it.
    if (m_arrived && now - m_arrivedAt > kZoneIdleSeconds && m_stack->count() == m_stackAtArrival &&
        (m_goal == Goal::Buy || m_goal == Goal::Collect || m_goal == Goal::Clean)) {
        const glm::vec3 back =
            m_target +
            glm::normalize(glm::vec3(at.x - m_target.x + 0.01f, 0.0f, at.z - m_target.z + 1.0f)) * 1.6f;
        SetGoal(Goal::StepOff, m_goalRoom, back, now);
        walk = true;
    }
    if (walk) {
        if (Flat(at, m_progressFrom) > kStuckDistance) {
            m_progressFrom = at;
            m_progressAt = now;
        } else if (now - m_progressAt > kStuckSeconds) {
            // Stuck: lift the finger and plan again.
            m_path.ClearCorners();
            m_progressAt = now;
            m_progressFrom = at;
            walk = false;
        }
        if (walk && m_path.corners().empty()) {
            m_mesh->CalculatePath(at, m_target, m_path);
            m_corner = 1;
        }
        const std::vector<glm::vec3>& corners = m_path.corners();
        while (m_corner + 1 < corners.size() && Flat(at, corners[m_corner]) <= kCornerReach)
            ++m_corner;
        glm::vec3 next = m_corner < corners.size() ? corners[m_corner] : m_target;
        glm::vec3 away = next - at;
        away.y = 0.0f;
        if (!walk || glm::length(away) < 1e-3f)
            walk = false;
        else if (!m_down) {
            out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, kPress));
            m_down = true;
        } else
            out.push_back(InputEvent::Pointer(InputEventKind::PointerMove, 0,
                                              kPress + JoystickDragToward(away) * kReach));
    }
    if (!walk && m_down) {
        out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, kPress));
        m_down = false;
    }
}

void AutoplayBot::Fail(uint64_t frame, const std::string& invariant, const std::string& object) {
    if (m_state != RunState::Playing)
        return;
    m_state = RunState::Broken;
    m_endLine =
        "autoplay invariant broken: " + invariant + " frame=" + std::to_string(frame) + " object=" + object;
}

void AutoplayBot::CheckInvariants(uint64_t frame, double now) {
    const int cash = money();
    int paidDelta = 0, feeDelta = 0;
    bool collected = false;
    int cleaningNow = 0;
    for (Room& room : m_rooms) {
        const std::string& name = room.object->name();
        const int32_t paid = room.room->paidMoney();
        const int32_t fee = room.room->totalToiletFee();
        const int price = room.room->roomPrice() ? room.room->roomPrice()->Value() : 0;
        if (paid < room.paid || paid > price)
            Fail(frame, "paid money within [previous, price]", name);
        // The purchase completes when the last bill lands, a moment after the money was paid.
        if (paid < price || room.room->isUnlocked())
            room.paidInFullAt = -1.0;
        else if (room.paidInFullAt < 0.0)
            room.paidInFullAt = now;
        else if (now - room.paidInFullAt > kBillFlightSeconds)
            Fail(frame, "a fully paid room is open", name);
        const int capacity = room.room->paperCapacity();
        if (room.room->toiletPaper() < 0 || (capacity >= 0 && room.room->toiletPaper() > capacity))
            Fail(frame, "paper within [0, capacity]", name);
        if (room.paper && room.paper->shownCount() > std::max(capacity, 0))
            Fail(frame, "rolls shown within capacity", name);
        if (fee < 0)
            Fail(frame, "uncollected fee not negative", name);
        const bool cleaning = room.cleaning && room.cleaning->isCleaning();
        if (cleaning && !room.wasCleaning)
            ++m_cleanings;
        room.wasCleaning = cleaning;
        cleaningNow += cleaning ? 1 : 0;
        if (fee < room.fee)
            collected = true;
        else
            m_served += fee > room.fee ? 1 : 0;
        paidDelta += paid - room.paid;
        feeDelta += fee - room.fee;
        room.paid = paid;
        room.fee = fee;
    }
    if (cleaningNow > 1)
        Fail(frame, "the player cleans one room at a time", "player");
    if (m_stack->count() < 0)
        Fail(frame, "paper stack not negative", "player");
    // Money moves only by collecting a pile (up) and paying for a room (into its paid money).
    const int moneyIn = cash - m_lastMoney + paidDelta;
    if (!collected && moneyIn != 0)
        Fail(frame, "money changes only by collecting or paying", "player");
    if (collected && moneyIn <= 0)
        Fail(frame, "a collection raises the money", "player");
    m_feesEarned += feeDelta + (collected ? moneyIn : 0);
    m_feesCollected += collected ? moneyIn : 0;
    m_lastMoney = cash;
    long ledger = cash - m_feesEarned;
    for (const Room& room : m_rooms)
        ledger += room.paid + room.fee;
    if (ledger != m_initialLedger)
        Fail(frame, "money ledger", "player");
    if (const engine::Camera* camera = engine::Camera::main()) {
        const glm::vec3 p = camera->transform().position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            Fail(frame, "camera position finite", "main_camera");
    }
    const glm::vec3 p = m_player->position();
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || std::abs(p.y) > 2.0f)
        Fail(frame, "player on the floor", "player");
}

// Every pooled object is idle or taken, and what the level shows is taken: the bills on the piles,
// the rolls in the rooms, the rolls carried.
void AutoplayBot::CheckPools(uint64_t frame) {
    for (size_t k = 0; k < m_pools.size(); ++k)
        if (const auto* pool = m_pools[k];
            pool && (pool->Count() < 0 || pool->Count() > pool->createdCount()))
            Fail(frame, "pool idle within [0, created]", kPoolIds[k]);
    int bills = 0, rolls = 0;
    for (const Room& room : m_rooms) {
        bills += room.fees ? static_cast<int>(room.fees->moneyStack().size()) : 0;
        rolls += room.paper ? room.paper->shownCount() : 0;
    }
    const std::array<int, 3> shown = {bills, rolls, m_stack->count()};
    for (size_t k = 0; k < shown.size(); ++k)
        if (const auto* pool = m_pools[k]; pool && pool->createdCount() - pool->Count() < shown[k])
            Fail(frame, "pool taken at least what the level shows", kPoolIds[k]);
}

void AutoplayBot::RefreshCustomers(double now) {
    if (now < m_nextCustomerScan)
        return;
    m_nextCustomerScan = now + kCustomerScanPeriod;
    m_customerScan.clear();
    m_scene->FindObjectsOfType(m_customerScan);
    m_knownCustomers.assign(m_customerScan.begin(), m_customerScan.end());
}

// A room's door place and inside place are held by customers of that room at that point of their
// visit, and every customer at the door or inside holds its place; an open room has a customer
// chain, and its door is not left free for longer than the spawns of every room take.
void AutoplayBot::CheckPlacesAndChains(uint64_t frame, double now) {
    RefreshCustomers(now);
    const auto heldBy = [](const ICustomer* holder, const Customer& customer) {
        return holder == static_cast<const ICustomer*>(&customer);
    };
    const float spawnDelay = m_customerManager ? m_customerManager->spawnDelay() : 0.0f;
    const double doorFreeBound = static_cast<double>(m_rooms.size()) * spawnDelay + kDoorFreeMargin;
    for (size_t k = 0; k < m_rooms.size(); ++k) {
        Room& room = m_rooms[k];
        ToiletRoomCustomerManager* places = room.room->customerManager();
        if (!places)
            continue;
        const std::string& name = room.object->name();
        const auto* door = dynamic_cast<const Customer*>(places->waitingCustomer());
        const auto* inside = dynamic_cast<const Customer*>(places->insideCustomer());
        if (door &&
            (door->visitedRoom() != room.room || (door->visitState() != CustomerVisitState::WalkingToDoor &&
                                                  door->visitState() != CustomerVisitState::Waiting)))
            Fail(frame, "the door place is held by a customer coming to it", name);
        if (inside &&
            (inside->visitedRoom() != room.room || inside->visitState() != CustomerVisitState::Using))
            Fail(frame, "the inside place is held by a customer using it", name);
        const bool open = m_roomTimes[k] >= 0.0 && now - m_roomTimes[k] > kRevealSeconds;
        if (open && m_customerManager && !m_customerManager->HasChain(*room.room))
            Fail(frame, "an open room has a customer chain", name);
        if (!open || door)
            room.doorFreeSince = -1.0;
        else if (room.doorFreeSince < 0.0)
            room.doorFreeSince = now;
        else if (now - room.doorFreeSince > doorFreeBound)
            Fail(frame, "an open room's chain sends its next customer", name);
    }
    for (const engine::Ref<Customer>& known : m_knownCustomers) {
        const Customer* customer = known.Get();
        if (!customer || !customer->visitedRoom())
            continue;
        const auto* room = dynamic_cast<const ToiletRoom*>(customer->visitedRoom());
        const ToiletRoomCustomerManager* places = room ? room->customerManager() : nullptr;
        if (!places)
            continue;
        const CustomerVisitState state = customer->visitState();
        const bool atDoor =
            state == CustomerVisitState::WalkingToDoor || state == CustomerVisitState::Waiting;
        if ((atDoor && !heldBy(places->waitingCustomer(), *customer)) ||
            (state == CustomerVisitState::Using && !heldBy(places->insideCustomer(), *customer)))
            Fail(frame, "a customer at a door or inside holds its place", customer->gameObject().name());
    }
}

void AutoplayBot::PrintStatus(double now) const {
    std::string paper;
    for (size_t k = 0; k < m_rooms.size(); ++k) {
        if (k)
            paper += ',';
        paper += m_rooms[k].room->isUnlocked() ? std::to_string(m_rooms[k].room->toiletPaper()) : "-";
    }
    // The customers of the last look over the scene: a second old at most, and no list made here.
    const auto customers =
        std::count_if(m_knownCustomers.begin(), m_knownCustomers.end(),
                      [](const engine::Ref<Customer>& known) { return known.Get() != nullptr; });
    const double real = std::max(RealSeconds() - m_startReal, 1e-6);
    std::printf("autoplay t=%.1f rooms=%d/%zu money=%d piles=%d paper=%s stack=%d customers=%zu served=%d "
                "cleanings=%d sim_speed=%.0fx\n",
                now, unlockedCount(), m_rooms.size(), money(), pileCount(), paper.c_str(), m_stack->count(),
                static_cast<size_t>(customers), m_served, m_cleanings, now / real);
    std::fflush(stdout);
}

void AutoplayBot::AfterFrame(uint64_t frame, double timeBound) {
    if (m_state != RunState::Playing || !Bind())
        return;
    const double now = m_scene->time().time;
    CheckInvariants(frame, now);
    for (size_t k = 0; k < m_rooms.size(); ++k)
        if (m_roomTimes[k] < 0.0 && m_rooms[k].room->isUnlocked())
            m_roomTimes[k] = now;
    CheckPools(frame);
    CheckPlacesAndChains(frame, now);
    if (now >= m_nextSample) {
        m_samples.push_back({now, money(), unlockedCount(), m_served});
        m_nextSample += kSamplePeriod;
    }
    if (now >= m_nextStatus) {
        PrintStatus(now);
        m_nextStatus += kStatusPeriod;
    }
    if (m_state != RunState::Playing)
        return;
    const int rooms = unlockedCount();
    if (rooms == static_cast<int>(m_rooms.size())) {
        if (!m_endLine.empty())
            return; // playing on
        if (!m_playOn)
            m_state = RunState::Done;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay done t=%.1f rooms=%d/%zu served=%d ledger=ok", now, rooms,
                      m_rooms.size(), m_served);
        m_endLine = line;
        m_samples.push_back({now, money(), rooms, m_served});
    } else if (now >= timeBound) {
        m_state = RunState::TimedOut;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay timed out t=%.1f rooms=%d/%zu served=%d", now, rooms,
                      m_rooms.size(), m_served);
        m_endLine = line;
    }
}

nlohmann::json AutoplayBot::DumpState(uint64_t frame) const {
    using nlohmann::json;
    json dump;
    dump["frame"] = frame;
    dump["time"] = m_scene->time().time;
    dump["money"] = money();
    const PPrefBool* firstTime = m_assets.Find<PPrefBool>("ftue_is_first_time_user");
    dump["firstTimeUser"] = firstTime ? firstTime->Get() : false;
    dump["unlockedCount"] = unlockedCount();
    json rooms = json::array();
    int price = 0;
    for (const Room& room : m_rooms) {
        const ToiletRoom& r = *room.room;
        price = r.roomPrice() ? r.roomPrice()->Value() : 0;
        ToiletRoomCustomerManager* queue = r.customerManager();
        rooms.push_back({{"name", room.object->name()},
                         {"assetId", r.assetID()},
                         {"unlocked", r.isUnlocked()},
                         {"messy", r.isMessed()},
                         {"cleaning", room.cleaning && room.cleaning->isCleaning()},
                         {"paid", r.paidMoney()},
                         {"price", price},
                         {"paper", r.toiletPaper()},
                         {"rollsShown", room.paper ? room.paper->shownCount() : 0},
                         {"uncollectedFee", r.totalToiletFee()},
                         {"billsShown", room.fees ? room.fees->moneyStack().size() : 0},
                         {"waitingCustomers", queue ? queue->waitingCount() : 0},
                         {"insideCustomers", queue ? queue->insideCount() : 0},
                         {"chainAlive", m_customerManager && m_customerManager->HasChain(r)}});
    }
    dump["rooms"] = rooms;
    if (m_player) {
        const glm::vec3 p = m_player->position();
        dump["player"] = {{"position", {p.x, p.y, p.z}},
                          {"active", m_player->gameObject().activeInHierarchy()},
                          {"controlsLocked", m_control && !m_control->enabled()},
                          {"stack", m_stack ? m_stack->count() : 0}};
    }
    std::vector<Customer*> customers;
    m_scene->FindObjectsOfType(customers);
    json people = json::array();
    for (const Customer* customer : customers) {
        const glm::vec3 p = customer->transform().position();
        std::string visited;
        for (const Room& room : m_rooms)
            if (customer->visitedRoom() == static_cast<IToiletRoom*>(room.room))
                visited = room.object->name();
        people.push_back({{"room", visited.empty() ? json(nullptr) : json(visited)},
                          {"state", std::string(engine::EnumToName(customer->visitState()))},
                          {"vip", customer->customerType() == CustomerType::Vip},
                          {"behaviour", static_cast<int>(customer->customerBehaviour())},
                          {"position", {p.x, p.y, p.z}}});
    }
    dump["customers"] = people;
    json pools = {{"idle", json::object()}, {"taken", json::object()}, {"created", json::object()}};
    for (size_t k = 0; k < kPoolIds.size(); ++k)
        if (const auto* pool = m_pools[k]) {
            pools["idle"][kPoolIds[k]] = pool->Count();
            pools["created"][kPoolIds[k]] = pool->createdCount();
            pools["taken"][kPoolIds[k]] = pool->createdCount() - pool->Count();
        }
    dump["pools"] = pools;
    dump["tweens"] = engine::Tweens(*m_scene).activeCount();
    dump["routines"] = m_scene->routines().RunningCount();
    long ledger = money() - m_feesEarned;
    for (const Room& room : m_rooms)
        ledger += room.room->paidMoney() + room.room->totalToiletFee();
    dump["ledger"] = {{"atLoad", m_initialLedger}, {"now", ledger}, {"feesEarned", m_feesEarned}};
    json times = json::array();
    for (double t : m_roomTimes)
        times.push_back(t);
    dump["roomTimes"] = times;
    return dump;
}

bool AutoplayBot::WriteRun(const std::filesystem::path& base) const {
    std::ofstream csv(base.string() + ".csv");
    csv << "t,money,rooms,served\n";
    double tMax = 1.0;
    int moneyMax = 1, servedMax = 1;
    for (const Sample& s : m_samples) {
        csv << s.t << ',' << s.money << ',' << s.rooms << ',' << s.served << '\n';
        tMax = std::max(tMax, s.t);
        moneyMax = std::max(moneyMax, s.money);
        servedMax = std::max(servedMax, s.served);
    }
    const double width = 800.0, height = 400.0, margin = 40.0;
    std::ofstream svg(base.string() + ".svg");
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    auto line = [&](const char* colour, const char* label, double labelX, double top, auto value) {
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
        for (const Sample& s : m_samples)
            svg << margin + s.t / tMax * (width - 2 * margin) << ','
                << height - margin - value(s) / top * (height - 2 * margin) << ' ';
        svg << "\"/>\n<text x=\"" << labelX << "\" y=\"20\" fill=\"" << colour << "\">" << label
            << "</text>\n";
    };
    line("#d4a017", "money", margin, moneyMax, [](const Sample& s) { return static_cast<double>(s.money); });
    line("#2a7ab0", "rooms owned", margin + 80, static_cast<double>(m_rooms.size()),
         [](const Sample& s) { return static_cast<double>(s.rooms); });
    line("#3a9a4a", "customers served", margin + 200, servedMax,
         [](const Sample& s) { return static_cast<double>(s.served); });
    svg << "<text x=\"" << width - margin - 120 << "\" y=\"" << height - 10 << "\">t = 0 .. "
        << static_cast<int>(tMax) << " s</text>\n</svg>\n";
    return static_cast<bool>(csv) && static_cast<bool>(svg);
}

} // namespace autoplay
