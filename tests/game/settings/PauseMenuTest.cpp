// The pause panel and the settings on the real level, driven by keys and taps as a player would:
// pausing freezes the game and resuming goes on where it stopped; every setting survives a
// relaunch; a damaged stored setting falls back to its default with one log line.

#include "settings/PauseMenu.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "settings/GameSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::InputEvent;
using engine::InputEventKind;

// Plays the pause menu through the same route a player's input takes: events go into the engine's
// input state, a real frame runs, and the test reads the panel, the settings and the scene.
// PressKey and Tap are both built on Frame and cost two frames each, which matters wherever a test
// counts game time.
class PauseMenuTest : public LevelFixture {
protected:
    void SetUp() override {
        // Fixed before the level comes up, because Tap works in screen pixels and the layout has
        // to belong to this size.
        engine::Canvas::SetScreenSize({1280, 720});
        LevelFixture::SetUp();
    }
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }

    // Gives null when the id is absent or names something other than a GameObject.
    // Find("pause_panel") looks up "pause_menu/pause_panel".
    engine::GameObject* Find(const std::string& id) {
        return dynamic_cast<engine::GameObject*>(scene->FindByContentId("pause_menu/" + id));
    }
    PauseMenu* Menu() { return Find("pause_menu")->GetComponent<PauseMenu>(); }
    // Looked up on every call rather than kept, so it still answers from the current assets after
    // StartGame.
    GameSettings& Settings() { return *assets->Find<GameSettings>("game_settings"); }

    // One frame with the given input, as the window would deliver it.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        // Has to come before the events, so that they belong to the frame that Frames(1) then
        // runs.
        engine::Input().BeginFrame();
        for (const InputEvent& event : events)
            engine::Input().Apply(event);
        Frames(1);
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Down and up go into separate frames, so the key is held for one whole frame and a second
    // PressKey counts as a new press.
    void PressKey(engine::Key key) {
        Frame({InputEvent::KeyEvent(InputEventKind::KeyDown, key)});
        Frame({InputEvent::KeyEvent(InputEventKind::KeyUp, key)});
    }
    // Where the element is on the screen, in pixels from the bottom-left corner.
    glm::vec2 ScreenCenter(engine::GameObject& element) {
        // The canvas keeps its laid-out elements as a list, so the element is found by comparing
        // RectTransform pointers. The rectangle is in canvas units; a center of (100, 50) at a
        // scale factor of 2 is pixel (200, 100).
        auto* canvas = Find("pause_menu")->GetComponent<engine::Canvas>();
        const auto* rect = element.GetComponent<engine::RectTransform>();
        for (const engine::Canvas::Element& e : canvas->elements())
            if (e.rect == rect)
                return e.canvasRect.center() * canvas->scaleFactor();
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and the test runs on.
        ADD_FAILURE() << element.name() << " is not laid out";
        return {};
    }
    void Tap(const std::string& id) {
        engine::GameObject* button = Find(id);
        // A failed ASSERT leaves only Tap, not the calling test; no input is sent for a missing or
        // hidden button.
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->activeInHierarchy()) << id << " is not shown";
        const glm::vec2 at = ScreenCenter(*button);
        // The pointer is moved and pressed at the same spot in one frame and released there in the
        // next.
        Frame({InputEvent::Pointer(InputEventKind::PointerMove, 0, at),
               InputEvent::Pointer(InputEventKind::PointerDown, 0, at)});
        Frame({InputEvent::Pointer(InputEventKind::PointerUp, 0, at)});
    }
    std::vector<glm::vec3> Positions() {
        std::vector<engine::Transform*> transforms;
        scene->FindObjectsOfType(transforms);
        std::vector<glm::vec3> positions;
        for (engine::Transform* t : transforms)
            positions.push_back(t->position());
        return positions;
    }

    engine::ScopedInput input;
};

