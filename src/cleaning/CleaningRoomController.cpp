/*
 * Runs the cleaning of one room: it takes the staff member's place with a cleaner character, walks
 * that to the middle, works through the stops, and then hands the staff member back. CR_CleanRoom
 * leads and awaits the walk, the work phases and the dash home, while the progress bar and the
 * dashes between stops run as routines beside it. CleanRoom starts it only when the room is messy
 * and no cleaning is under way. If the routine's frame goes early, CleaningGiveBack calls
 * GiveStaffBack, which undoes what was begun. Routines recheck their references after waiting, as
 * objects may be gone by then.
 */
#include "cleaning/CleaningRoomController.h"

#include "camera/VirtualCameraManager.h"
#include "core/IStaff.h"
#include "data/PreferenceAsset.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"
#include "player/ForceBasedCharacterController.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomUI.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// The walk to the middle counts as finished once the cleaner is nearer than this.
constexpr float kArrivalDistance = 0.2f;
// Both trigger names must exist in the animators listed as messyObjects.
constexpr const char* kMessTrigger = "Mess";
constexpr const char* kCleanTrigger = "Clean";
} // namespace

// A session is one stop of the cleaner: the spot it dashes to, and the trash and messy objects
// that are cleared when it sets off for it.
void CleaningSession::Reflect(engine::TypeBuilder<CleaningSession>& t) {
    t.Field("cleaningPos", &CleaningSession::cleaningPos)
        .Field("trashes", &CleaningSession::trashes)
        .Field("messyObjects", &CleaningSession::messyObjects);
}

void CleaningRoomController::Reflect(engine::TypeBuilder<CleaningRoomController>& t) {
    t.Field("onRoomMessed", &CleaningRoomController::onRoomMessed)
        .Field("onRoomCleaned", &CleaningRoomController::onRoomCleaned)
        .Field("mainCleanerCharacter", &CleaningRoomController::mainCleanerCharacter)
        .Field("staffCleanerCharacter", &CleaningRoomController::staffCleanerCharacter)
        .Field("sprayingSessionList", &CleaningRoomController::sprayingSessionList)
        .Field("sweepingSessionList", &CleaningRoomController::sweepingSessionList)
        .Field("suckingSessionList", &CleaningRoomController::suckingSessionList)
        .Field("cleaningDurationRange", &CleaningRoomController::cleaningDurationRange)
        .Field("toiletRoom", &CleaningRoomController::toiletRoom)
        .Field("toiletRoomUI", &CleaningRoomController::toiletRoomUI)
        .Field("centerPoint", &CleaningRoomController::centerPoint)
        .Field("moveCamDuration", &CleaningRoomController::moveCamDuration)
        .Field("dashCurve", &CleaningRoomController::dashCurve)
        .Field("dashDuration", &CleaningRoomController::dashDuration)
        .Field("cleaningSound", &CleaningRoomController::cleaningSound)
        .Field("audioSource", &CleaningRoomController::audioSource)
        .Field("cameraTargetProvider", &CleaningRoomController::cameraTargetProvider)
        .template Method<&CleaningRoomController::MakeMessyRoom>("MakeMessyRoom")
        .template Method<&CleaningRoomController::MakeCleanRoomAll>("MakeCleanRoomAll")
        .template Method<&CleaningRoomController::StopCleaning>("StopCleaning");
}

// Lives in the cleaning routine's frame: if the frame goes before the last step (stopped, owner
// switched off or destroyed, a throwing step), the staff member is given back.
struct CleaningGiveBack {
    // A plain pointer, so the controller has to outlive the routine's frame.
    CleaningRoomController* owner;
    bool reachedEnd = false;
    explicit CleaningGiveBack(CleaningRoomController* controller) : owner(controller) {}
    // A copied guard would give the staff member back twice.
    CleaningGiveBack(const CleaningGiveBack&) = delete;
    CleaningGiveBack& operator=(const CleaningGiveBack&) = delete;
    ~CleaningGiveBack() {
        if (reachedEnd)
            return;
        // An exception that left a destructor would end the program, so a failure here is logged
        // instead.
        try {
            owner->GiveStaffBack();
        } catch (const std::exception& failure) {
            engine::Log::Error("cleaning of '" + owner->gameObject().name() +
                               "': giving the staff member back failed: " + failure.what());
        }
    }
};

