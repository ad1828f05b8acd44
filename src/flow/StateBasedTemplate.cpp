/*
 * Listens to the StateChanged event of a StateGameController and turns it into panel visibility,
 * button choices, analytics events, a sound and particles. Control runs in a circle: a click on
 * the panel raises Replay or Next, the loop manager turns that into a request to the controller,
 * and the state change that follows comes back to the handlers here. Whether a level was won is
 * read from the controller's session through SessionWon. The listeners subscribe in OnCreate, so
 * the controller has to be reachable by then.
 */
#include "flow/StateBasedTemplate.h"

#include "analytics/AnalyticsManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "ui/VisibilityControllers.h"

namespace Tessmark::Template {

using State = StateGameController::State;

// Reads the level's live result and does not look at the state, so a caller that needs a finished
// level tests for GameEnded first. With no session yet, or a level that is gone, the answer is
// false.
bool SessionWon(const StateGameController& controller) {
    const GameSession* session = controller.CurrentSession();
    const LevelController* level = session ? session->LevelController() : nullptr;
    return level && level->IsVictory();
}

void GameOverUI::Reflect(engine::TypeBuilder<GameOverUI>& t) {
    t.Field("replayButton", &GameOverUI::replayButton)
        .Field("nextButton", &GameOverUI::nextButton)
        .Field("title", &GameOverUI::title);
}

void GameOverUI::OnCreate() {
    if (engine::Button* button = replayButton.Get())
        button->onClick.AddListener(engine::Delegate<void()>::Of<&GameOverUI::OnReplayClicked>(this));
    if (engine::Button* button = nextButton.Get())
        button->onClick.AddListener(engine::Delegate<void()>::Of<&GameOverUI::OnNextClicked>(this));
}

void GameOverUI::SetTitle(std::string_view text) {
    if (engine::Text* label = title.Get())
        label->SetText(text);
}

void GameOverUI::SetButtonGroup(bool enableReplay, bool enableNext) {
    if (engine::Button* button = replayButton.Get())
        button->gameObject().SetActive(enableReplay);
    if (engine::Button* button = nextButton.Get())
        button->gameObject().SetActive(enableNext);
}

void StateUIController::SetState(State state) {
    switch (state) {
    case State::Prepare:
        SetPrepareUI();
        break;
    case State::Playing:
        SetPlayingUI();
        break;
    case State::Pause:
        SetPauseUI();
        break;
    case State::GameEnded:
        SetGameOverUI();
        break;
    }
}

void StateUIController::HidePanel() {
    if (Template::GameOverUI* panel = gameOverUI.Get())
        if (auto* visibility = panel->gameObject().GetComponent<IUIVisibilityController>())
            visibility->Hide();
}

void StateUIController::SetGameOverUI() {
    if (Template::GameOverUI* panel = gameOverUI.Get())
        if (auto* visibility = panel->gameObject().GetComponent<IUIVisibilityController>())
            visibility->Show();
}

// Both state handlers are attached before OnStart asks for the first level, so they hear its
// change to Playing. Without a controller nothing is wired, the panel's events included.
void StateBasedGameLoopManager::OnCreate() {
    StateGameController* controller = gameController.Get();
    if (!controller)
        return;
    controller->StateChanged.Subscribe<&StateBasedGameLoopManager::OnStateChangedShowUI>(this);
    controller->StateChanged.Subscribe<&StateBasedGameLoopManager::OnStateChangedButtons>(this);
    if (GameOverUI* panel = stateUI ? stateUI->GameOverUI() : nullptr) {
        panel->Replay.Subscribe<&StateBasedGameLoopManager::OnReplay>(this);
        panel->Next.Subscribe<&StateBasedGameLoopManager::OnNext>(this);
    }
}

// The request waits for OnStart because StartLevel does nothing until the controller's own
// OnCreate has made its runner.
void StateBasedGameLoopManager::OnStart() {
    if (StateGameController* controller = gameController.Get())
        controller->StartNextLevel();
}

void StateBasedGameLoopManager::OnValidate() {
    if (!gameController)
        gameController = gameObject().GetComponent<StateGameController>();
}

void StateBasedGameLoopManager::OnStateChangedShowUI() {
    if (stateUI && gameController)
        stateUI->SetState(gameController->CurrentState());
}

// Runs on every state change, also while the panel is hidden. Replay is offered after any result,
// Next only after a win.
void StateBasedGameLoopManager::OnStateChangedButtons() {
    if (GameOverUI* panel = stateUI ? stateUI->GameOverUI() : nullptr)
        panel->SetButtonGroup(true, gameController && SessionWon(*gameController));
}

// The ended session stays current until the next game loop replaces it, so its asset still names
// the level to play again. A second click while that level loads is dropped, since StartLevel
// leaves a busy runner alone.
void StateBasedGameLoopManager::OnReplay() {
    StateGameController* controller = gameController.Get();
    if (const GameSession* session = controller ? controller->CurrentSession() : nullptr)
        controller->StartLevel(session->LevelAsset());
}

// The controller stores the achieved level after the GameEnded handlers return, so a later click
// counts from the new value: with level 4 just won it asks for 5.
void StateBasedGameLoopManager::OnNext() {
    if (StateGameController* controller = gameController.Get())
        controller->StartNextLevel();
}

void StateBasedAnalyticsEmitter::OnCreate() {
    if (StateGameController* controller = gameController.Get())
        controller->StateChanged.Subscribe<&StateBasedAnalyticsEmitter::OnStateChanged>(this);
}

void StateBasedAnalyticsEmitter::OnValidate() {
    if (!gameController)
        gameController = gameObject().GetComponent<StateGameController>();
}

// Needs a controller, which OnStateChanged checks before calling. Returns -1 when there is no
// session or no level storage.
int StateBasedAnalyticsEmitter::CurrentLevelIndex() const {
    const GameSession* session = gameController->CurrentSession();
    const LevelStorage* storage = gameController->LevelStorage();
    return session && storage ? storage->GetLevelIndex(session->LevelAsset()) : -1;
}

void StateBasedAnalyticsEmitter::OnStateChanged() {
    auto* manager = Analytics::AnalyticsManager::Instance();
    if (!manager || !gameController)
        return;
    // The game loop stores its session before entering Playing, so the index is already that of
    // the new level. Prepare and Pause send nothing.
    if (gameController->CurrentState() == State::Playing)
        Analytics::LevelStartedEvent::LevelStarted(manager, CurrentLevelIndex());
    else if (gameController->CurrentState() == State::GameEnded) {
        if (SessionWon(*gameController))
            Analytics::LevelAchievedEvent::LevelAchieved(manager, CurrentLevelIndex());
        else
            Analytics::LevelFailedEvent::LevelFailed(manager, CurrentLevelIndex());
    }
}

StateGameController* StateBasedLevelEndSoundFX::gameController() {
    if (!_gameController)
        _gameController = gameObject().GetComponent<StateGameController>();
    return _gameController.Get();
}

void StateBasedLevelEndSoundFX::OnCreate() {
    if (StateGameController* controller = gameController())
        controller->StateChanged.Subscribe<&StateBasedLevelEndSoundFX::OnStateChanged>(this);
}

void StateBasedLevelEndSoundFX::OnDestroy() {
    // Uses the stored reference, not gameController(), so destruction does not start a new
    // component search.
    if (StateGameController* controller = _gameController.Get())
        controller->StateChanged.Unsubscribe<&StateBasedLevelEndSoundFX::OnStateChanged>(this);
}

void StateBasedLevelEndSoundFX::OnStateChanged() {
    StateGameController* controller = gameController();
    if (!controller || controller->CurrentState() != State::GameEnded)
        return;
    // A level destroyed from outside also ends the game loop, and SessionWon is false without a
    // level, so the lose sound plays then.
    engine::AudioSource* sound = SessionWon(*controller) ? winSound.Get() : loseSound.Get();
    if (sound)
        sound->Play();
}

void StateBasedWinParticleController::OnCreate() {
    if (StateGameController* controller = gameController.Get())
        controller->StateChanged.Subscribe<&StateBasedWinParticleController::OnStateChanged>(this);
}

void StateBasedWinParticleController::OnValidate() {
    if (!gameController)
        gameController = gameObject().GetComponent<StateGameController>();
}

void StateBasedWinParticleController::OnStateChanged() {
    // The controller announces a state only when it differs from the last, so the particles start
    // once per entry into GameEnded.
    if (gameController && gameController->CurrentState() == State::GameEnded && SessionWon(*gameController))
        if (engine::ParticleSystem* particles = winParticle.Get())
            particles->Play();
}

void StateUIController::Reflect(engine::TypeBuilder<StateUIController>& t) {
    t.Field("gameOverUI", &StateUIController::gameOverUI);
}

void StateBasedGameLoopManager::Reflect(engine::TypeBuilder<StateBasedGameLoopManager>& t) {
    t.Field("gameController", &StateBasedGameLoopManager::gameController)
        .Field("stateUI", &StateBasedGameLoopManager::stateUI);
}

void StateBasedAnalyticsEmitter::Reflect(engine::TypeBuilder<StateBasedAnalyticsEmitter>& t) {
    t.Field("gameController", &StateBasedAnalyticsEmitter::gameController);
}

// _gameController is not registered here, unlike in the sibling components; gameController() finds
// it at run time.
void StateBasedLevelEndSoundFX::Reflect(engine::TypeBuilder<StateBasedLevelEndSoundFX>& t) {
    t.Field("winSound", &StateBasedLevelEndSoundFX::winSound)
        .Field("loseSound", &StateBasedLevelEndSoundFX::loseSound);
}

void StateBasedWinParticleController::Reflect(engine::TypeBuilder<StateBasedWinParticleController>& t) {
    t.Field("winParticle", &StateBasedWinParticleController::winParticle)
        .Field("gameController", &StateBasedWinParticleController::gameController);
}

} // namespace Tessmark::Template
