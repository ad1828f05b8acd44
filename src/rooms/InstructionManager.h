#pragma once
// The first-time guidance: the camera shows the first room, a line on the floor leads from the
// player to it, and the other rooms stay hidden until the first room is bought. A returning player
// (or one with the instructions off) sees every room at once.
//
// It runs at most once per launch, from the first enabling: the first room's OnUnlockRoom is heard
// from the start, so a first room that opens during the wait, or that is already open, ends the
// guidance at once; a purchase before the camera came back cancels the return and brings the main
// camera back.

#include "camera/ICameraTargetProvider.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/LineRenderer.h"
#include "engine/routines/Routine.h"

#include <vector>

class ToiletRoom;

class InstructionManager : public engine::Component {
public:
    static constexpr int lineSegmentLength = 10;
    static constexpr float kLineHeight = 0.1f;

    const ICameraTargetProvider* cameraTargetProvider() const;
    // True from the start of the guidance until the first room's unlock ends it.
    bool isGuiding() const { return m_Guiding; }
    // True while the guidance's focus shot is live (the camera has not come back yet).
    bool isFocusing() const { return m_Focusing; }

    void DOCallToAction();
    void SetActiveToiletRooms();
    void OnUnlockRoom();

    void OnEnable() override;
    // After every per-frame update, so the line starts where the player is drawn.
    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<InstructionManager>& t);

private:
    engine::Routine FocusFirstRoom(float delay);
    float FocusBlendTime() const;

    engine::Ref<engine::LineRenderer> instructionLineRenderer;
    engine::Ref<engine::Component> cameraTargetProviderComponent; // an ICameraTargetProvider
    engine::Ref<ToiletRoom> firstToiletRoom;
    std::vector<engine::Ref<ToiletRoom>> toiletRooms;

    bool m_Ran = false;
    bool m_Guiding = false;
    bool m_Focusing = false;
};