ToiletRoomUI* CleaningRoomController::UI() const {
    return toiletRoomUI.Get();
}

engine::Transform* CleaningRoomController::centerPointTransform() const {
    engine::GameObject* centre = centerPoint.Get();
    return centre ? &centre->transform() : nullptr;
}

// Keeps this controller's flag, which CleanRoom tests, in step with the room's own.
void CleaningRoomController::SetIsMessy(bool messy) {
    m_IsMessy = messy;
    if (ToiletRoom* room = toiletRoom.Get())
        room->SetIsMessed(messy);
}

void CleaningRoomController::OnCreate() {
    if (RangeFloatVariable* range = cleaningDurationRange.Get()) {
        // Without a range the progress stays empty, which is why later uses test it first.
        cleaningProgress.emplace(*range, 0.0f);
        if (ToiletRoomUI* ui = UI())
            ui->InitializeCleaningProgress(*cleaningProgress);
    } else {
        engine::Log::Error("cleaning of '" + gameObject().name() +
                           "': no cleaningDurationRange; the cleaning bar shows nothing");
    }
    // The flat lists let the whole room be messed or cleared at once, without going through the
    // stops.
    InitializeRoomTrashes();
    InitializeRoomMessyObjects();
    // Cleaners and their copies stay hidden until a cleaning shows them.
    SetActiveCleanerCharacters(mainCleanerCharacter.Get(), false);
    SetActiveCleanerCharacters(StaffCleaner(), false);
}

// Paired with OnDisable, so the room calls back only while this component is enabled.
void CleaningRoomController::OnEnable() {
    if (ToiletRoom* room = toiletRoom.Get())
        room->onLoadCompleted().Subscribe<&CleaningRoomController::OnLoadCompleted>(this);
}

void CleaningRoomController::OnDisable() {
    if (ToiletRoom* room = toiletRoom.Get())
        room->onLoadCompleted().Unsubscribe<&CleaningRoomController::OnLoadCompleted>(this);
}

void CleaningRoomController::InitializeRoomTrashes() {
    // Emptied first, so that a second call does not list the trash twice.
    m_RoomTrashes.clear();
    for (const auto* list : {&sprayingSessionList, &sweepingSessionList, &suckingSessionList})
        for (const CleaningSession& session : *list)
            m_RoomTrashes.insert(m_RoomTrashes.end(), session.trashes.begin(), session.trashes.end());
}

void CleaningRoomController::InitializeRoomMessyObjects() {
    m_RoomMessyObjects.clear();
    for (const auto* list : {&sprayingSessionList, &sweepingSessionList, &suckingSessionList})
        for (const CleaningSession& session : *list)
            m_RoomMessyObjects.insert(m_RoomMessyObjects.end(), session.messyObjects.begin(),
                                      session.messyObjects.end());
}

void CleaningRoomController::SetActiveCleanerCharacters(CleanerCharacterController* cleaner, bool isActive) {
    if (!cleaner)
        return;
    cleaner->gameObject().SetActive(isActive);
    for (const engine::Ref<CleanerCharacterController>& copy : cleaner->GetShadowCleanerCharacters())
        if (CleanerCharacterController* shadow = copy.Get())
            shadow->gameObject().SetActive(isActive);
}

// Shows or hides the first two copies only; with fewer than two, the index operator returns null
// and the slot is skipped.
void CleaningRoomController::SetActiveEscorts(CleanerCharacterController& cleaner, bool isActive) {
    for (size_t i = 0; i < 2; ++i)
        if (CleanerCharacterController* escort = cleaner[i])
            escort->gameObject().SetActive(isActive);
}

void CleaningRoomController::OnLoadCompleted() {
    ToiletRoom* room = toiletRoom.Get();
    ToiletRoomUI* ui = UI();
    // A room that is messed but still locked is shown clean; its messed state is left as it is.
    if (room && room->isMessed() && room->isUnlocked()) {
        if (ui)
            ui->ShowCleaningProgressBar();
        MakeMessyRoom();
    } else {
        if (ui)
            ui->HideCleaningProgressBar();
        MakeCleanRoomAll();
    }
}

