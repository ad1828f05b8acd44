/*
 * Each late update copies the live scene into plain room and hire states, lets ChooseNextAction
 * pick from them, resolves the pick to a world point and draws the floor arrow and screen marker
 * there. A target's index refers to the same position in the listed rooms or hires and in their
 * states, so listing must come before observing, and both before resolving. The snapshot only
 * views the state vectors owned by the component. Whenever there is no player, no choice to show
 * or no spot for it, arrow and marker are hidden together.
 */
#include "feedback/NextActionPointer.h"

#include "camera/VirtualCameraManager.h"
#include "cleaning/CleaningRoomController.h"
#include "data/PreferenceAsset.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "feedback/ActionFeedback.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletBudgetManager.h"
#include "logistics/ToiletPaperDesk.h"
#include "logistics/ToiletPurchasable.h"
#include "player/Player.h"
#include "rooms/InstructionManager.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "settings/GameSettings.h"
#include "staff/HireSpot.h"
#include "staff/StaffManager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numbers>
#include <string_view>

namespace {

constexpr std::string_view kPurchaseTag = "Purchasable";
constexpr std::string_view kCleaningTag = "ToiletCleaningArea";
constexpr std::string_view kFillingTag = "ToiletPaperFillingArea";
constexpr std::string_view kPileTag = "ToiletCollectingMoneyArea";
constexpr std::string_view kDeskTag = "ToiletPaperDesk";
constexpr float kBobSeconds = 0.9f;
constexpr float kBobDistance = 0.12f;

// The first object under root (root included) that carries the tag, active or not.
engine::Transform* Tagged(engine::Transform& root, std::string_view tag) {
    // Depth first, parent before children, so an outer object with the tag wins over one nested in
    // it; null when none carries it.
    if (root.gameObject().CompareTag(tag))
        return &root;
    for (engine::Transform* child : root.children())
        if (engine::Transform* found = Tagged(*child, tag))
            return found;
    return nullptr;
}

// Height is ignored, so a spot raised above or sunk below the player's feet still counts as near.
float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace

void NextActionPointer::Reflect(engine::TypeBuilder<NextActionPointer>& t) {
    // Only the references set from content are fields here; rooms, hires, desk and stack are
    // looked up by ListTargets at run time.
    t.Field("m_Settings", &NextActionPointer::m_Settings)
        .Field("m_Instructions", &NextActionPointer::m_Instructions)
        .Field("m_PlayerBudget", &NextActionPointer::m_PlayerBudget)
        .Field("m_Arrow", &NextActionPointer::m_Arrow)
        .Field("m_Canvas", &NextActionPointer::m_Canvas)
        .Field("m_Marker", &NextActionPointer::m_Marker);
}

void NextActionPointer::OnStart() {
    if (engine::LineRenderer* arrow = m_Arrow.Get()) {
        // DrawArrow computes its points in world space, and it writes indices 0 to 4, hence five
        // positions.
        arrow->SetUseWorldSpace(true);
        arrow->SetPositionCount(5);
    }
    Hide();
}

bool NextActionPointer::TargetsGone() const {
    // With m_listed set, empty lists count as complete, so a level without rooms or hires is not
    // searched again every frame.
    return !m_listed || std::ranges::any_of(m_rooms, [](const Room& r) { return !r.room; }) ||
           std::ranges::any_of(m_hires, [](const Hire& h) { return !h.spot; });
}

void NextActionPointer::ListTargets() {
    m_listed = true;
    m_found.clear();
    // The found vector is a member so that its storage can be reused by later listings.
    scene().FindObjectsOfType(m_found, true);
    m_rooms.clear();
    for (ToiletRoom* room : m_found) {
        engine::GameObject& object = room->gameObject();
        engine::Transform& root = room->transform();
        m_rooms.push_back({engine::Ref<ToiletRoom>(room), object.GetComponent<ToiletPurchasable>(),
                           object.GetComponent<CleaningRoomController>(),
                           object.GetComponent<ToiletRoomPaperManager>(),
                           object.GetComponent<ToiletBudgetManager>(), Tagged(root, kPurchaseTag),
                           Tagged(root, kCleaningTag), Tagged(root, kFillingTag), Tagged(root, kPileTag)});
    }
    // One state per room, at the same index; Observe writes into these without resizing.
    m_states.resize(m_rooms.size());
    const ToiletPaperDesk* desk = scene().FindObjectOfType<ToiletPaperDesk>(true);
    m_deskSpot = desk ? engine::Ref<engine::Transform>(Tagged(desk->transform(), kDeskTag)) : nullptr;
    m_stack = scene().FindObjectOfType<PlayerToiletPaperStackManager>(true);
    m_hires.clear();
    if (const StaffManager* staff = scene().FindObjectOfType<StaffManager>(true))
        for (const engine::Ref<HireSpot>& spot : staff->hireSpots())
            if (HireSpot* hire = spot.Get())
                m_hires.push_back({spot, Tagged(hire->transform(), kPurchaseTag)});
    m_hireStates.resize(m_hires.size());
}

// Fills in everything except playerFree, which the caller sets. The returned spans view m_states
// and m_hireStates, so the result must be used before the next listing resizes them.
NextActionState NextActionPointer::Observe(const glm::vec3& player) {
    NextActionState state;
    const GameSettings* settings = m_Settings.Get();
    // Absent references fall back to defaults: the pointer is on, no guidance is running, and
    // money is 0, with which no purchase or hire can be afforded.
    state.pointerOn = !settings || settings->nextActionPointer();
    const InstructionManager* instructions = m_Instructions.Get();
    state.guiding = instructions && instructions->isGuiding();
    const PPrefInt* budget = m_PlayerBudget.Get();
    state.money = budget ? budget->Get() : 0;
    const PlayerToiletPaperStackManager* stack = m_stack.Get();
    state.carried = stack ? stack->count() : 0;
    auto on = [&](const engine::Transform* spot) {
        return spot && spot->gameObject().activeInHierarchy() &&
               FlatDistance(spot->position(), player) < kReach;
    };
    // Later matches overwrite earlier ones: a room's spot replaces the desk, and a hire pad
    // replaces both.
    if (on(m_deskSpot.Get()))
        state.playerAt = {NextActionKind::Desk, -1};
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        const Room& r = m_rooms[i];
        RoomActionState& s = m_states[i];
        s = {};
        ToiletRoom* room = r.room.Get();
        if (!room) {
            // The entry stays in place, marked as not shown, so that the indices of the rooms
            // after it still match.
            s.shown = false;
            continue;
        }
        s.shown = room->gameObject().activeInHierarchy();
        s.unlocked = room->isUnlocked();
        // A price of 0 keeps a room without a purchase component from being chosen as a purchase.
        s.price = r.purchase ? r.purchase->price() : 0;
        s.messy = r.cleaning ? r.cleaning->isMessy() : room->isMessed();
        s.beingCleaned = r.cleaning && r.cleaning->isCleaning();
        s.paper = room->toiletPaper();
        s.paperCapacity = room->paperCapacity();
        s.fee = room->totalToiletFee();
        s.pileFull = r.fees && r.fees->IsPileFull();
        // Measured to the room's own origin, while standing on a spot is judged by the distance to
        // that spot.
        s.distance = FlatDistance(room->transform().position(), player);
        const int index = static_cast<int>(i);
        if (on(r.purchaseSpot))
            state.playerAt = {NextActionKind::Purchase, index};
        else if (on(r.cleaningSpot))
            state.playerAt = {NextActionKind::Clean, index};
        else if (on(r.fillingSpot))
            state.playerAt = {NextActionKind::Refill, index};
        else if (on(r.pileSpot))
            state.playerAt = {NextActionKind::Collect, index};
    }
    state.rooms = m_states;
    for (size_t i = 0; i < m_hires.size(); ++i) {
        const Hire& h = m_hires[i];
        HireActionState& s = m_hireStates[i];
        s = {};
        const HireSpot* spot = h.spot.Get();
        // The state was just reset, so a missing spot reads as not offered and is passed over.
        if (!spot)
            continue;
        // With hiring off the staff block, spots and all, is inactive.
        s.offered = spot->isOffered() && spot->gameObject().activeInHierarchy();
        s.hired = spot->isHired();
        s.price = spot->price();
        s.distance = FlatDistance(spot->transform().position(), player);
        if (on(h.pad))
            state.playerAt = {NextActionKind::Hire, static_cast<int>(i)};
    }
    state.hires = m_hireStates;
    return state;
}

