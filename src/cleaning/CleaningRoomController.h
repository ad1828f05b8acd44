#pragma once
// The room's sibling that owns the messy state and plays the cleaning: the staff member vanishes,
// the main cleaner runs from its spot to the middle of the room and dashes from stop to stop,
// sucking, then spraying, then sweeping, trailed by two copies of itself, while the camera frames
// the room, a looping sound plays and the room's cleaning bar fills; then the staff member is back
// where it stood and the room is clean.
//
// A cleaning always gives the staff member back: a walk to the middle that does not arrive in
// kCentreWalkTimeOut seconds places the cleaner there, and a cleaning that ends any other way
// before its last step (stopped, its object switched off, a failing listener) shows the staff
// member again where it stood, unlocks the controls, returns the camera and leaves the room messy,
// with one log line.

#include "cleaning/CleanerCharacterController.h"
#include "cleaning/CleaningSession.h"
#include "data/RangeVariable.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/SceneEvent.h"
#include "engine/routines/Routine.h"
#include "rooms/RoomParts.h"
#include "util/AudioVolume.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <vector>

class ToiletRoom;
class ToiletRoomUI;

class CleaningRoomController : public engine::Component, public IRoomCleaning {
public:
    // Seconds the main cleaner may take to reach the middle of the room before it is put there.
    static constexpr float kCentreWalkTimeOut = 4.0f;
    // The shortest cleaning; a stored duration below it (or not a number) is taken as this.
    static constexpr float kMinimumCleaningDuration = 0.1f;

    engine::SceneEvent onRoomMessed;
    engine::SceneEvent onRoomCleaned;

    // Starts the cleaning if the room is messy and no cleaning runs; called on every physics step
    // while the staff member stands in the cleaning area.
    void CleanRoom(IStaff& staff) override;
    void MakeMessyRoom() override;
    // Shows the whole room clean without a sequence; the messy flag stays as it is.
    void MakeCleanRoomAll();
    void StopCleaning();
    void OnLoadCompleted();

    bool isMessy() const { return m_IsMessy; }
    void SetIsMessy(bool messy);
    bool isCleaning() const { return m_IsCleaning; }
    void SetIsCleaning(bool cleaning) { m_IsCleaning = cleaning; }
    const std::vector<engine::Ref<IdleArcade::AbstractTweeningAnimator>>& roomTrashes() const {
        return m_RoomTrashes;
    }
    const std::vector<engine::Ref<engine::Animator>>& roomMessyObjects() const { return m_RoomMessyObjects; }
    // The cleaning's progress in seconds; empty without a cleaning range.
    const RangeVariableReference<float>* cleaningProgressReference() const {
        return cleaningProgress ? &*cleaningProgress : nullptr;
    }
    CleanerCharacterController* mainCleaner() const { return mainCleanerCharacter.Get(); }
    engine::Transform* centerPointTransform() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<CleaningRoomController>& t);

private:
    friend struct CleaningGiveBack;

    engine::Routine CR_CleanRoom(engine::Ref<IStaff> staff);
    engine::Routine CR_MoveMainCleanerToCenter(engine::Ref<CleanerCharacterController> mainCleaner);
    engine::Routine CR_CleanerWork(const std::vector<CleaningSession>& cleaningSessionList,
                                   engine::Ref<CleanerCharacterController> cleaner, float duration,
                                   void (CleanerCharacterController::*cleanerAction)());
    engine::Routine CR_CleanerDash(engine::Ref<engine::GameObject> cleaner, glm::vec3 destination,
                                   glm::quat rotation);
    engine::Routine CR_RunProgressCircle(float duration);

    void InitializeRoomTrashes();
    void InitializeRoomMessyObjects();
    static void SetActiveCleanerCharacters(CleanerCharacterController* cleaner, bool isActive);
    void SetActiveEscorts(CleanerCharacterController& cleaner, bool isActive);
    void PlaySound(const Tessmark::ReferentialSoundClip* clip, bool isLoop);
    void StopSound();
    // The staff member's cleaning time, read afresh each time; a damaged value is reported once
    // per cleaning and replaced by kMinimumCleaningDuration.
    float CleaningDuration(IStaff& staff);
    void FocusCamera() const;
    static void ResetCamera();
    // Puts the staff member back at the remembered pose (its body first when it has one).
    void RestoreStaffPose(IStaff& staff) const;
    // What a cleaning that did not reach its end leaves undone, so the staff member is never lost.
    void GiveStaffBack();
    ToiletRoomUI* UI() const;

    CleanerCharacterController* StaffCleaner() const { return staffCleanerCharacter.Get(); }

    engine::Ref<CleanerCharacterController> mainCleanerCharacter;
    engine::Ref<CleanerCharacterController> staffCleanerCharacter;
    std::vector<CleaningSession> sprayingSessionList;
    std::vector<CleaningSession> sweepingSessionList;
    std::vector<CleaningSession> suckingSessionList;
    engine::Ref<RangeFloatVariable> cleaningDurationRange;
    engine::Ref<ToiletRoom> toiletRoom;
    engine::Ref<ToiletRoomUI> toiletRoomUI;
    engine::Ref<engine::GameObject> centerPoint;
    float moveCamDuration = 0.0f;
    engine::AnimationCurve dashCurve{{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}};
    float dashDuration = 0.02f;
    engine::Ref<Tessmark::ReferentialSoundClip> cleaningSound;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Component> cameraTargetProvider; // an ICameraTargetProvider

    bool m_IsMessy = false;
    bool m_IsCleaning = false;
    engine::RoutineHandle m_CleanRoutine;
    engine::RoutineHandle m_ProgressRoutine;
    engine::RoutineHandle m_DashRoutine;
    std::optional<RangeVariableReference<float>> cleaningProgress;
    std::vector<engine::Ref<IdleArcade::AbstractTweeningAnimator>> m_RoomTrashes;
    std::vector<engine::Ref<engine::Animator>> m_RoomMessyObjects;

    // The cleaning in progress: who cleans, where it stood, whether it was hidden.
    engine::Ref<IStaff> m_Staff;
    glm::vec3 m_StaffPosition{0.0f};
    glm::quat m_StaffRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_StaffHidden = false;
    bool m_ReportedDuration = false;
    bool m_ReportedNoCleaner = false;
};