void CleaningRoomController::MakeMessyRoom() {
    // Set before the event at the end, so listeners already find a room that CleanRoom accepts.
    SetIsMessy(true);
    for (const engine::Ref<engine::Animator>& mess : m_RoomMessyObjects)
        if (engine::Animator* animator = mess.Get())
            animator->SetTrigger(kMessTrigger);
    for (const engine::Ref<IdleArcade::AbstractTweeningAnimator>& trash : m_RoomTrashes)
        if (IdleArcade::AbstractTweeningAnimator* animator = trash.Get())
            animator->Show();
    if (cleaningProgress)
        cleaningProgress->SetValue(0.0f);
    if (ToiletRoomUI* ui = UI())
        ui->ShowCleaningProgressBar();
    onRoomMessed.Invoke();
}

// Changes the looks only: the messy flag stays as it was and onRoomCleaned is not raised.
void CleaningRoomController::MakeCleanRoomAll() {
    for (const engine::Ref<engine::Animator>& mess : m_RoomMessyObjects)
        if (engine::Animator* animator = mess.Get())
            animator->SetTrigger(kCleanTrigger);
    for (const engine::Ref<IdleArcade::AbstractTweeningAnimator>& trash : m_RoomTrashes)
        if (IdleArcade::AbstractTweeningAnimator* animator = trash.Get())
            animator->Hide();
    if (ToiletRoomUI* ui = UI())
        ui->HideCleaningProgressBar();
}

// Ending the cleaning routine destroys its frame, and the guard in it then gives the staff member
// back.
void CleaningRoomController::StopCleaning() {
    StopAllRoutines();
}

void CleaningRoomController::CleanRoom(IStaff& staff) {
    // Repeated calls are harmless: while one cleaning runs, a call from the same or another staff
    // member is ignored.
    if (!m_IsMessy || m_IsCleaning)
        return;
    StopRoutine(m_CleanRoutine);
    // Handed over as a Ref, so the routine can notice after a wait that the staff member is gone.
    m_CleanRoutine = StartRoutine(CR_CleanRoom(engine::Ref<IStaff>(&staff)));
}

// Returns at least kMinimumCleaningDuration, because the progress routine divides by the result. A
// missing preference counts as 0 and so gets the minimum too.
float CleaningRoomController::CleaningDuration(IStaff& staff) {
    const PPrefFloat* preference = staff.cleaningDuration();
    const float duration = preference ? preference->Get() : 0.0f;
    // Written so that a NaN also fails the test and falls through to the minimum.
    if (duration >= kMinimumCleaningDuration)
        return duration;
    // CR_CleanRoom asks again for each phase, so the error is held to one per cleaning; the flag
    // is reset when the next one starts.
    if (!m_ReportedDuration) {
        m_ReportedDuration = true;
        engine::Log::Error(
            "cleaning of '" + gameObject().name() + "': the cleaning duration " +
            (preference ? std::to_string(duration) + " is too short" : std::string("is not set")) +
            "; it cleans in " + std::to_string(kMinimumCleaningDuration) + " s");
    }
    return kMinimumCleaningDuration;
}

void CleaningRoomController::FocusCamera() const {
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    // The cast gives null both for an unset reference and for a component that is not a target
    // provider.
    auto* provider = dynamic_cast<const ICameraTargetProvider*>(cameraTargetProvider.Get());
    if (cameras)
        cameras->FocusAt(provider);
}

void CleaningRoomController::ResetCamera() {
    if (VirtualCameraManager* cameras = VirtualCameraManager::Instance())
        cameras->ResetToMainCam();
}

// Relies on the pose CR_CleanRoom saved at its start, so it must not be called before that.
void CleaningRoomController::RestoreStaffPose(IStaff& staff) const {
    engine::Transform* staffTransform = staff.staffTransform();
    if (!staffTransform)
        return;
    // The character follows its physics body: moving the character alone would be undone at the
    // body's next move.
    if (auto* mover = staffTransform->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>())
        mover->PlaceAt(m_StaffPosition, m_StaffRotation);
    else
        staffTransform->SetPositionAndRotation(m_StaffPosition, m_StaffRotation);
}

