/*
 * Shows amounts as "+" texts that rise and fade above a point in the world, and celebrates a
 * room's opening with a scale punch and a particle burst. OnStart turns the texts into a pool of
 * pop-ups and listens to the rooms it finds; OnDestroy takes those listeners back. ShowAmount
 * fills a pool slot, then OnUpdate ages it and Place recomputes its look until its time is up. The
 * reduced-motion setting keeps pop-ups at a fixed offset and scale and skips the celebration.
 */
#include "feedback/ActionFeedback.h"

#include "camera/VirtualCameraManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "rooms/ToiletRoom.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr float kPopupFadeShare = 0.35f; // the last part of its life a pop-up fades over
constexpr float kPopupGrowSeconds = 0.12f;
constexpr float kCollectionScale = 1.35f;
constexpr float kBurstHeight = 2.2f;
const glm::vec3 kPunch(0.12f);

const engine::Camera* SceneCamera() {
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    return cameras && cameras->mainCamera() ? cameras->mainCamera() : engine::Camera::main();
}

// OnStart and OnDestroy both build the handler here from the same pair of pointers, so adding and
// removing name the same listener. The pointers are captured raw, which is why OnDestroy has to
// remove it.
engine::Delegate<void()> OpenedHandler(ActionFeedback* feedback, ToiletRoom* room) {
    return engine::Delegate<void()>::Lambda(feedback, [feedback, room] {
        // A room that opens as the launch loads it was bought long ago: nothing to celebrate.
        if (feedback->isActiveAndEnabled() && !room->unlockedBySave())
            feedback->Celebrate(room->transform());
    });
}

} // namespace

void ActionFeedback::Reflect(engine::TypeBuilder<ActionFeedback>& t) {
    t.Field("m_Settings", &ActionFeedback::m_Settings)
        .Field("m_Canvas", &ActionFeedback::m_Canvas)
        .Field("m_PopupTexts", &ActionFeedback::m_PopupTexts)
        .Field("m_Burst", &ActionFeedback::m_Burst)
        .Field("m_FeeColor", &ActionFeedback::m_FeeColor)
        .Field("m_CollectionColor", &ActionFeedback::m_CollectionColor);
}

bool ActionFeedback::MotionReduced() {
    const ActionFeedback* feedback = Instance();
    return feedback && feedback->reducedMotion();
}

// Without settings motion counts as full.
bool ActionFeedback::reducedMotion() const {
    const GameSettings* settings = m_Settings.Get();
    return settings && settings->reducedMotion();
}

void ActionFeedback::OnStart() {
    m_popups.clear();
    for (const engine::Ref<engine::RichText>& text : m_PopupTexts) {
        if (!text)
            continue;
        text->gameObject().SetActive(false);
        m_popups.push_back({text});
    }
    // An empty pool makes ShowAmount return early, which also keeps its modulo from dividing by
    // zero.
    if (m_popups.empty())
        engine::Log::Error("ActionFeedback '" + gameObject().name() +
                           "': m_PopupTexts names no text; no amount is shown");
    scene().FindObjectsOfType(m_rooms, true);
    for (ToiletRoom* room : m_rooms) {
        room->OnUnlockRoomCompleted.AddListener(OpenedHandler(this, room));
        // Held as a reference so that OnDestroy can skip rooms destroyed earlier.
        m_heard.emplace_back(room);
    }
}

void ActionFeedback::OnDestroy() {
    for (const engine::Ref<ToiletRoom>& room : m_heard)
        if (ToiletRoom* alive = room.Get())
            alive->OnUnlockRoomCompleted.RemoveListener(OpenedHandler(this, alive));
    m_heard.clear();
}

