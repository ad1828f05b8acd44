/*
 * Turns the trigger volumes the player touches into events and cleaning requests, chosen by the
 * volume's tag. A contact passes two gates: PlayerTriggerListener drops it unless its tag is in
 * tagFilter, then the Player handlers compare it with the tag constants, so a volume needs its tag
 * in both places to have an effect. The handlers are subscribed in OnEnable and removed in
 * OnDisable. The staff calls at the end hide or show the character around a cleaning, play the
 * roll sounds and pass rolls to or from the subscribers.
 */
#include "player/Player.h"

#include "core/IToiletRoom.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"

using Orvelle::Events::LevelEventHandler;
using Orvelle::Events::PlayerEventCode;

namespace {
// Tags of the volumes the player reacts to.
constexpr std::string_view kPaperDeskTag = "ToiletPaperDesk";
constexpr std::string_view kFillingAreaTag = "ToiletPaperFillingArea";
constexpr std::string_view kCleaningAreaTag = "ToiletCleaningArea";
constexpr std::string_view kCollectingMoneyAreaTag = "ToiletCollectingMoneyArea";
} // namespace

// An empty tagFilter lets nothing through. With only the default entry "Untagged", a volume tagged
// "ToiletCleaningArea" is dropped until that tag is added to the list.
bool PlayerTriggerListener::PassesFilter(const engine::Collider& other) const {
    for (const std::string& tag : tagFilter)
        if (other.gameObject().CompareTag(tag))
            return true;
    return false;
}

void PlayerTriggerListener::OnTriggerEnter(engine::Collider& other) {
    if (PassesFilter(other))
        onZoneEnter.Invoke(other);
}

void PlayerTriggerListener::OnTriggerStay(engine::Collider& other) {
    if (PassesFilter(other))
        onZoneStay.Invoke(other);
}

void PlayerTriggerListener::OnTriggerExit(engine::Collider& other) {
    if (PassesFilter(other))
        onZoneExit.Invoke(other);
}

void Player::Reflect(engine::TypeBuilder<Player>& t) {
    ReflectSingleton(t);
    t.Field("m_CleaningDuration", &Player::m_CleaningDuration)
        .Field("m_Animator", &Player::m_Animator)
        .Field("m_TakePaperSoundClip", &Player::m_TakePaperSoundClip)
        .Field("m_FillPaperSoundClip", &Player::m_FillPaperSoundClip)
        .Field("m_AudioSource", &Player::m_AudioSource)
        .Field("m_PlayerTriggerListener", &Player::m_PlayerTriggerListener);
}

void Player::OnEnable() {
    // Without a listener reference nothing is subscribed, and no zone event reaches the player.
    if (PlayerTriggerListener* listener = m_PlayerTriggerListener.Get()) {
        listener->onZoneEnter.Subscribe<&Player::OnZoneEnter>(this);
        listener->onZoneStay.Subscribe<&Player::OnZoneStay>(this);
        listener->onZoneExit.Subscribe<&Player::OnZoneExit>(this);
    }
}

void Player::OnDisable() {
    if (PlayerTriggerListener* listener = m_PlayerTriggerListener.Get()) {
        listener->onZoneEnter.Unsubscribe<&Player::OnZoneEnter>(this);
        listener->onZoneStay.Unsubscribe<&Player::OnZoneStay>(this);
        listener->onZoneExit.Unsubscribe<&Player::OnZoneExit>(this);
    }
}

// Only the desk and the money area act on entry; a filling area matches no case here and is served
// by OnZoneStay.
void Player::OnZoneEnter(engine::Collider& other) {
    const engine::GameObject& zone = other.gameObject();
    if (zone.CompareTag(kCleaningAreaTag))
        return; // cleaning starts on stay
    if (zone.CompareTag(kPaperDeskTag))
        m_onEnterToiletPaperDesk.Invoke(other);
    else if (zone.CompareTag(kCollectingMoneyAreaTag))
        m_onEnterToiletCollectingMoneyArea.Invoke(other);
}

// Every stay contact repeats the request, so CleanRoom and the filling listeners must cope with
// being called again while the player stands in the volume.
void Player::OnZoneStay(engine::Collider& other) {
    const engine::GameObject& zone = other.gameObject();
    if (zone.CompareTag(kCleaningAreaTag)) {
        // A volume with no room above it is skipped: there is nothing to clean.
        if (IToiletRoom* room = zone.GetComponentInParent<IToiletRoom>(true))
            room->CleanRoom(*this);
    } else if (zone.CompareTag(kFillingAreaTag)) {
        m_onStayToiletRoomFillingArea.Invoke(other);
    }
}

void Player::OnZoneExit(engine::Collider& other) {
    if (other.gameObject().CompareTag(kPaperDeskTag))
        m_onExitToiletPaperDesk.Invoke(other);
}

void Player::OnCleanToilet() {
    // Listeners are told before the character is deactivated. OnCleanToiletCompleted undoes the
    // two steps below, so it has to follow each call; otherwise the player stays hidden with the
    // controls locked.
    m_onCleanToilet.Invoke();
    gameObject().SetActive(false);
    LevelEventHandler::Invoke(PlayerEventCode::OnLockControl);
}

void Player::OnCleanToiletCompleted() {
    // Whatever a listener does, the player comes back and the controls open.
    m_onCleanToiletCompleted.InvokeGuarded([this](std::string_view failure) {
        engine::Log::Error("player '" + gameObject().name() +
                           "': a listener of the end of a cleaning failed: " + std::string(failure));
    });
    gameObject().SetActive(true);
    LevelEventHandler::Invoke(PlayerEventCode::OnOpenControl);
}

void Player::OnAddToiletPaper(engine::GameObject* toiletPaper) {
    Tessmark::PlaySoundClip(m_AudioSource.Get(), m_TakePaperSoundClip.Get(), m_rollPitch,
                            scene().time().time);
    m_onAddToiletPaper.Invoke(toiletPaper);
}

engine::GameObject* Player::GetToiletPaper() {
    Tessmark::PlaySoundClip(m_AudioSource.Get(), m_FillPaperSoundClip.Get(), m_rollPitch,
                            scene().time().time);
    // With no subscriber there is nobody to supply a roll, so the caller gets null and has to
    // check for it.
    if (m_onGetToiletPaper.Empty())
        return nullptr;
    return m_onGetToiletPaper.Invoke();
}