// Gives the world position of a target's spot, or returns false and leaves the output untouched
// when there is none to use.
bool NextActionPointer::SpotOf(const NextActionTarget& target, glm::vec3& at) const {
    const engine::Transform* spot = nullptr;
    if (target.kind == NextActionKind::Desk) {
        spot = m_deskSpot.Get();
    } else if (target.kind == NextActionKind::Hire) {
        if (target.index >= 0 && static_cast<size_t>(target.index) < m_hires.size()) {
            const Hire& h = m_hires[static_cast<size_t>(target.index)];
            // The pad is preferred; without one, the hire spot's own position serves.
            spot = h.pad ? h.pad : (h.spot ? &h.spot->transform() : nullptr);
        }
    } else if (target.index >= 0 && static_cast<size_t>(target.index) < m_rooms.size()) {
        const Room& r = m_rooms[static_cast<size_t>(target.index)];
        switch (target.kind) {
        case NextActionKind::Purchase:
            spot = r.purchaseSpot;
            break;
        case NextActionKind::Clean:
            spot = r.cleaningSpot;
            break;
        case NextActionKind::Refill:
            spot = r.fillingSpot;
            break;
        case NextActionKind::Collect:
            spot = r.pileSpot;
            break;
        default:
            break;
        }
        // A room lacking the tagged spot is pointed at by its own origin instead.
        if (!spot && r.room)
            spot = &r.room->transform();
    }
    if (!spot)
        return false;
    at = spot->position();
    return true;
}