TEST_F(PauseMenuTest, PausingStopsGameTimeAndResumingGoesOnWhereItStopped) {
    Idle(120); // the business is running: customers walk, the first room's reveal plays
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FALSE(Find("pause_panel")->activeSelf());

    Tap("pause_button");
    ASSERT_TRUE(Menu()->isPaused());
    EXPECT_TRUE(Find("pause_panel")->activeSelf());
    EXPECT_FALSE(Find("pause_button")->activeSelf()) << "the panel replaces the button";
    // Both snapshots are taken once the pause is confirmed, and both are compared exactly: over 90
    // frames neither the clock nor a single transform may drift.
    const double pausedAt = scene->time().time;
    const std::vector<glm::vec3> frozen = Positions();
    Idle(90);
    EXPECT_EQ(scene->time().time, pausedAt) << "game time stands still";
    EXPECT_EQ(Positions(), frozen) << "nothing moves while paused";

    Tap("pause_resume");
    EXPECT_FALSE(Menu()->isPaused());
    EXPECT_FALSE(Find("pause_panel")->activeSelf());
    EXPECT_EQ(scene->time().timeScale, 1.0f);
    // The resume tap has to leave the clock at pausedAt. Had the press resumed the game instead of
    // the release, the release frame would count too and the sum would come out at 31 steps, not
    // 30.
    Idle(30);
    // The frame of the tap still ran at the paused scale; every frame after it is one step on.
    EXPECT_NEAR(scene->time().time, pausedAt + 30 * kFrame, 1e-9) << "the game went on where it stopped";
    EXPECT_NE(Positions(), frozen);
}

TEST_F(PauseMenuTest, EscapeTheBackgroundAndQuitAsThePlayerMeetsThem) {
    Idle(10);
    PressKey(engine::Key::Escape);
    EXPECT_TRUE(Menu()->isPaused());
    PressKey(engine::Key::Escape);
    EXPECT_FALSE(Menu()->isPaused()) << "Escape again resumes";

    // Goes through the runner, not the menu, so this covers the pause that comes from outside.
    // Resume must not undo it, which is why the scale is still 0 below.
    runner->Pause();
    Idle(2);
    EXPECT_TRUE(Menu()->isPaused()) << "losing the window pauses";
    runner->Resume();
    Idle(2);
    EXPECT_TRUE(Menu()->isPaused()) << "coming back waits for the player";
    EXPECT_EQ(scene->time().timeScale, 0.0f);

    Tap("pause_quit");
    // Steps the host directly because its return value is the point here: false means the run is
    // over.
    EXPECT_FALSE(runner->host().Step(kFrame)) << "quit ends the run";
}

TEST_F(PauseMenuTest, EverySettingChangedOnThePanelSurvivesARelaunch) {
    // One row of the panel: tap the button this many times, then the setting must describe itself
    // as shown.
    struct Case {
        const char* button;
        int taps;
        Setting setting;
        const char* shown;
    };
    // Volumes before switches: a switched-off channel takes no volume.
    const Case cases[] = {
        {"row_music_volume_down", 3, Setting::MusicVolume, "70%"},
        {"row_sound_volume_down", 5, Setting::SoundVolume, "50%"},
        {"row_music_switch", 1, Setting::Music, "OFF"},
        {"row_sound_switch", 1, Setting::Sound, "OFF"},
        {"row_reduced_motion_switch", 1, Setting::ReducedMotion, "ON"},
        {"row_pointer_switch", 1, Setting::NextActionPointer, "OFF"},
        {"row_frame_cap_down", 1, Setting::FrameCap, "30 FPS"},
        {"row_quality_up", 1, Setting::RenderQuality, "High"},
    };
    Idle(5);
    PressKey(engine::Key::Escape);
    // Each tap on a volume row takes off ten points, so three taps bring music from 100% to 70%
    // and five bring sound to 50%.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (int i = 0; i < c.taps; ++i)
            Tap(c.button);
        EXPECT_EQ(Settings().Describe(c.setting), c.shown);
    }
    // Music was switched off after its volume was set, so the row reads 0% while the 70% is kept
    // underneath; the end of the test brings it back.
    EXPECT_EQ(Find("row_music_volume_value")->GetComponent<engine::Text>()->text(), "0%")
        << "the panel shows what the settings hold";
    auto* mixer = assets->Find<engine::AudioMixer>("audio_mixer");
    float music = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("BGM_Volume", music));
    EXPECT_EQ(music, engine::AudioMixer::kSilenceDb) << "applied at once";

    StartGame();
    Idle(5);
    auto isVolume = [](Setting s) { return s == Setting::MusicVolume || s == Setting::SoundVolume; };
    // Volumes are left out of this pass because both channels are still off, and an off channel
    // does not describe itself by its kept volume.
    for (const Case& c : cases) {
        if (!isVolume(c.setting)) {
            EXPECT_EQ(Settings().Describe(c.setting), c.shown) << c.button;
        }
    }
    EXPECT_EQ(Settings().frameCap(), 30);
    // Both channels have to be switched on again before their kept volumes can be read.
    PressKey(engine::Key::Escape);
    Tap("row_music_switch");
    Tap("row_sound_switch");
    for (const Case& c : cases) {
        if (isVolume(c.setting)) {
            EXPECT_EQ(Settings().Describe(c.setting), c.shown) << c.button << ": kept while switched off";
        }
    }
    ASSERT_TRUE(assets->Find<engine::AudioMixer>("audio_mixer")->GetFloat("BGM_Volume", music));
    // A volume of 0.7 is 20 * log10(0.7), about -3.1 dB.
    EXPECT_NEAR(music, 20.0f * std::log10(0.7f), 1e-3f);
}

