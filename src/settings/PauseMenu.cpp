/*
 * Stops and restarts the scene by setting its time scale to zero and back. The buttons, the Escape
 * key and the app's own pause signal all end in Pause or Resume, which do nothing when the menu is
 * already in the state asked for.
 */
#include "settings/PauseMenu.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"
#include "engine/input/InputState.h"

void PauseMenu::Reflect(engine::TypeBuilder<PauseMenu>& t) {
    t.Field("m_PauseButton", &PauseMenu::m_PauseButton)
        .Field("m_ResumeButton", &PauseMenu::m_ResumeButton)
        .Field("m_QuitButton", &PauseMenu::m_QuitButton)
        .Field("m_Panel", &PauseMenu::m_Panel);
}

void PauseMenu::OnCreate() {
    using Handler = engine::Delegate<void()>;
    if (engine::Button* button = m_PauseButton.Get())
        button->onClick.AddListener(Handler::Of<&PauseMenu::Pause>(this));
    if (engine::Button* button = m_ResumeButton.Get())
        button->onClick.AddListener(Handler::Of<&PauseMenu::Resume>(this));
    if (engine::Button* button = m_QuitButton.Get())
        button->onClick.AddListener(Handler::Of<&PauseMenu::Quit>(this));
    // Puts panel and pause button in their running state, however they were left in the scene.
    ShowPanel(false);
}

void PauseMenu::OnDestroy() {
    // Destroyed while paused, the menu must give the time scale back, as no Resume can follow.
    if (m_paused)
        scene().time().timeScale = m_timeScaleBefore;
}

void PauseMenu::OnUpdate() {
    if (!engine::Input().GetKeyDown(engine::Key::Escape))
        return;
    if (m_paused)
        Resume();
    else
        Pause();
}

void PauseMenu::OnApplicationPause(bool paused) {
    // Coming back to the app does not resume; the panel waits for the player.
    if (paused)
        Pause();
}

void PauseMenu::Pause() {
    // A second pause would record the scale 0 as the one to restore, and Resume would leave the
    // game standing.
    if (m_paused)
        return;
    m_paused = true;
    engine::Time& time = scene().time();
    m_timeScaleBefore = time.timeScale;
    time.timeScale = 0.0f;
    ShowPanel(true);
}

void PauseMenu::Resume() {
    if (!m_paused)
        return;
    m_paused = false;
    scene().time().timeScale = m_timeScaleBefore;
    ShowPanel(false);
}

void PauseMenu::Quit() {
    if (engine::Host* host = scene().host())
        host->RequestQuit();
}

void PauseMenu::ShowPanel(bool shown) {
    if (engine::GameObject* panel = m_Panel.Get())
        panel->SetActive(shown);
    if (engine::Button* button = m_PauseButton.Get())
        button->gameObject().SetActive(!shown);
}