void ActionFeedback::ShowAmount(const glm::vec3& world, int64_t amount, Amount kind) {
    if (amount <= 0 || m_popups.empty())
        return;
    // Slots are taken in turn, busy or not: with three texts, a fourth amount overwrites the
    // first, which is the oldest.
    Popup& popup = m_popups[m_next];
    // Advances before the text is checked, so a destroyed text loses one amount and does not block
    // the next.
    m_next = (m_next + 1) % m_popups.size();
    engine::RichText* text = popup.text.Get();
    if (!text)
        return;
    m_label[0] = '+';
    // The digits go after the sign without a terminator, so the length comes from the end pointer:
    // 250 gives four characters, "+250".
    const auto written = std::to_chars(m_label.data() + 1, m_label.data() + m_label.size(), amount);
    text->SetText(std::string_view(m_label.data(), static_cast<size_t>(written.ptr - m_label.data())));
    glm::vec4 color = kind == Amount::Collection ? m_CollectionColor : m_FeeColor;
    text->SetColor(color);
    popup.world = world;
    popup.age = 0.0f;
    popup.scale = kind == Amount::Collection ? kCollectionScale : 1.0f;
    popup.active = true;
    text->gameObject().SetActive(true);
    // Placed at once, so the text does not wait for the next update at its previous spot.
    Place(popup);
}

void ActionFeedback::Celebrate(engine::Transform& at) {
    if (reducedMotion())
        return;
    engine::TweenSystem& tweens = engine::Tweens(scene());
    tweens.KillTweensOf(at, true);
    tweens.PunchScale(at, kPunch, kPunchSeconds, 6, 0.5f);
    if (engine::ParticleSystem* burst = m_Burst.Get()) {
        // One particle system serves all rooms, so it is moved before it emits.
        burst->transform().SetPosition(at.position() + glm::vec3(0.0f, kBurstHeight, 0.0f));
        burst->Emit(kBurstParticles);
    }
}

void ActionFeedback::Place(Popup& popup) const {
    engine::RichText* text = popup.text.Get();
    const engine::Camera* camera = SceneCamera();
    const engine::Canvas* canvas = m_Canvas.Get();
    auto* rect = text ? text->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !camera || !canvas)
        return;
    const glm::vec3 seen = camera->WorldToScreenPoint(popup.world);
    const float life = std::clamp(popup.age / kPopupSeconds, 0.0f, 1.0f);
    const bool still = reducedMotion();
    // Fast at first, then slowing: at half its life the pop-up has made 0.75 of the rise.
    const float rise = still ? 0.0f : kPopupRise * (1.0f - (1.0f - life) * (1.0f - life));
    // Grows by seconds, not by share of life: 0.4 at the start, 0.7 after 0.06 s, full from 0.12
    // s.
    const float grow = still ? 1.0f : std::min(1.0f, 0.4f + 0.6f * popup.age / kPopupGrowSeconds);
    rect->SetAnchoredPosition(canvas->ScreenToCanvas(glm::vec2(seen)) + glm::vec2(0.0f, rise));
    text->transform().SetLocalScale(glm::vec3(grow * popup.scale));
    glm::vec4 color = text->color();
    const float fadeFrom = 1.0f - kPopupFadeShare;
    // Opaque up to 0.65 of its life, then linear: at 0.825 alpha is 0.5.
    color.a = life < fadeFrom ? 1.0f : 1.0f - (life - fadeFrom) / kPopupFadeShare;
    // Behind the camera nothing is drawn.
    if (seen.z <= 0.0f)
        color.a = 0.0f;
    text->SetColor(color);
}

void ActionFeedback::OnUpdate() {
    const float delta = scene().time().deltaTime;
    for (Popup& popup : m_popups) {
        if (!popup.active)
            continue;
        popup.age += delta;
        if (popup.age >= kPopupSeconds || !popup.text) {
            popup.active = false;
            if (engine::RichText* text = popup.text.Get())
                text->gameObject().SetActive(false);
            continue;
        }
        Place(popup);
    }
}

int ActionFeedback::activePopups() const {
    return static_cast<int>(std::ranges::count_if(m_popups, [](const Popup& p) { return p.active; }));
}

// The index counts active pop-ups in pool order, not by age: with slots 0 and 2 active, index 1
// gives slot 2. Null when fewer are active.
const engine::RichText* ActionFeedback::popupText(size_t index) const {
    size_t seen = 0;
    for (const Popup& popup : m_popups)
        if (popup.active && seen++ == index)
            return popup.text.Get();
    return nullptr;
}
