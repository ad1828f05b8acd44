#pragma once
// Small components that follow the game loop controller's state: the one that starts the first
// level and wires the game-over panel back into the controller, the panel's visibility, level
// analytics, the end-of-level sound and the win particles. Each reads the controller's state and
// session inside its handler; the state change itself carries nothing.

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/StateGameController.h"

namespace Tessmark::Template {

class GameOverUI : public engine::Component {
public:
    engine::Event<void()> Replay;
    engine::Event<void()> Next;

    void SetTitle(std::string_view title);
    // Shows or hides each button's object.
    void SetButtonGroup(bool enableReplay, bool enableNext);

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<GameOverUI>& t);

private:
    void OnReplayClicked() { Replay.Invoke(); }
    void OnNextClicked() { Next.Invoke(); }

    engine::Ref<engine::Button> replayButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Text> title;
};

// Shows the game-over panel (through the visibility controller on its object) when the game ended,
// hides it otherwise.
class StateUIController : public engine::Component {
public:
    Template::GameOverUI* GameOverUI() const { return gameOverUI.Get(); }
    void SetState(StateGameController::State state);

    static void Reflect(engine::TypeBuilder<StateUIController>& t);

private:
    void SetPrepareUI() { HidePanel(); }
    void SetPlayingUI() { HidePanel(); }
    void SetPauseUI() { HidePanel(); }
    void SetGameOverUI();
    void HidePanel();

    engine::Ref<Template::GameOverUI> gameOverUI;
};

class StateBasedGameLoopManager : public engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnValidate() override;

    static void Reflect(engine::TypeBuilder<StateBasedGameLoopManager>& t);

private:
    void OnStateChangedShowUI();
    void OnStateChangedButtons();
    void OnReplay();
    void OnNext();

    engine::Ref<StateGameController> gameController;
    engine::Ref<StateUIController> stateUI;
};

// Level started on every entry into Playing (a resume included); achieved or failed at the end.
class StateBasedAnalyticsEmitter : public engine::Component {
public:
    void OnCreate() override;
    void OnValidate() override;

    static void Reflect(engine::TypeBuilder<StateBasedAnalyticsEmitter>& t);

private:
    void OnStateChanged();
    int CurrentLevelIndex() const;

    engine::Ref<StateGameController> gameController;
};

class StateBasedLevelEndSoundFX : public engine::Component {
public:
    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<StateBasedLevelEndSoundFX>& t);

private:
    // The controller on this object, found at first use.
    StateGameController* gameController();
    void OnStateChanged();

    engine::Ref<StateGameController> _gameController;
    engine::Ref<engine::AudioSource> winSound;
    engine::Ref<engine::AudioSource> loseSound;
};

class StateBasedWinParticleController : public engine::Component {
public:
    void OnCreate() override;
    void OnValidate() override;

    static void Reflect(engine::TypeBuilder<StateBasedWinParticleController>& t);

private:
    void OnStateChanged();

    engine::Ref<engine::ParticleSystem> winParticle;
    engine::Ref<StateGameController> gameController;
};

// True when the controller's current session ended in a victory.
bool SessionWon(const StateGameController& controller);

} // namespace Tessmark::Template