void NextActionPointer::OnLateUpdate() {
    Player* player = Player::Instance();
    if (!player) {
        Hide();
        return;
    }
    // Must precede Observe, which reads the listed components and spots.
    if (TargetsGone())
        ListTargets();
    const glm::vec3 feet = player->transform().position();
    NextActionState state = Observe(feet);
    // An inactive player object means the player is not in control, and ChooseNextAction then
    // returns nothing to show.
    state.playerFree = player->gameObject().activeInHierarchy();
    m_choice = ChooseNextAction(state);
    // The point is resolved only for a shown choice, so m_targetPoint keeps its last value while
    // the pointer is hidden.
    if (!m_choice.shown || !SpotOf(m_choice.target, m_targetPoint)) {
        // Keeps choice() in step with the screen when a target was chosen but has no spot.
        m_choice.shown = false;
        Hide();
        return;
    }
    // The clock advances only while the pointer is shown, so the bob resumes where it stopped.
    m_clock += scene().time().deltaTime;
    DrawArrow(feet);
    PlaceMarker();
}

void NextActionPointer::DrawArrow(const glm::vec3& player) {
    engine::LineRenderer* arrow = m_Arrow.Get();
    if (!arrow)
        return;
    // The second component of these flat vectors holds world z, not height.
    glm::vec2 direction(m_targetPoint.x - player.x, m_targetPoint.z - player.z);
    const float length = glm::length(direction);
    // Directly over the target there is no direction to normalize; the arrow then points along
    // positive z rather than dividing by zero.
    direction = length > 1e-4f ? direction / length : glm::vec2(0.0f, 1.0f);
    const glm::vec2 side(-direction.y, direction.x);
    // The bob slides the whole arrow along its direction. A quarter period in, at 0.225 s, the
    // sine is 1 and the tail lies 0.9 + 0.12 = 1.02 from the feet.
    const float bob = ActionFeedback::MotionReduced()
                          ? 0.0f
                          : kBobDistance * std::sin(m_clock * 2.0f * std::numbers::pi_v<float> / kBobSeconds);
    const glm::vec2 base(player.x, player.z);
    const glm::vec2 tail = base + direction * (kArrowOffset + bob);
    const glm::vec2 tip = tail + direction * kArrowLength;
    const glm::vec2 back = tip - direction * kArrowHead;
    // The height is an absolute world value, not an offset from the player's feet.
    auto floor = [](glm::vec2 p) { return glm::vec3(p.x, kArrowHeight, p.y); };
    // One line: the shaft, then each barb out from the tip and back.
    arrow->SetPosition(0, floor(tail));
    arrow->SetPosition(1, floor(tip));
    arrow->SetPosition(2, floor(back + side * kArrowHead));
    arrow->SetPosition(3, floor(tip));
    arrow->SetPosition(4, floor(back - side * kArrowHead));
    arrow->gameObject().SetActive(true);
}

