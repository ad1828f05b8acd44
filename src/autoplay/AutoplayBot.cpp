#include "autoplay/AutoplayBot.h"

#include "cleaning/CleaningRoomController.h"
#include "core/GameData.h"
#include "core/GameReference.h"
#include "customers/Customer.h"
#include "customers/CustomerManager.h"
#include "data/PreferenceAsset.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/render/Camera.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/tween/TweenSystem.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletBudgetManager.h"
#include "player/ForceBasedCharacterController.h"
#include "player/JoystickCharacterControl.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomCustomerManager.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "staff/HireSpot.h"
#include "staff/StaffManager.h"
#include "staff/StaffMember.h"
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
constexpr float kStepOffDistance = 1.6f;
constexpr double kStatusPeriod = 10.0;
// A pile this near is collected on the way to anything but a purchase.
constexpr float kOnTheWay = 2.5f;
// Near enough to a pile to have collected it.
constexpr float kPileReach = 1.5f;
// The most rolls the bot tops its stack up to, and how long it waits at the desk for the next one.
constexpr int kMostCarried = 10;
constexpr double kDeskPatience = 2.5;
// Where the bot waits when there is nothing to do: this far from the desk's area toward the aisle.
constexpr float kBesideTheDesk = 2.5f;
constexpr double kSamplePeriod = 1.0;
// The longest a payment's bills may fly before the purchase completes, with one bill sent per fire
// period for every two of the price.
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
// After the last purchase the bot plays on this long, to measure the income that purchase brought.
constexpr double kLastIncomeSeconds = 60.0;
// The income estimate's allowances: a customer's walk in and out of a room between two uses, the
// stepping into and out of a zone around each piece of work, and the share of the player's time
// left for work once collecting piles and deciding are taken out.
constexpr double kCustomerTurnaround = 2.0;
constexpr double kZoneSeconds = 1.0;
constexpr double kPlayerWorkShare = 0.8;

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
    m_purchases.reserve(16);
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
        room.owned = room.room->isUnlocked();
        m_rooms.push_back(room);
    }
    if (m_rooms.empty())
        return false;
    m_playerStaff = player->GetComponent<Player>();
    BindHires();
    ReadPace();
    m_roomTimes.assign(m_rooms.size(), -1.0);
    m_lastMoney = money();
    m_initialLedger = m_lastMoney;
    for (const Room& room : m_rooms)
        m_initialLedger += room.paid + room.fee;
    for (const Hire& hire : m_hires)
        m_initialLedger += hire.paid;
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

// With hiring off the staff block is switched off and the bot sees no spot.
void AutoplayBot::BindHires() {
    m_staff = m_scene->FindObjectOfType<StaffManager>();
    if (!m_staff)
        return;
    for (int k = 1;; ++k) {
        const std::string prefix = "hire_spot_" + std::to_string(k);
        engine::GameObject* root = FindObject(*m_scene, prefix + "/hire");
        HireSpot* spot = root ? root->GetComponent<HireSpot>() : nullptr;
        if (!spot)
            break;
        Hire hire;
        hire.spot = spot;
        hire.pad = FindObject(*m_scene, prefix + "/pad");
        hire.member = spot->staff();
        hire.at = SpotOf(*m_scene, prefix + "/pad");
        hire.cleaner = hire.member && hire.member->role() == StaffMember::Role::Cleaner;
        hire.owned = spot->isHired();
        hire.paid = spot->paidMoney();
        if (hire.pad && hire.member)
            m_hires.push_back(hire);
    }
}