engine::Routine CleaningRoomController::CR_CleanRoom(engine::Ref<IStaff> staffRef) {
    // Comes first, so that whichever way the routine ends, the guard is already in its frame.
    CleaningGiveBack giveBack{this};
    m_IsCleaning = true;
    m_ReportedDuration = false;
    // Kept in a member as well, because GiveStaffBack runs when this frame is going away and
    // cannot use its locals.
    m_Staff = staffRef;
    m_StaffHidden = false;
    // A copy, so the same cleaner is used to the end even if the field is set to another one
    // meanwhile.
    const engine::Ref<CleanerCharacterController> cleanerRef = mainCleanerCharacter;
    if (!staffRef || !staffRef->staffTransform() || !cleanerRef) {
        // Nothing was taken from the staff member; asked again every physics step, so said once.
        giveBack.reachedEnd = true;
        m_IsCleaning = false;
        m_Staff = nullptr;
        if (!m_ReportedNoCleaner)
            engine::Log::Error(
                "cleaning of '" + gameObject().name() +
                "': " + (cleanerRef ? "the staff member has no transform" : "no mainCleanerCharacter") +
                "; the room stays messy");
        m_ReportedNoCleaner = true;
        co_return;
    }
    engine::Transform& staffTransform = *staffRef->staffTransform();
    // Saved before the staff member is told anything, so it returns to where it stood when the
    // cleaning began.
    m_StaffPosition = staffTransform.position();
    m_StaffRotation = staffTransform.rotation();
    cleanerRef->transform().SetPositionAndRotation(m_StaffPosition, m_StaffRotation);
    // Set before the call below: if that throws, GiveStaffBack still knows there is something to
    // undo.
    m_StaffHidden = true;
    staffRef->OnCleanToilet();
    FocusCamera();

    co_await CR_MoveMainCleanerToCenter(cleanerRef);
    // Leaving here or at the later checks keeps reachedEnd false, so the guard does the tidying
    // up.
    if (!staffRef || !cleanerRef)
        co_return;

    PlaySound(cleaningSound.Get(), true);
    SetActiveEscorts(*cleanerRef, true);
    // Only lists with stops share the time: a cleaning of 12 s with two such lists gives each 6 s.
    const int lists = static_cast<int>(!suckingSessionList.empty()) +
                      static_cast<int>(!sprayingSessionList.empty()) +
                      static_cast<int>(!sweepingSessionList.empty());
    StopRoutine(m_ProgressRoutine);
    // Not awaited: the bar fills over the whole duration while the phases below run.
    m_ProgressRoutine = StartRoutine(CR_RunProgressCircle(CleaningDuration(*staffRef)));
    struct Phase {
        const std::vector<CleaningSession>* stops;
        void (CleanerCharacterController::*action)();
    };
    // The order of work is sucking, spraying, sweeping. A phase without stops still runs, but
    // takes no time.
    for (const Phase& phase : {Phase{&suckingSessionList, &CleanerCharacterController::Suck},
                               Phase{&sprayingSessionList, &CleanerCharacterController::Spray},
                               Phase{&sweepingSessionList, &CleanerCharacterController::Sweep}}) {
        if (!staffRef || !cleanerRef)
            co_return;
        const float duration = lists > 0 ? CleaningDuration(*staffRef) / static_cast<float>(lists) : 0.0f;
        co_await CR_CleanerWork(*phase.stops, cleanerRef, duration, phase.action);
    }
    StopSound();

    // The dash to the last stop may still be moving the cleaner, and would compete with the dash
    // home.
    StopRoutine(m_DashRoutine);
    if (!staffRef || !cleanerRef)
        co_return;
    // The last phase hid the cleaner: this dash is not seen, it only brings the cleaner home.
    co_await CR_CleanerDash(cleanerRef->gameObject(), staffTransform.position(), staffTransform.rotation());
    if (!staffRef || !cleanerRef)
        co_return;

    // Disarms the guard, as the steps below do the giving back themselves.
    giveBack.reachedEnd = true;
    // The work phases hide only the main cleaner, so its escorts are switched off here.
    SetActiveEscorts(*cleanerRef, false);
    ResetCamera();
    m_StaffHidden = false;
    m_Staff = nullptr;
    staffRef->OnCleanToiletCompleted();
    RestoreStaffPose(*staffRef);
    SetIsMessy(false);
    m_IsCleaning = false;
    // Raised last, when both flags are settled, so a listener sees a clean room with no cleaning
    // under way.
    onRoomCleaned.Invoke();
}

