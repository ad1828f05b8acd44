/*
 * Funnels winning and losing into Finish, which stores the result, titles the game-over panel and
 * calls EndLevel. The bus listeners added in OnCreate and the delayed triggers both get there
 * through OnWinLevel or OnLoseLevel, so a delayed win and a raised one end the level alike.
 */
#include "flow/DerivedLevelController.h"

#include "engine/core/Scene.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "flow/CommonRoutine.h"
#include "flow/StateBasedTemplate.h"

using Orvelle::Events::LevelEventCode;
using Orvelle::Events::LevelEventHandler;

void DerivedLevelController::OnCreate() {
    // Registered with this controller as owner, so an unloaded level is never called again.
    LevelEventHandler::AddNewActionEvent<&DerivedLevelController::OnWinLevel>(LevelEventCode::OnWinLevel,
                                                                              this);
    LevelEventHandler::AddNewActionEvent<&DerivedLevelController::OnLoseLevel>(LevelEventCode::OnLoseLevel,
                                                                               this);
}

void DerivedLevelController::TriggerWinLevel(float delayTime) {
    StartRoutine(Tessmark::CommonRoutine::Delay(delayTime, false, [this] { OnWinLevel(); }));
}

void DerivedLevelController::TriggerLoseLevel(float delayTime) {
    StartRoutine(Tessmark::CommonRoutine::Delay(delayTime, false, [this] { OnLoseLevel(); }));
}

void DerivedLevelController::OnWinLevel() {
    Finish(true, "YOU WIN");
}

void DerivedLevelController::OnLoseLevel() {
    Finish(false, "GAME OVER");
}

void DerivedLevelController::Finish(bool victory, std::string_view title) {
    // Stored before EndLevel, so that code asking IsVictory while the level ends gets this result.
    // Without a panel the level still ends.
    isVictory = victory;
    if (auto* panel = scene().FindObjectOfType<Tessmark::Template::GameOverUI>(true))
        panel->SetTitle(title);
    EndLevel();
}
