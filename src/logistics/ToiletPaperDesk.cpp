/*
 * Hands paper rolls to staff who wait at the desk. Entering the area stores a start time in
 * m_StaffWaitingForPaper and leaving removes it; OnUpdate compares each start with the waiting
 * duration, passes a pooled roll to the staff member through HandOver and starts the wait over.
 * The player's wait also drives the progress bar. OnCreate must bind the pools before the first
 * handover, as their callbacks place a roll when it is taken and bring it back when it is
 * returned.
 */
#include "logistics/ToiletPaperDesk.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace {
constexpr std::string_view kPlayerTag = "Player";
// Only the capacity reserved up front; more staff can wait.
constexpr size_t kExpectedStaff = 4;

bool IsPlayer(IStaff& staff) {
    engine::Transform* t = staff.staffTransform();
    return t && t->gameObject().CompareTag(kPlayerTag);
}

// A staff member without a transform counts as inactive, so its wait keeps restarting and no roll
// is handed over.
bool IsActive(IStaff& staff) {
    engine::Transform* t = staff.staffTransform();
    return t && t->gameObject().activeInHierarchy();
}
} // namespace

void ToiletPaperDesk::Reflect(engine::TypeBuilder<ToiletPaperDesk>& t) {
    t.Field("m_ToiletPaperSpawnTransform", &ToiletPaperDesk::m_ToiletPaperSpawnTransform)
        .Field("m_ToiletPaperPool", &ToiletPaperDesk::m_ToiletPaperPool)
        .Field("m_ToiletPaperWithoutHingeJointPool", &ToiletPaperDesk::m_ToiletPaperWithoutHingeJointPool)
        .Field("m_WaitingForToiletPaperDuration", &ToiletPaperDesk::m_WaitingForToiletPaperDuration)
        .Field("m_WaitingToiletPaperDurationProgressRange",
               &ToiletPaperDesk::m_WaitingToiletPaperDurationProgressRange)
        .Field("m_ProgressBar", &ToiletPaperDesk::m_ProgressBar);
}

// Both pools get the same parent and callbacks, so plain rolls, which this desk does not hand out
// itself, also come back here.
void ToiletPaperDesk::OnCreate() {
    m_StaffWaitingForPaper.reserve(kExpectedStaff);
    const Pool::Callback onTake = Pool::Callback::Of<&ToiletPaperDesk::OnTakeToiletPaper>(this);
    const Pool::Callback onReturn = Pool::Callback::Of<&ToiletPaperDesk::OnReturnToiletPaper>(this);
    for (Pool* pool : {m_ToiletPaperPool.Get(), m_ToiletPaperWithoutHingeJointPool.Get()})
        if (pool)
            pool->InitializedPool(&transform(), {}, onTake, onReturn, {});
}

void ToiletPaperDesk::OnStart() {
    RangeFloatVariable* range = m_WaitingToiletPaperDurationProgressRange.Get();
    if (!range)
        return;
    range->SetMinValue(0.0f);
    // The range is fixed once here, while OnUpdate reads the duration anew, so a later change of
    // the duration does not stretch the bar.
    range->SetMaxValue(WaitingDuration());
    m_progress.emplace(range->CreateRangeReference(0.0f));
    if (Orvelle::GUI::ProgressBar* bar = m_ProgressBar.Get())
        bar->Init(*m_progress, 0.0f);
}

float ToiletPaperDesk::WaitingDuration() const {
    // Without a duration the wait is 0, and each active staff member gets a roll on every update.
    return m_WaitingForToiletPaperDuration ? m_WaitingForToiletPaperDuration->Value() : 0.0f;
}

const ToiletPaperDesk::Waiting* ToiletPaperDesk::Find(const IStaff& staff) const {
    for (const Waiting& entry : m_StaffWaitingForPaper)
        if (entry.staff == &staff && entry.owner)
            return &entry;
    return nullptr;
}