// What a person learns by watching a while: the bars show how long uses, cleanings and the desk
// take, the bills what customers pay, the badges how many are VIPs; the walking speeds and the
// distances are what the screen shows of the level.
void AutoplayBot::ReadPace() {
    const GameReference* reference = GameReference::Instance();
    const Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    if (!data)
        return;
    const auto value = [](const auto* asset, double fallback) {
        return asset ? static_cast<double>(asset->Value()) : fallback;
    };
    const double vip = std::clamp(value(data->vipFrequency.Get(), 0.0), 0.0, 1.0);
    const auto mix = [vip](double normal, double special) { return (1.0 - vip) * normal + vip * special; };
    const double use = value(data->guestUsingToiletDuration.Get(), 0.0);
    const double paper = value(data->guestToiletPaperConsumeCount.Get(), 1.0);
    const double pay = value(data->normalGuestPay.Get(), 0.0);
    m_pace.use = mix(use, value(m_assets.Find<FloatVariable>("vip_using_toilet_duration"), use));
    m_pace.paper = mix(paper, value(m_assets.Find<IntVariable>("vip_paper_consume_count"), paper));
    m_pace.fee = mix(pay, value(data->vipGuestPay.Get(), pay));
    m_pace.playerClean = data->playerCleaningDuration ? data->playerCleaningDuration->Get() : 0.0;
    m_pace.fill = value(data->fillingToiletPaperDuration.Get(), 0.0);
    m_pace.deskWait = value(data->waitingForToiletPaperDuration.Get(), 0.0);
    m_fireRate = value(m_assets.Find<FloatVariable>("money_fire_rate"), 0.0);
    // Customers come in one at a time, the spawn delay apart, whatever the rooms could take.
    const double spawnDelay = value(data->guestSpawnDelayTime.Get(), 0.0);
    m_pace.arrivals = spawnDelay > 0.0 ? 60.0 / spawnDelay : std::numeric_limits<double>::infinity();
    if (const auto* mover = m_player->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>())
        m_pace.playerSpeed = std::max(0.1f, mover->speed);
    for (const Hire& hire : m_hires) {
        m_pace.staffClean = hire.member->cleaningDuration() ? hire.member->cleaningDuration()->Get() : 0.0;
        m_pace.staffCarry = std::max(1, hire.member->carryCapacity());
        if (const auto* agent = hire.member->gameObject().GetComponent<engine::NavMeshAgent>())
            m_pace.staffSpeed = std::max(0.1f, agent->speed());
    }
    // The walk from one room's cleaning area to the nearest other, and from the desk to a room.
    double between = 0.0, toDesk = 0.0;
    for (const Room& room : m_rooms) {
        float nearest = std::numeric_limits<float>::max();
        for (const Room& other : m_rooms)
            if (&other != &room)
                nearest = std::min(nearest, Flat(room.clean, other.clean));
        between += m_rooms.size() > 1 ? nearest : 0.0f;
        toDesk += Flat(room.fill, m_desk);
    }
    m_pace.betweenRooms = between / static_cast<double>(m_rooms.size());
    m_pace.toDesk = toDesk / static_cast<double>(m_rooms.size());
}

int AutoplayBot::hiredCount() const {
    int count = 0;
    for (const Hire& hire : m_hires)
        count += hire.spot->isHired() ? 1 : 0;
    return count;
}

bool AutoplayBot::EverythingBought() const {
    return unlockedCount() == static_cast<int>(m_rooms.size()) &&
           hiredCount() == static_cast<int>(m_hires.size());
}

AutoplayBot::Staffing AutoplayBot::Owned() const {
    Staffing business;
    business.rooms = unlockedCount();
    for (const Hire& hire : m_hires)
        if (hire.spot->isHired())
            ++(hire.cleaner ? business.cleaners : business.runners);
    return business;
}

// Customers served per minute, times the average fee. Each open room could serve one customer per
// use, walk and cleaning, and no more customers come than the spawn delay lets through; every
// customer needs one cleaning and its rolls. Cleaners and runners do
// that work up to what they manage in a minute, the player the rest in the share of its minute left
// for work, and the business serves as many customers as that work allows.
double AutoplayBot::EstimatedIncome(const Staffing& business) const {
    const Pace& p = m_pace;
    const double perRoom = 60.0 / std::max(1.0, p.use + kCustomerTurnaround + p.playerClean);
    const double playerCleaning = p.playerClean + p.betweenRooms / p.playerSpeed + kZoneSeconds;
    const double playerRoll = p.fill + p.deskWait + 2.0 * p.toDesk / p.playerSpeed / kMostCarried;
    const double cleanings =
        business.cleaners * 60.0 / (p.staffClean + p.betweenRooms / p.staffSpeed + kZoneSeconds);
    const double rolls =
        business.runners * 60.0 * p.staffCarry /
        (2.0 * p.toDesk / p.staffSpeed + p.staffCarry * (p.deskWait + p.fill) + kZoneSeconds);
    const auto playerSeconds = [&](double served) {
        return std::max(0.0, served - cleanings) * playerCleaning +
               std::max(0.0, served * p.paper - rolls) * playerRoll;
    };
    double low = 0.0, high = std::min(business.rooms * perRoom, p.arrivals);
    if (playerSeconds(high) <= 60.0 * kPlayerWorkShare)
        return high * p.fee;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (low + high);
        (playerSeconds(mid) <= 60.0 * kPlayerWorkShare ? low : high) = mid;
    }
    return low * p.fee;
}