bool NextActionPointer::markerShown() const {
    // Reads the marker's own active flag; an inactive parent does not change the answer.
    const engine::RectTransform* marker = m_Marker.Get();
    return marker && marker->gameObject().activeSelf();
}

void NextActionPointer::PlaceMarker() {
    engine::RectTransform* marker = m_Marker.Get();
    const engine::Canvas* canvas = m_Canvas.Get();
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    // The camera manager's main camera is preferred, with the engine's main camera as the
    // fallback.
    const engine::Camera* camera =
        cameras && cameras->mainCamera() ? cameras->mainCamera() : engine::Camera::main();
    if (!marker || !canvas || !camera)
        return;
    const glm::vec2 screen(static_cast<float>(camera->pixelWidth()),
                           static_cast<float>(camera->pixelHeight()));
    glm::vec3 seen = camera->WorldToScreenPoint(m_targetPoint);
    const glm::vec2 centre = screen * 0.5f;
    glm::vec2 offset = glm::vec2(seen) - centre;
    // Behind the camera the projection mirrors: the target lies the other way.
    if (seen.z <= 0.0f)
        offset = -offset;
    // The margin is in canvas units while the projection is in pixels: at a scale factor of 2, 56
    // units become 112 pixels.
    const float margin = kEdgeMargin * canvas->scaleFactor();
    const glm::vec2 half = centre - glm::vec2(margin);
    const bool inside = seen.z > 0.0f && std::abs(offset.x) <= half.x && std::abs(offset.y) <= half.y;
    // No marker is needed for a target in view. An offset near zero has no direction to show, and
    // a screen smaller than its margins leaves no rectangle to place it in.
    if (inside || glm::length(offset) < 1e-3f || half.x <= 0.0f || half.y <= 0.0f) {
        marker->gameObject().SetActive(false);
        return;
    }
    // Scales the offset by the axis that reaches its limit first. With half at (800, 400) and an
    // offset of (1600, 200), the ratios are 0.5 and 2, so 0.5 puts the marker at (800, 100) from
    // the centre. The small floor avoids division by zero.
    const float fit =
        std::min(half.x / std::max(std::abs(offset.x), 1e-3f), half.y / std::max(std::abs(offset.y), 1e-3f));
    const glm::vec2 edge = centre + offset * std::min(fit, 1.0f);
    marker->SetAnchoredPosition(canvas->ScreenToCanvas(edge));
    // The angle is 0 along positive x and a quarter turn along positive y, about the z axis.
    marker->transform().SetLocalRotation(
        glm::angleAxis(std::atan2(offset.y, offset.x), glm::vec3(0.0f, 0.0f, 1.0f)));
    marker->gameObject().SetActive(true);
}

// Deactivates the objects without touching m_choice; unset references are skipped.
void NextActionPointer::Hide() {
    if (engine::LineRenderer* arrow = m_Arrow.Get())
        arrow->gameObject().SetActive(false);
    if (engine::RectTransform* marker = m_Marker.Get())
        marker->gameObject().SetActive(false);
}
