#pragma once
// Runs levels. The controller picks a level from its level storage by the stored index of the last
// level won, loads it, plays it as a GameSession until its LevelController reports the end, and
// remembers a victory. Everything that follows the flow of the game listens to StateChanged and
// reads CurrentState() and CurrentSession() in its handler.
//
//   Prepare --first session begins--> Playing <--Pause()/Resume()--> Pause
//   Playing/Pause --level ended, seen at the next frame--> GameEnded --next session--> Playing

#include "data/PlayerPrefPersistent.h"
#include "engine/content/EnumNames.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "flow/LevelStorage.h"

#include <memory>
#include <optional>

namespace Tessmark {

class RoutineRunner;

// A level's side of the contract: announces start, end, pause and resume.
class LevelController : public engine::Component {
public:
    using LevelEvent = engine::Event<void(LevelController&)>;

    LevelEvent LevelEnded;
    LevelEvent LevelStarted;
    LevelEvent LevelPaused;
    LevelEvent LevelResumed;

    virtual void StartLevel() { LevelStarted.Invoke(*this); }
    virtual void EndLevel() { LevelEnded.Invoke(*this); }
    virtual void PauseLevel() { LevelPaused.Invoke(*this); }
    virtual void ResumeLevel() { LevelResumed.Invoke(*this); }
    virtual bool IsVictory() const { return true; }
};

class GameSession {
public:
    GameSession(Tessmark::LevelAsset& levelAsset, Tessmark::LevelController& levelController)
        : levelController(&levelController), levelAsset(&levelAsset) {}

    // Empty once the level's objects were destroyed.
    Tessmark::LevelController* LevelController() const { return levelController.Get(); }
    Tessmark::LevelAsset* LevelAsset() const { return levelAsset.Get(); }

private:
    engine::Ref<Tessmark::LevelController> levelController;
    engine::Ref<Tessmark::LevelAsset> levelAsset;
};

class StateGameController : public engine::Component {
public:
    enum class State { Prepare = 0, Playing = 1, Pause = 2, GameEnded = 3 };

    engine::Event<void()> StateChanged;
    // The 0-based index in the level storage of the last level won.
    PlayerPrefPersistent::Int playerAchievedLevel{"PLAYER_ACHIEVED_LEVEL", -1};

    State CurrentState() const { return currentState; }
    Tessmark::LevelStorage* LevelStorage() const { return levelStorage.Get(); }
    const GameSession* CurrentSession() const { return currentSession ? &*currentSession : nullptr; }

    // The level after the last one won; "LevelStorage is null" when there is no storage.
    void StartNextLevel();
    // Dropped while an earlier load is still running.
    void StartLevel(LevelAsset* level);
    // Only from Playing, and only from Pause, respectively.
    void Pause();
    void Resume();

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<StateGameController>& t);

private:
    void SetCurrentState(State state);
    engine::Routine StartGameLoop(engine::Ref<LevelAsset> level);
    engine::Routine GameLoopCR(GameSession session);

    State currentState = State::Prepare;
    engine::Ref<Tessmark::LevelStorage> levelStorage;
    std::optional<GameSession> currentSession;
    engine::Ref<RoutineRunner> levelLoadingRunner;
    engine::RoutineHandle gameLoop;
};

} // namespace Tessmark

template <> struct engine::EnumNames<Tessmark::StateGameController::State> {
    using State = Tessmark::StateGameController::State;
    static constexpr std::pair<State, std::string_view> values[] = {{State::Prepare, "Prepare"},
                                                                    {State::Playing, "Playing"},
                                                                    {State::Pause, "Pause"},
                                                                    {State::GameEnded, "GameEnded"}};
};