// Among the rooms and spots on show, the one whose price the income it adds pays back soonest;
// between equals the nearest. When nothing adds income, the cheapest.
AutoplayBot::Choice AutoplayBot::NextPurchase() const {
    const Staffing owned = Owned();
    const double income = EstimatedIncome(owned);
    const glm::vec3 at = m_player->position();
    Choice best;
    double bestPayback = std::numeric_limits<double>::infinity();
    float bestDistance = std::numeric_limits<float>::max();
    const auto weigh = [&](const Staffing& after, int price, int room, int hire, const glm::vec3& spot) {
        const double gain = EstimatedIncome(after) - income;
        const double payback = gain > 1e-6 ? price / gain : std::numeric_limits<double>::infinity();
        const float distance = Flat(at, spot);
        const bool better =
            payback < bestPayback - 1e-9 ||
            (payback <= bestPayback + 1e-9 &&
             (std::isinf(payback) ? price < best.price || !best.found() : distance < bestDistance));
        if (!better)
            return;
        bestPayback = payback;
        bestDistance = distance;
        best = Choice{room, hire, price, spot};
    };
    for (int k = 0; k < static_cast<int>(m_rooms.size()); ++k) {
        const Room& room = m_rooms[static_cast<size_t>(k)];
        if (!room.object->activeInHierarchy() || room.room->isUnlocked())
            continue;
        const int price = room.room->roomPrice() ? room.room->roomPrice()->Value() : 0;
        Staffing after = owned;
        ++after.rooms;
        weigh(after, price - room.room->paidMoney(), k, -1, room.purchase);
    }
    for (int k = 0; k < static_cast<int>(m_hires.size()); ++k) {
        const Hire& hire = m_hires[static_cast<size_t>(k)];
        if (!hire.pad->activeInHierarchy() || hire.spot->isHired())
            continue;
        Staffing after = owned;
        ++(hire.cleaner ? after.cleaners : after.runners);
        weigh(after, hire.spot->price(), -1, k, hire.at);
    }
    return best;
}

