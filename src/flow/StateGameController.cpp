#include "flow/StateGameController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "flow/RoutineRunner.h"

namespace Tessmark {

namespace {
// Lives in the game loop's frame, so a loop stopped mid-level never leaves a handler behind that
// points into its destroyed frame.
struct EndWatch {
    explicit EndWatch(LevelController& watched) : level(&watched) { watched.LevelEnded.Subscribe(Handler()); }
    ~EndWatch() {
        if (level)
            level->LevelEnded.Unsubscribe(Handler());
    }
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    LevelController::LevelEvent::Handler Handler() {
        return LevelController::LevelEvent::Handler::Lambda(
            this, [flag = &ended](LevelController&) { *flag = true; });
    }

    engine::Ref<LevelController> level;
    bool ended = false;
};
} // namespace

void StateGameController::OnCreate() {
    RoutineRunner& runner = RoutineRunner::CreateRoutineRunner(false);
    runner.transform().SetParent(&transform());
    levelLoadingRunner = &runner;
}

void StateGameController::SetCurrentState(State state) {
    if (state == currentState)
        return;
    currentState = state;
    StateChanged.Invoke();
}

void StateGameController::StartNextLevel() {
    if (!levelStorage) {
        engine::Log::Warning("LevelStorage is null");
        return;
    }
    LevelAsset* level = levelStorage->GetLevel(playerAchievedLevel.Value() + 1,
                                               Tessmark::LevelStorage::EndOfLevelBehaviour::LoopBack);
    if (!level) {
        engine::Log::Error("StateGameController: the level storage holds no level to start");
        return;
    }
    StartLevel(level);
}

void StateGameController::StartLevel(LevelAsset* level) {
    if (!level || !levelLoadingRunner)
        return;
    levelLoadingRunner->StartManagedRoutine(StartGameLoop(level), RoutineRunner::InteruptBehaviour::Ignore);
}

void StateGameController::Pause() {
    if (currentState != State::Playing)
        return;
    if (LevelController* level = currentSession ? currentSession->LevelController() : nullptr)
        level->PauseLevel();
    SetCurrentState(State::Pause);
}

void StateGameController::Resume() {
    if (currentState != State::Pause)
        return;
    if (LevelController* level = currentSession ? currentSession->LevelController() : nullptr)
        level->ResumeLevel();
    SetCurrentState(State::Playing);
}

// Every wait is checked from the next frame on, as waits are everywhere in the game, so a request
// made in the same frame as another always finds the runner busy.
engine::Routine StateGameController::StartGameLoop(engine::Ref<LevelAsset> level) {
    if (currentSession && currentSession->LevelAsset()) {
        auto unload = currentSession->LevelAsset()->UnLoadLevelAsync(currentSession->LevelController());
        do
            co_await engine::NextFrame{};
        while (!unload->Finished());
    }
    if (!level)
        co_return;
    auto load = level->LoadLevelAsync();
    do
        co_await engine::NextFrame{};
    while (!load->Finished());
    LevelController* controller = load->GetLevelController();
    if (!controller || !level)
        co_return; // the asset reported why
    // The game loop belongs to the controller, so the runner is free for the next request.
    StopRoutine(gameLoop);
    gameLoop = StartRoutine(GameLoopCR(GameSession(*level, *controller)));
}

engine::Routine StateGameController::GameLoopCR(GameSession session) {
    currentSession = session;
    SetCurrentState(State::Playing);

    {
        EndWatch watch(*session.LevelController());
        // A level destroyed from outside can never announce its end; it counts as ended.
        while (!watch.ended && watch.level)
            co_await engine::NextFrame{};
    }
    engine::Ref<LevelController> level = session.LevelController();

    SetCurrentState(State::GameEnded);
    if (level && level->IsVictory() && levelStorage)
        playerAchievedLevel.SetValue(levelStorage->GetLevelIndex(session.LevelAsset()));
}

void StateGameController::Reflect(engine::TypeBuilder<StateGameController>& t) {
    t.Field("levelStorage", &StateGameController::levelStorage)
        .template Method<&StateGameController::StartNextLevel>("StartNextLevel")
        .template Method<&StateGameController::Pause>("Pause")
        .template Method<&StateGameController::Resume>("Resume");
}

} // namespace Tessmark