TEST_F(PauseMenuTest, ADamagedStoredSettingFallsBackToItsDefaultWithOneLogLine) {
    struct Case {
        const char* key;
        engine::StoredValue stored;
        Setting setting;
        const char* shown;
    };
    // Covers values of the right type but out of range as well as values of the wrong type. The
    // NaN needs its own row: it compares false with everything, so a plain "too low or too high"
    // test would let it through.
    const Case cases[] = {
        {"Settings_FRAME_CAP", int32_t{45}, Setting::FrameCap, "60 FPS"},
        {"Settings_FRAME_CAP", std::string("sixty"), Setting::FrameCap, "60 FPS"},
        {"Settings_RENDER_QUALITY", std::string("Potato"), Setting::RenderQuality, "Medium"},
        {"Settings_RENDER_QUALITY", int32_t{2}, Setting::RenderQuality, "Medium"},
        {"Settings_REDUCED_MOTION", int32_t{7}, Setting::ReducedMotion, "OFF"},
        {"Settings_NEXT_ACTION_POINTER", 1.0f, Setting::NextActionPointer, "ON"},
        {"AudioPreference__BGM_ON", int32_t{2}, Setting::Music, "ON"},
        {"AudioPreference__BGM_VOL", std::numeric_limits<float>::quiet_NaN(), Setting::MusicVolume, "100%"},
        {"AudioPreference__FX_VOL", 3.0f, Setting::SoundVolume, "100%"},
        {"AudioPreference__FX_VOL", -0.5f, Setting::SoundVolume, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // The branches are chosen at compile time, so each setter is only compiled for the
                // type it takes and the value is stored under its real type.
                if constexpr (std::is_same_v<T, int32_t>)
                    engine::Preferences().SetInt(c.key, value);
                else if constexpr (std::is_same_v<T, float>)
                    engine::Preferences().SetFloat(c.key, value);
                else if constexpr (std::is_same_v<T, std::string>)
                    engine::Preferences().SetString(c.key, value);
            },
            c.stored);
        // The damaged value has to be in storage before the launch that is meant to read it.
        ASSERT_TRUE(engine::FlushStorage());
        {
            // The inner block ends this capture before the second launch starts its own, so each
            // launch is judged by its own lines.
            engine::LogCapture log;
            StartGame();
            size_t lines = 0;
            for (const engine::LogCapture::Line& line : log.Lines())
                lines += line.text.find(c.key) != std::string::npos;
            EXPECT_EQ(lines, 1u);
            EXPECT_EQ(Settings().Describe(c.setting), c.shown);
        }
        engine::LogCapture log;
        // Nothing is written between the two launches, so a silent second one shows that the first
        // replaced the stored value instead of only ignoring it.
        StartGame();
        EXPECT_FALSE(log.Contains(c.key)) << "the default took the damaged value's place";
        EXPECT_EQ(Settings().Describe(c.setting), c.shown);
    }
}

} // namespace
