#pragma once
// The player character: the game's one staff member. It turns the trigger volumes the character
// walks through into requests (paper at the desk, filling a room, cleaning, collecting fees); the
// carried stack, the budget and the rooms do the work.

#include "core/IStaff.h"
#include "core/Singleton.h"
#include "data/PreferenceAsset.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "player/PlayerTriggerListener.h"
#include "util/AudioVolume.h"

#include <string_view>

class Player : public Singleton<Player>, public IStaff {
public:
    static constexpr std::string_view CarryTrigger_Key = "Carry";
    static constexpr std::string_view IdleTrigger_Key = "Idle";

    using ColliderEvent = engine::Event<void(engine::Collider&)>;

    engine::Event<void()>& onCleanToilet() override { return m_onCleanToilet; }
    engine::Event<void()>& onCleanToiletCompleted() override { return m_onCleanToiletCompleted; }
    engine::Event<void(engine::GameObject*)>& onAddToiletPaper() override { return m_onAddToiletPaper; }
    // A request rather than a notice: the subscriber returns the paper object, and GetToiletPaper
    // passes it to its caller.
    engine::Event<engine::GameObject*()>& onGetToiletPaper() override { return m_onGetToiletPaper; }
    ColliderEvent& onEnterToiletPaperDesk() { return m_onEnterToiletPaperDesk; }
    ColliderEvent& onExitToiletPaperDesk() { return m_onExitToiletPaperDesk; }
    // Raised on stay, so a subscriber is called repeatedly during one visit and has to pace its
    // own work.
    ColliderEvent& onStayToiletRoomFillingArea() { return m_onStayToiletRoomFillingArea; }
    ColliderEvent& onEnterToiletCollectingMoneyArea() { return m_onEnterToiletCollectingMoneyArea; }

    engine::Transform* staffTransform() override { return &transform(); }
    // Hands out the preference object instead of a number, so the caller reads the value when it
    // needs it.
    PPrefFloat* cleaningDuration() override { return m_CleaningDuration.Get(); }
    engine::Animator* animator() const { return m_Animator.Get(); }
    PlayerTriggerListener* triggerListener() const { return m_PlayerTriggerListener.Get(); }

    void OnCleanToilet() override;
    void OnCleanToiletCompleted() override;
    void OnAddToiletPaper(engine::GameObject* toiletPaper) override;
    // One source plays both sounds, so a new one cuts off the one playing.
    engine::GameObject* GetToiletPaper() override;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<Player>& t);

private:
    void OnZoneEnter(engine::Collider& other);
    void OnZoneStay(engine::Collider& other);
    void OnZoneExit(engine::Collider& other);

    engine::Event<void()> m_onCleanToilet;
    engine::Event<void()> m_onCleanToiletCompleted;
    engine::Event<void(engine::GameObject*)> m_onAddToiletPaper;
    engine::Event<engine::GameObject*()> m_onGetToiletPaper;
    ColliderEvent m_onEnterToiletPaperDesk;
    ColliderEvent m_onExitToiletPaperDesk;
    ColliderEvent m_onStayToiletRoomFillingArea;
    ColliderEvent m_onEnterToiletCollectingMoneyArea;

    engine::Ref<PPrefFloat> m_CleaningDuration;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<Tessmark::ReferentialSoundClip> m_TakePaperSoundClip;
    engine::Ref<Tessmark::ReferentialSoundClip> m_FillPaperSoundClip;
    engine::Ref<engine::AudioSource> m_AudioSource;
    // Rolls taken at the desk and handed to rooms come in runs: they share one climbing pitch.
    Tessmark::RepeatPitch m_rollPitch;
    // Read again by both OnEnable and OnDisable. Replacing it while the player is enabled would
    // leave the handlers on the old listener.
    engine::Ref<PlayerTriggerListener> m_PlayerTriggerListener;
};