engine::Routine
CleaningRoomController::CR_MoveMainCleanerToCenter(engine::Ref<CleanerCharacterController> mainCleaner) {
    // Shows the main cleaner alone; its escorts appear when the work starts.
    mainCleaner->gameObject().SetActive(true);
    mainCleaner->Run();
    engine::Transform* centre = centerPointTransform();
    if (!centre) {
        engine::Log::Error("cleaning of '" + gameObject().name() +
                           "': no centerPoint; the cleaner works from where it stands");
        co_return;
    }
    const glm::vec3 target = centre->position();
    const engine::Ref<engine::NavMeshAgent> agent =
        mainCleaner->gameObject().GetComponent<engine::NavMeshAgent>();
    // The agent is enabled for this walk only.
    if (agent) {
        agent->SetUpdateRotation(true);
        agent->SetEnabled(true);
        agent->SetDestination(target);
    }
    const engine::Time& clock = co_await engine::RoutineTime();
    float walked = 0.0f;
    // A cleaner that already stands at the middle skips the loop.
    while (mainCleaner && glm::distance(mainCleaner->transform().position(), target) >= kArrivalDistance) {
        // Here walked counts seconds, not distance. Without an agent the first pass goes straight
        // to placing the cleaner.
        if (!agent || walked >= kCentreWalkTimeOut) {
            engine::Log::Error(
                "cleaning of '" + gameObject().name() + "': the cleaner " +
                (agent ? "did not reach the middle of the room in time" : "has no navigation agent") +
                "; it is put there");
            // Switched off before the move, so the agent does not steer the cleaner away from the
            // spot it is put on.
            if (agent)
                agent->SetEnabled(false);
            mainCleaner->transform().SetPosition(target);
            break;
        }
        co_await engine::NextFrame();
        walked += clock.deltaTime;
    }
    // The dashes that follow write the transform directly, which an active agent would work
    // against.
    if (agent)
        agent->SetEnabled(false);
}

// Spends an equal share of the duration at each stop: 6 s over three stops is 2 s each. The action
// starts once, before the first stop, and goes on through all of them.
engine::Routine
CleaningRoomController::CR_CleanerWork(const std::vector<CleaningSession>& cleaningSessionList,
                                       engine::Ref<CleanerCharacterController> cleaner, float duration,
                                       void (CleanerCharacterController::*cleanerAction)()) {
    // The phase before ended by hiding the cleaner, so it is shown again here.
    cleaner->gameObject().SetActive(true);
    (cleaner.Get()->*cleanerAction)();
    // An empty list would divide by zero; it gets 0 and the loop below does not run.
    const float perStop =
        cleaningSessionList.empty() ? 0.0f : duration / static_cast<float>(cleaningSessionList.size());
    for (const CleaningSession& session : cleaningSessionList) {
        if (!cleaner)
            co_return;
        // If a dash lasts longer than a stop, two of them would write the same transform each
        // frame.
        StopRoutine(m_DashRoutine);
        // The dash is not awaited, so its time is part of the stop and the mess clears as the
        // cleaner sets off. A stop without a spot is cleared from where the cleaner stands.
        if (engine::GameObject* spot = session.cleaningPos.Get())
            m_DashRoutine = StartRoutine(CR_CleanerDash(cleaner->gameObject(), spot->transform().position(),
                                                        spot->transform().rotation()));
        for (const engine::Ref<IdleArcade::AbstractTweeningAnimator>& trash : session.trashes)
            if (IdleArcade::AbstractTweeningAnimator* animator = trash.Get())
                animator->Hide();
        for (const engine::Ref<engine::Animator>& mess : session.messyObjects)
            if (engine::Animator* animator = mess.Get())
                animator->SetTrigger(kCleanTrigger);
        co_await engine::WaitForSeconds(perStop);
    }
    if (cleaner)
        cleaner->gameObject().SetActive(false);
}