void ToiletPaperDesk::EnterToiletPaperDeskArea(IStaff& staff) {
    const bool player = IsPlayer(staff);
    // Comes before the duplicate check: entering again shows the bar but keeps the original start
    // time.
    if (player && m_ProgressBar)
        m_ProgressBar->gameObject().SetActive(true);
    if (Find(staff))
        return;
    Waiting entry;
    entry.staff = &staff;
    // The interface pointer cannot tell whether its object still lives, so the engine object is
    // kept beside it. Staff that is no engine object has no owner and is dropped at the next
    // update.
    entry.owner = dynamic_cast<engine::Object*>(&staff);
    // The head is the start of the wait; the tail, whether this is the player, is settled once on
    // entry.
    entry.wait = Orvelle::SerializedDataStructure::WrappedTuple<double, bool>::Create(time().time, player);
    m_StaffWaitingForPaper.push_back(entry);
}

void ToiletPaperDesk::ExitToiletPaperDeskArea(IStaff& staff) {
    if (IsPlayer(staff) && m_ProgressBar)
        m_ProgressBar->gameObject().SetActive(false);
    std::erase_if(m_StaffWaitingForPaper, [&staff](const Waiting& entry) { return entry.staff == &staff; });
}

// Dead entries go first, because the loop below uses the raw staff pointers.
void ToiletPaperDesk::OnUpdate() {
    // Staff destroyed without leaving are forgotten.
    std::erase_if(m_StaffWaitingForPaper, [](const Waiting& entry) { return !entry.owner; });
    const double now = time().time;
    for (Waiting& entry : m_StaffWaitingForPaper) {
        // Copied before a handover moves it, so the bar still shows the finished wait in that
        // frame. With a start of 10 and a duration of 2, an update at 12.01 hands over the roll
        // and shows 2.01 clamped to 2; the next one starts near 0.
        const double start = entry.wait.head();
        // An inactive staff member (the player during a cleaning) takes nothing, and waits anew
        // when it is back.
        if (!IsActive(*entry.staff)) {
            entry.wait.SetHead(now);
            continue;
        }
        if (now >= start + WaitingDuration()) {
            HandOver(entry);
            // The new wait counts from now, even if no roll could be given. Time beyond the
            // duration is not carried over, so a long frame yields one roll and not several.
            entry.wait.SetHead(now);
        }
        if (entry.wait.tail() && m_progress)
            m_progress->SetValue(
                std::clamp(static_cast<float>(now - start), m_progress->minValue(), m_progress->maxValue()));
    }
}

void ToiletPaperDesk::HandOver(Waiting& entry) {
    Pool* pool = m_ToiletPaperPool.Get();
    if (!pool)
        return;
    PLUMBROOK_ASSERT(pool->isInitialized(), "the paper desk hands out rolls from a pool it never bound");
    engine::Ref<engine::GameObject> roll = pool->Get();
    if (!roll)
        return;
    // A staff member that nobody carries for would drop the roll for good.
    if (entry.staff->onAddToiletPaper().Empty()) {
        pool->Release(roll);
        return;
    }
    // The listeners take over the roll. They run inside the loop of OnUpdate, so they must not
    // enter or leave the desk from here, which would change the list being walked.
    entry.staff->OnAddToiletPaper(roll.Get());
}

void ToiletPaperDesk::OnTakeToiletPaper(const engine::Ref<engine::GameObject>& roll) {
    if (!roll)
        return;
    roll->SetActive(true);
    // Without a spawn point the roll keeps the pose it has, which for a returned one is the desk's
    // own origin.
    if (const engine::Transform* spawn = m_ToiletPaperSpawnTransform.Get())
        roll->transform().SetPositionAndRotation(spawn->position(), spawn->rotation());
}

void ToiletPaperDesk::OnReturnToiletPaper(const engine::Ref<engine::GameObject>& roll) {
    if (!roll)
        return;
    roll->SetActive(false);
    // Back under the desk, so idle rolls do not ride along under the player or a room.
    roll->transform().SetParent(&transform(), false);
    // Set after the parent, so the pose is relative to the desk. The scale of 1 also undoes any
    // shrinking the roll went through while it was away.
    roll->transform().SetLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}
