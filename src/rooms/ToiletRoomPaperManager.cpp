/*
 * Shows a room's paper as rolls from a pool, one per layout slot, and links three things: the list
 * of rolls, the progress value behind the bar, and the count the room saves. Nothing is counted
 * until the room's reveal ends; then BuildDisplay creates the progress from the loaded count and
 * lays out the rolls. From then on FillToiletPaper and ConsumeToiletPaper change the progress,
 * whose change event copies the new value to the room.
 */
#include "rooms/ToiletRoomPaperManager.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomUI.h"

#include <algorithm>

namespace {
constexpr glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
}

void ToiletRoomPaperManager::Reflect(engine::TypeBuilder<ToiletRoomPaperManager>& t) {
    t.Field("m_ToiletPaperPool", &ToiletRoomPaperManager::m_ToiletPaperPool)
        .Field("m_ToiletRoom", &ToiletRoomPaperManager::m_ToiletRoom)
        .Field("m_ToiletRoomUI", &ToiletRoomPaperManager::m_ToiletRoomUI)
        .Field("m_GridLayoutGroup", &ToiletRoomPaperManager::m_GridLayoutGroup)
        .Field("m_ToiletPaperProgressRange", &ToiletRoomPaperManager::m_ToiletPaperProgressRange)
        .Field("m_FillingToiletPaperAnimationConfig",
               &ToiletRoomPaperManager::m_FillingToiletPaperAnimationConfig);
}

IAssemblyLayoutGroup* ToiletRoomPaperManager::layoutGroup() const {
    return dynamic_cast<IAssemblyLayoutGroup*>(m_GridLayoutGroup.Get());
}

// A negative maximum counts as 0 slots, so a result below 0 stays reserved for a missing range.
int32_t ToiletRoomPaperManager::paperCapacity() const {
    const RangeIntVariable* range = m_ToiletPaperProgressRange.Get();
    return range ? std::max<int32_t>(range->maxValue(), 0) : -1;
}

bool ToiletRoomPaperManager::isFullSlot() const {
    return m_ToiletPaperProgress && m_ToiletPaperProgress->value() >= m_ToiletPaperProgress->maxValue();
}

engine::GameObject* ToiletRoomPaperManager::shownRoll(int k) const {
    return k >= 0 && k < shownCount() ? m_ToiletPapers[static_cast<size_t>(k)].Get() : nullptr;
}

void ToiletRoomPaperManager::OnCreate() {
    if (ToiletRoomUI* ui = m_ToiletRoomUI.Get())
        ui->HideToiletPaperProgressBar();
    // Loading an unlocked room starts the reveal too, so the listener has to be there before that
    // reveal ends or no rolls are built.
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->OnUnlockRoomCompleted.AddListener(
            engine::Delegate<void()>::Of<&ToiletRoomPaperManager::OnUnlockRoomCompleted>(this));
    const RangeIntVariable* range = m_ToiletPaperProgressRange.Get();
    m_ToiletPapers.reserve(range && range->maxValue() > 0 ? static_cast<size_t>(range->maxValue()) : 0u);
}

void ToiletRoomPaperManager::OnDestroy() {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->OnUnlockRoomCompleted.RemoveListener(
            engine::Delegate<void()>::Of<&ToiletRoomPaperManager::OnUnlockRoomCompleted>(this));
}

void ToiletRoomPaperManager::OnEnable() {
    if (m_ToiletPaperProgress)
        m_ToiletPaperProgress->onValueChanged.Subscribe<&ToiletRoomPaperManager::OnValueChanged>(this);
}

void ToiletRoomPaperManager::OnDisable() {
    if (m_ToiletPaperProgress)
        m_ToiletPaperProgress->onValueChanged.Unsubscribe<&ToiletRoomPaperManager::OnValueChanged>(this);
}

void ToiletRoomPaperManager::OnUnlockRoomCompleted() {
    ToiletRoomUI* ui = m_ToiletRoomUI.Get();
    if (ui)
        ui->ShowToiletPaperProgressBar();
    // A later reveal only rebinds the bar: the rolls and the subscription exist once.
    if (!m_ToiletPaperProgress)
        BuildDisplay();
    if (ui && m_ToiletPaperProgress)
        ui->InitializeToiletPaperProgress(*m_ToiletPaperProgress);
}

// Callers must have checked the room and the range: the room is used without a test, and an
// unknown capacity of -1 would be an invalid upper bound for clamp. With 4 slots, a saved 6
// becomes 4 and a saved -2 becomes 0; the result is written back to the room so that the next save
// holds it.
int32_t ToiletRoomPaperManager::ConfinedLoadedCount() const {
    ToiletRoom* room = m_ToiletRoom.Get();
    const int32_t loaded = room->toiletPaper();
    const int32_t capacity = paperCapacity();
    const int32_t confined = std::clamp<int32_t>(loaded, 0, capacity);
    if (confined != loaded) {
        engine::Log::Error("toilet room '" + room->gameObject().name() + "': " + std::to_string(loaded) +
                           " paper rolls saved for " + std::to_string(capacity) + " slots; it keeps " +
                           std::to_string(confined));
        room->SetToiletPaper(confined);
    }
    return confined;
}