// Starts from wherever the cleaner is now, so a dash that was cut short continues without a jump.
engine::Routine CleaningRoomController::CR_CleanerDash(engine::Ref<engine::GameObject> cleaner,
                                                       glm::vec3 destination, glm::quat rotation) {
    engine::GameObject* object = cleaner.Get();
    if (!object)
        co_return;
    const glm::vec3 startPosition = object->transform().position();
    const glm::quat startRotation = object->transform().rotation();
    const engine::Time& clock = co_await engine::RoutineTime();
    // A dash duration of zero becomes a tiny one, so the dash is over after its first step.
    const float duration = std::max(dashDuration, 1e-4f);
    float t = 0.0f;
    while (t < 1.0f) {
        // The last step may pass 1: 0.95 plus a step of 0.1 evaluates the curve at 1.05. The curve
        // has to reach 1 there for the cleaner to end at its destination.
        t += clock.deltaTime / duration;
        const float along = dashCurve.Evaluate(t);
        // The cleaner may be destroyed during a dash; the loop then runs out without moving
        // anything.
        if (engine::GameObject* moved = cleaner.Get())
            moved->transform().SetPositionAndRotation(
                glm::mix(startPosition, destination, std::clamp(along, 0.0f, 1.0f)),
                glm::slerp(startRotation, rotation, along));
        co_await engine::NextFrame();
    }
}

// The duration must be above zero, which CleaningDuration sees to.
engine::Routine CleaningRoomController::CR_RunProgressCircle(float duration) {
    if (RangeFloatVariable* range = cleaningDurationRange.Get()) {
        // The range is set in seconds to match the value: with a duration of 10, t at 0.5 shows 5
        // out of 10.
        range->SetMinValue(0.0f);
        range->SetMaxValue(duration);
    }
    const engine::Time& clock = co_await engine::RoutineTime();
    float t = 0.0f;
    while (t < 1.0f) {
        t += clock.deltaTime / duration;
        // The clamp holds the final value at the duration when the last step carries t past 1.
        if (cleaningProgress)
            cleaningProgress->SetValue(std::clamp(duration * t, 0.0f, duration));
        co_await engine::NextFrame();
    }
    if (ToiletRoomUI* ui = UI())
        ui->HideCleaningProgressBar();
}

void CleaningRoomController::PlaySound(const Tessmark::ReferentialSoundClip* clip, bool isLoop) {
    engine::AudioSource* source = audioSource.Get();
    // With no source or clip the cleaning goes on in silence.
    if (!source || !clip || !clip->Clip())
        return;
    source->SetClip(clip->Clip());
    source->SetLoop(isLoop);
    source->Play();
}

void CleaningRoomController::StopSound() {
    if (engine::AudioSource* source = audioSource.Get())
        source->Stop();
}

void CleaningRoomController::GiveStaffBack() {
    // Cleared before anything can return or throw, so the room does not stay locked as being
    // cleaned.
    m_IsCleaning = false;
    // Taken out of the member at once, so a second call finds nobody to give back.
    IStaff* staff = m_Staff.Get();
    m_Staff = nullptr;
    // A scene being torn down has nobody to give back to.
    if (!scene().isPlaying())
        return;
    engine::Log::Error("cleaning of '" + gameObject().name() +
                       "' ended before its last step; the room stays messy and the staff member is back");
    // These two are routines of their own and do not end just because the cleaning routine did.
    StopRoutine(m_ProgressRoutine);
    StopRoutine(m_DashRoutine);
    StopSound();
    // The stop may have come during the walk, with the agent still on, or during a phase, with the
    // escorts showing.
    if (CleanerCharacterController* cleaner = mainCleanerCharacter.Get()) {
        if (auto* agent = cleaner->gameObject().GetComponent<engine::NavMeshAgent>())
            agent->SetEnabled(false);
        SetActiveCleanerCharacters(cleaner, false);
    }
    // The room is still messy, so the next cleaning starts from nothing.
    if (cleaningProgress)
        cleaningProgress->SetValue(0.0f);
    // Nothing is undone for a staff member that is gone or was not yet taken.
    if (!staff || !m_StaffHidden)
        return;
    m_StaffHidden = false;
    ResetCamera();
    // Follows the same order as a finished cleaning: the staff member is told first, then put back
    // where it stood.
    staff->OnCleanToiletCompleted();
    RestoreStaffPose(*staff);
}
