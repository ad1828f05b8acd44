#pragma once
// The pause button of the HUD and the panel it opens. Pausing (the button, Escape, or the app
// going to the background) stops the level's game time and shows the panel; Resume (or Escape
// again) restores the time scale it had, so the game goes on where it stopped; Quit ends the run
// after the frame. The panel's clock is the unscaled one, so it works while the game stands still.
//
// It also applies the settings the renderer reads: the quality level when the level starts and
// each time it is changed.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "settings/GameSettings.h"

class PauseMenu : public engine::Component {
public:
    bool isPaused() const { return m_paused; }
    void Pause();
    void Resume();
    void Quit();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PauseMenu>& t);

private:
    void ApplyRenderQuality();
    void ShowPanel(bool shown);

    engine::Ref<GameSettings> m_Settings;
    engine::Ref<engine::Button> m_PauseButton;
    engine::Ref<engine::Button> m_ResumeButton;
    engine::Ref<engine::Button> m_QuitButton;
    engine::Ref<engine::GameObject> m_Panel;

    float m_timeScaleBefore = 1.0f;
    bool m_paused = false;
};