void ToiletRoomPaperManager::BuildDisplay() {
    if (!m_ToiletRoom || !m_ToiletPaperProgressRange)
        return;
    const int32_t count = ConfinedLoadedCount();
    m_ToiletPaperProgress.emplace(m_ToiletPaperProgressRange->CreateRangeReference(count));
    // An active component had its OnEnable before the progress existed, so it subscribes here; an
    // inactive one is left to its next OnEnable, since subscribing now as well would do it twice.
    if (enabled() && gameObject().activeInHierarchy())
        m_ToiletPaperProgress->onValueChanged.Subscribe<&ToiletRoomPaperManager::OnValueChanged>(this);
    Orvelle::Optimizations::SceneObjectPoolSO* pool = m_ToiletPaperPool.Get();
    if (!pool)
        return;
    PLUMBROOK_ASSERT(pool->isInitialized(), "a room lays out rolls from a pool nobody bound");
    for (int k = 0; k < count; ++k) {
        engine::Ref<engine::GameObject> roll = pool->Get();
        if (!roll)
            continue;
        roll->transform().SetPositionAndRotation(GetLayoutElement(k).position, kIdentity);
        OnAddToiletPaper(roll);
    }
}

void ToiletRoomPaperManager::InitializeLayoutToiletPapers() {
    if (m_layoutBuilt)
        return;
    // Set before the layout is looked at, so a room without one is not tried again and its rolls
    // use the fallback in GetLayoutElement.
    m_layoutBuilt = true;
    IAssemblyLayoutGroup* layout = layoutGroup();
    const int capacity = m_ToiletPaperProgressRange ? m_ToiletPaperProgressRange->maxValue() : 0;
    if (!layout)
        return;
    // A negative maximum would turn into a huge size_t.
    m_LayoutToiletPapers.reserve(static_cast<size_t>(std::max(capacity, 0)));
    // The layout yields slots by walking from one index to the next, so they are collected once in
    // order and then looked up by number.
    Vector3Int index;
    for (int i = 0; i < capacity; ++i) {
        m_LayoutToiletPapers.push_back(layout->GetNextLayoutElement(index));
        index = layout->CalculateNextIndex(index);
    }
}

LayoutElementData ToiletRoomPaperManager::GetLayoutElement(int index) {
    InitializeLayoutToiletPapers();
    if (index >= 0 && static_cast<size_t>(index) < m_LayoutToiletPapers.size())
        return m_LayoutToiletPapers[static_cast<size_t>(index)];
    if (!m_reportedSlots) {
        m_reportedSlots = true;
        engine::Log::Error("toilet room '" + gameObject().name() + "': paper slot " + std::to_string(index) +
                           " is not laid out (" + std::to_string(m_LayoutToiletPapers.size()) +
                           " slots); such rolls stand at the room");
    }
    return LayoutElementData(transform().position(), kIdentity, glm::vec3(1.0f));
}

void ToiletRoomPaperManager::FillToiletPaper(IStaff& staff) {
    // Locked or still revealing: there is no count to add to yet, and the staff keeps its paper.
    if (!m_ToiletPaperProgress || isFullSlot())
        return;
    engine::GameObject* roll = staff.GetToiletPaper();
    if (!roll)
        return;
    // The slot is read before OnAddToiletPaper adds the roll: with 3 rolls shown the new one goes
    // to index 3, the fourth slot.
    const LayoutElementData slot = GetLayoutElement(shownCount());
    const auto timing = IdleArcade::AnimationTiming::Of(m_FillingToiletPaperAnimationConfig.Get());
    engine::Tweens(scene())
        .Jump(roll->transform(), slot.position, 1.0f, 1, timing.duration)
        .SetEase(timing.ease);
    // Counted as soon as the jump starts, so the bar and the room's count do not wait for the
    // landing.
    m_ToiletPaperProgress->SetValue(m_ToiletPaperProgress->value() + 1);
    OnAddToiletPaper(engine::Ref<engine::GameObject>(roll));
}

void ToiletRoomPaperManager::ConsumeToiletPaper(ICustomer& customer) {
    if (!m_ToiletPaperProgress)
        return;
    // Limited by the rolls on show: with 3 shown, a customer using 5 takes 3. Each step lowers the
    // progress by one and drops one roll, which keeps the two together.
    const int take = std::min(customer.paperConsumeCount(), shownCount());
    for (int i = 0; i < take; ++i) {
        m_ToiletPaperProgress->SetValue(m_ToiletPaperProgress->value() - 1);
        OnConsumeToiletPaper();
    }
}

void ToiletRoomPaperManager::OnValueChanged(Orvelle::Events::ValueDataChanged<int32_t> data) {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->SetToiletPaper(data.newValue());
}

void ToiletRoomPaperManager::OnAddToiletPaper(const engine::Ref<engine::GameObject>& toiletPaper) {
    m_ToiletPapers.push_back(toiletPaper);
}

void ToiletRoomPaperManager::OnConsumeToiletPaper() {
    if (m_ToiletPapers.empty())
        return;
    // The release kills a jump still running, so the roll does not land after it went back.
    Orvelle::Optimizations::SceneObjectPoolSO* pool = m_ToiletPaperPool.Get();
    // The entry may be empty if its roll was destroyed; it is popped all the same so that the list
    // shrinks with the count.
    if (pool && m_ToiletPapers.back())
        pool->Release(m_ToiletPapers.back());
    m_ToiletPapers.pop_back();
}
