#pragma once
// The level controller of this game: the level ends when level content raises OnWinLevel or
// OnLoseLevel on the level event bus, or after a delay asked for in code.

#include "flow/StateGameController.h"

class DerivedLevelController : public Tessmark::LevelController {
public:
    bool IsVictory() const override { return isVictory; }

    // Delays are in seconds of game time.
    void TriggerWinLevel(float delayTime);
    void TriggerLoseLevel(float delayTime);

    void OnCreate() override;

private:
    void OnWinLevel();
    void OnLoseLevel();
    void Finish(bool victory, std::string_view title);

    bool isVictory = false;
};
