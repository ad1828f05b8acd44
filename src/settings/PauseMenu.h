#pragma once
// The pause button of the HUD and the panel it opens. Pausing (the button, Escape, or the app
// going to the background) stops the level's game time and shows the panel; Resume (or Escape
// again) restores the time scale it had, so the game goes on where it stopped; Quit ends the run
// after the frame. The panel works while the game stands still: it needs no game time.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

class PauseMenu : public engine::Component {
public:
    bool isPaused() const { return m_paused; }
    void Pause();
    void Resume();
    void Quit();

    void OnCreate() override;
    void OnUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PauseMenu>& t);

private:
    void ShowPanel(bool shown);

    engine::Ref<engine::Button> m_PauseButton;
    engine::Ref<engine::Button> m_ResumeButton;
    engine::Ref<engine::Button> m_QuitButton;
    engine::Ref<engine::GameObject> m_Panel;

    float m_timeScaleBefore = 1.0f;
    bool m_paused = false;
};
