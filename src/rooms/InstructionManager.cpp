/*
 * Runs the first-time guidance, or shows all listed rooms at once when it does not apply. OnEnable
 * chooses between the two; DOCallToAction then subscribes to the first room's unlock and starts
 * the routine that moves the camera there and back, while OnLateUpdate redraws the floor line.
 * OnUnlockRoom is the single way out of the guidance: it shows the rooms, clears the first-time
 * flag, stops the routine and disables the component. m_Guiding and m_Focusing tell these methods
 * which stage has been reached.
 */
#include "rooms/InstructionManager.h"

#include "camera/VirtualCameraManager.h"
#include "core/GameReference.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"

#include <algorithm>

void InstructionManager::Reflect(engine::TypeBuilder<InstructionManager>& t) {
    t.Field("instructionLineRenderer", &InstructionManager::instructionLineRenderer)
        .Field("cameraTargetProviderComponent", &InstructionManager::cameraTargetProviderComponent)
        .Field("firstToiletRoom", &InstructionManager::firstToiletRoom)
        .Field("toiletRooms", &InstructionManager::toiletRooms);
}

// Null when the reference is empty or the component does not implement the interface, so callers
// check the result.
const ICameraTargetProvider* InstructionManager::cameraTargetProvider() const {
    return dynamic_cast<const ICameraTargetProvider*>(cameraTargetProviderComponent.Get());
}

void InstructionManager::OnEnable() {
    // Once per launch: enabling again must not replay the guidance or its camera move.
    if (m_Ran)
        return;
    m_Ran = true;
    GameReference* reference = GameReference::Instance();
    const Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    const PPrefBool* firstTime = data ? data->FTUEIsFirstTimeUser.Get() : nullptr;
    // Guidance needs the game data, its instruction switch and a first-time flag that reads true;
    // if one is missing or false, the rooms are simply shown.
    if (data && data->isInstructionOn && firstTime && firstTime->Get())
        DOCallToAction();
    else
        SetActiveToiletRooms();
}

void InstructionManager::DOCallToAction() {
    ToiletRoom* first = firstToiletRoom.Get();
    if (!first) {
        engine::Log::Error("InstructionManager '" + gameObject().name() +
                           "': no firstToiletRoom; every room is shown at once");
        SetActiveToiletRooms();
        return;
    }
    // Set before subscribing and before the isUnlocked check, because OnUnlockRoom returns at once
    // while this is false.
    m_Guiding = true;
    // Heard before any wait, so an unlock during the wait is never missed.
    first->OnUnlockRoom.AddListener(engine::Delegate<void()>::Of<&InstructionManager::OnUnlockRoom>(this));
    if (first->isUnlocked()) {
        OnUnlockRoom();
        return;
    }
    GameReference* reference = GameReference::Instance();
    const FloatVariable* delay =
        reference && reference->gameData() ? reference->gameData()->FTUEFocusToiletRoomDelay.Get() : nullptr;
    StartRoutine(FocusFirstRoom(delay ? delay->Value() : 0.0f));
}

// Takes the time of the first custom blend only; later entries are ignored.
float InstructionManager::FocusBlendTime() const {
    const ICameraTargetProvider* provider = cameraTargetProvider();
    const CameraConfig* config = provider ? provider->cameraConfig() : nullptr;
    const engine::CameraBlendSettings* blends = config ? config->blendSettings.Get() : nullptr;
    if (!blends || blends->customBlends.empty()) {
        engine::Log::Error("InstructionManager '" + gameObject().name() +
                           "': the focus camera config has no custom blend; the camera comes back "
                           "after the focus delay alone");
        return 0.0f;
    }
    return blends->customBlends.front().blend.time;
}

// The camera leaves after half the delay and stays away for the blend time plus the full delay.
// With a delay of 2 and a blend of 1.5, it moves after 1 second and is sent back 3.5 seconds
// later. Adding the blend time keeps the travel from eating into the time spent on the room.
engine::Routine InstructionManager::FocusFirstRoom(float delay) {
    co_await engine::WaitForRealSeconds(delay * 0.5f);
    if (VirtualCameraManager* cameras = VirtualCameraManager::Instance()) {
        cameras->FocusAt(cameraTargetProvider());
        m_Focusing = true;
    }
    co_await engine::WaitForSeconds(FocusBlendTime() + delay);
    m_Focusing = false;
    if (VirtualCameraManager* cameras = VirtualCameraManager::Instance())
        cameras->ResetToMainCam();
}

// This class only ever shows rooms, so those meant to stay hidden during the guidance must start
// inactive in the content. Empty slots in the list are skipped.
void InstructionManager::SetActiveToiletRooms() {
    if (engine::LineRenderer* line = instructionLineRenderer.Get())
        line->gameObject().SetActive(false);
    for (const engine::Ref<ToiletRoom>& room : toiletRooms)
        if (ToiletRoom* shown = room.Get())
            shown->gameObject().SetActive(true);
}

void InstructionManager::OnUnlockRoom() {
    if (!m_Guiding)
        return;
    // Cleared first, so a second call ends at the check above and the steps below run once.
    m_Guiding = false;
    if (ToiletRoom* first = firstToiletRoom.Get())
        first->OnUnlockRoom.RemoveListener(
            engine::Delegate<void()>::Of<&InstructionManager::OnUnlockRoom>(this));
    SetActiveToiletRooms();
    GameReference* reference = GameReference::Instance();
    if (PPrefBool* firstTime =
            reference && reference->gameData() ? reference->gameData()->FTUEIsFirstTimeUser.Get() : nullptr)
        firstTime->Set(false);
    // Ends a pending FocusFirstRoom at whichever wait it has reached, so it cannot move the camera
    // after the guidance is over.
    StopAllRoutines();
    // The return was cancelled with the routines: the focus shot must not stay live.
    if (m_Focusing) {
        m_Focusing = false;
        if (VirtualCameraManager* cameras = VirtualCameraManager::Instance())
            cameras->ResetToMainCam();
    }
    SetEnabled(false);
}

void InstructionManager::OnLateUpdate() {
    engine::LineRenderer* line = instructionLineRenderer.Get();
    Player* player = Player::Instance();
    ToiletRoom* first = firstToiletRoom.Get();
    if (!m_Guiding || !line || !player || !first)
        return;
    const glm::vec3 from = player->transform().position();
    const glm::vec3 to = first->transform().position();
    // The line is worked out on the ground plane: the second component of these vectors holds
    // world z, which is why point.y goes into the z slot below.
    const glm::vec2 start(from.x, from.z);
    const glm::vec2 end(to.x, to.z);
    line->SetPositionCount(lineSegmentLength);
    for (int i = 0; i < lineSegmentLength; ++i) {
        // Whole-number division: every point but the last lies at the player.
        const float f = std::clamp(static_cast<float>((i + 1) / lineSegmentLength), 0.0f, 1.0f);
        const glm::vec2 point = glm::mix(start, end, f);
        line->SetPosition(i, glm::vec3(point.x, kLineHeight, point.y));
    }
}