bool AutoplayBot::WorkerOnTheWay(const Room& room, bool cleaning) const {
    if (!m_staff)
        return false;
    const glm::vec3& spot = cleaning ? room.clean : room.fill;
    for (const Hire& hire : m_hires)
        if (hire.cleaner == cleaning && hire.spot->isHired() &&
            m_staff->assignedRoom(*hire.member) == room.room &&
            Flat(hire.member->transform().position(), spot) < Flat(m_player->position(), spot))
            return true;
    return false;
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
    // Only the purchase that pays back soonest is bought; the money is kept for it.
    const Choice next = NextPurchase();
    if (next.found() && cash >= next.price) {
        SetGoal(Goal::Buy, next.room, next.at, now);
        return;
    }
    const auto hasPile = [](const Room& room) {
        return room.room->isUnlocked() && room.room->totalToiletFee() > 0;
    };
    const auto pileOf = [](const Room& room) { return room.pile; };
    const auto needsPaper = [&](const Room& room) {
        return room.room->isUnlocked() && room.room->toiletPaper() < room.room->paperCapacity() &&
               !WorkerOnTheWay(room, false);
    };
    // Affording counts the piles: money for the next purchase that lies in them is fetched first.
    const int due = next.found() ? next.price : std::numeric_limits<int>::max();
    int piles = 0, missing = 0;
    for (const Room& room : m_rooms) {
        if (room.room->isUnlocked())
            piles += room.room->totalToiletFee();
        if (needsPaper(room))
            missing += room.room->paperCapacity() - room.room->toiletPaper();
    }
    if (cash < due && cash + piles >= due && choose(Goal::Collect, hasPile, pileOf))
        return;
    // A room a worker cleans, or walks to from nearer, is left to the worker.
    if (choose(
            Goal::Clean,
            [&](const Room& room) {
                return room.room->isUnlocked() && room.room->isMessed() &&
                       !(room.cleaning && room.cleaning->isCleaning() &&
                         room.cleaning->cleaningStaff() != m_playerStaff) &&
                       !WorkerOnTheWay(room, true);
            },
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

// A point on the floor off the zone the bot stands in: the first of four directions that the mesh
// has room for (a spot by a wall has none behind it).
glm::vec3 AutoplayBot::StepOffPoint(const glm::vec3& at) const {
    const glm::vec3 away =
        glm::normalize(glm::vec3(at.x - m_target.x + 0.01f, 0.0f, at.z - m_target.z + 1.0f));
    const glm::vec3 sideways(away.z, 0.0f, -away.x);
    for (const glm::vec3& direction : {away, -away, sideways, -sideways}) {
        glm::vec3 onMesh;
        if (m_mesh->SamplePosition(m_target + direction * kStepOffDistance, kStepOffDistance, onMesh) &&
            Flat(onMesh, m_target) >= 0.75f * kStepOffDistance)
            return onMesh;
    }
    return m_target + away * kStepOffDistance;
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
        SetGoal(Goal::StepOff, m_goalRoom, StepOffPoint(at), now);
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

double AutoplayBot::PaymentSeconds(int price) const {
    return kBillFlightSeconds + std::ceil(price / 2.0) * m_fireRate;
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
        else if (now - room.paidInFullAt > PaymentSeconds(price))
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
        cleaningNow += cleaning && room.cleaning->cleaningStaff() == m_playerStaff ? 1 : 0;
        if (fee < room.fee)
            collected = true;
        else
            m_served += fee > room.fee ? 1 : 0;
        paidDelta += paid - room.paid;
        feeDelta += fee - room.fee;
        room.paid = paid;
        room.fee = fee;
    }
    for (Hire& hire : m_hires) {
        const int32_t paid = hire.spot->paidMoney();
        const int32_t price = hire.spot->isHired() ? paid : paid + hire.spot->price();
        const std::string& name = hire.spot->gameObject().name();
        if (paid < hire.paid || paid > price)
            Fail(frame, "paid money within [previous, price]", name);
        if (hire.spot->isHired() || hire.spot->price() > 0)
            hire.paidInFullAt = -1.0;
        else if (hire.paidInFullAt < 0.0)
            hire.paidInFullAt = now;
        else if (now - hire.paidInFullAt > PaymentSeconds(price))
            Fail(frame, "a fully paid worker is hired", name);
        paidDelta += paid - hire.paid;
        hire.paid = paid;
    }
    if (cleaningNow > 1)
        Fail(frame, "the player cleans one room at a time", "player");
    if (m_stack->count() < 0)
        Fail(frame, "paper stack not negative", "player");
    // Money moves only by collecting a pile (up) and paying for a room or a hire (into its paid
    // money). A pile collected in the frame a customer paid onto it can keep its total: then the
    // player stands at a pile and the money tells what was collected.
    const int moneyIn = cash - m_lastMoney + paidDelta;
    bool atPile = false;
    for (const Room& room : m_rooms)
        atPile |= room.room->isUnlocked() && PlayerIn(room.pile, kPileReach);
    if (moneyIn < 0 || (moneyIn > 0 && !collected && !atPile))
        Fail(frame, "money changes only by collecting or paying", "player");
    if (collected && moneyIn <= 0)
        Fail(frame, "a collection raises the money", "player");
    m_feesEarned += feeDelta + moneyIn;
    m_feesCollected += moneyIn;
    m_lastMoney = cash;
    long ledger = cash - m_feesEarned;
    for (const Room& room : m_rooms)
        ledger += room.paid + room.fee;
    for (const Hire& hire : m_hires)
        ledger += hire.paid;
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
// the rolls in the rooms, the rolls the player and the runners carry.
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
    int carried = m_stack->count();
    for (const Hire& hire : m_hires)
        carried += hire.member->carriedCount();
    const std::array<int, 3> shown = {bills, rolls, carried};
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

void AutoplayBot::RecordPurchases(double now) {
    const auto bought = [&](std::string item, int price) {
        if (!m_purchases.empty())
            PrintPurchase(m_purchases.size() - 1, now);
        m_purchases.push_back({now, std::move(item), price, m_feesEarned, EstimatedIncome(Owned())});
    };
    for (Room& room : m_rooms)
        if (!room.owned && room.room->isUnlocked()) {
            room.owned = true;
            bought(room.object->name(), room.paid);
        }
    for (Hire& hire : m_hires)
        if (!hire.owned && hire.spot->isHired()) {
            hire.owned = true;
            bought(hire.spot->gameObject().name(), hire.paid);
        }
    if (m_sessionSeconds < 0.0 && EverythingBought())
        m_sessionSeconds = now;
}

// Fees paid onto the piles per minute, from the purchase to the next one (or to `until`).
double AutoplayBot::IncomeAfter(size_t index, double until) const {
    const Purchase& from = m_purchases[index];
    const bool last = index + 1 >= m_purchases.size();
    const double to = last ? until : m_purchases[index + 1].t;
    const long fees = last ? m_feesEarned : m_purchases[index + 1].fees;
    return to > from.t ? static_cast<double>(fees - from.fees) * 60.0 / (to - from.t) : 0.0;
}

void AutoplayBot::PrintPurchase(size_t index, double until) const {
    if (index >= m_purchases.size())
        return;
    const Purchase& purchase = m_purchases[index];
    const double before = index > 0 ? IncomeAfter(index - 1, purchase.t) : 0.0;
    std::printf("autoplay bought t=%.1f item=\"%s\" price=%d income_per_min=%.1f before=%.1f estimate=%.1f\n",
                purchase.t, purchase.item.c_str(), purchase.price, IncomeAfter(index, until), before,
                purchase.estimate);
    std::fflush(stdout);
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
    RecordPurchases(now);
    if (now >= m_nextSample) {
        m_samples.push_back({now, money(), unlockedCount(), hiredCount(), m_served, m_feesEarned});
        m_nextSample += kSamplePeriod;
    }
    if (now >= m_nextStatus) {
        PrintStatus(now);
        m_nextStatus += kStatusPeriod;
    }
    if (m_state != RunState::Playing || !m_endLine.empty())
        return; // over, or playing on past the done line
    const int rooms = unlockedCount();
    if (m_sessionSeconds >= 0.0 && now >= m_sessionSeconds + kLastIncomeSeconds) {
        if (!m_playOn)
            m_state = RunState::Done;
        PrintPurchase(m_purchases.size() - 1, now);
        char line[200];
        std::snprintf(line, sizeof line,
                      "autoplay done t=%.1f rooms=%d/%zu hires=%d/%zu session=%.1f served=%d ledger=ok", now,
                      rooms, m_rooms.size(), hiredCount(), m_hires.size(), m_sessionSeconds, m_served);
        m_endLine = line;
        m_samples.push_back({now, money(), rooms, hiredCount(), m_served, m_feesEarned});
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
    for (const Hire& hire : m_hires)
        ledger += hire.spot->paidMoney();
    dump["ledger"] = {{"atLoad", m_initialLedger}, {"now", ledger}, {"feesEarned", m_feesEarned}};
    json times = json::array();
    for (double t : m_roomTimes)
        times.push_back(t);
    dump["roomTimes"] = times;
    return dump;
}

bool AutoplayBot::WriteRun(const std::filesystem::path& base) const {
    // Each sample carries the income per minute measured after the last purchase before it, so the
    // chart shows the curve as steps, one per purchase.
    const double end = m_samples.empty() ? 0.0 : m_samples.back().t;
    const auto incomeAt = [&](double t) {
        size_t k = 0;
        while (k < m_purchases.size() && m_purchases[k].t <= t)
            ++k;
        return k == 0 ? 0.0 : IncomeAfter(k - 1, end);
    };
    std::ofstream csv(base.string() + ".csv");
    csv << "t,money,rooms,hires,served,fees,income_per_min\n";
    double tMax = 1.0, incomeMax = 1.0;
    int moneyMax = 1, servedMax = 1;
    for (const Sample& s : m_samples) {
        const double income = incomeAt(s.t);
        csv << s.t << ',' << s.money << ',' << s.rooms << ',' << s.hires << ',' << s.served << ',' << s.fees
            << ',' << income << '\n';
        tMax = std::max(tMax, s.t);
        moneyMax = std::max(moneyMax, s.money);
        servedMax = std::max(servedMax, s.served);
        incomeMax = std::max(incomeMax, income);
    }
    const double width = 800.0, height = 400.0, margin = 40.0;
    std::ofstream svg(base.string() + ".svg");
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    auto line = [&](const char* colour, const std::string& label, double labelX, double top, auto value) {
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
        for (const Sample& s : m_samples)
            svg << margin + s.t / tMax * (width - 2 * margin) << ','
                << height - margin - value(s) / top * (height - 2 * margin) << ' ';
        svg << "\"/>\n<text x=\"" << labelX << "\" y=\"20\" fill=\"" << colour << "\">" << label
            << "</text>\n";
    };
    line("#d4a017", "money", margin, moneyMax, [](const Sample& s) { return static_cast<double>(s.money); });
    line("#2a7ab0", "rooms owned", margin + 60, static_cast<double>(m_rooms.size()),
         [](const Sample& s) { return static_cast<double>(s.rooms); });
    line("#3a9a4a", "customers served", margin + 160, servedMax,
         [](const Sample& s) { return static_cast<double>(s.served); });
    if (!m_hires.empty())
        line("#8a4ab0", "hires", margin + 300, static_cast<double>(m_hires.size()),
             [](const Sample& s) { return static_cast<double>(s.hires); });
    line("#c0392b", "income per minute (top " + std::to_string(std::lround(incomeMax)) + ")", margin + 350,
         incomeMax, [&](const Sample& s) { return incomeAt(s.t); });
    svg << "<text x=\"" << width - margin - 120 << "\" y=\"" << height - 10 << "\">t = 0 .. "
        << static_cast<int>(tMax) << " s</text>\n</svg>\n";
    return static_cast<bool>(csv) && static_cast<bool>(svg);
}

} // namespace autoplay
