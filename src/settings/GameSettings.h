#pragma once
// The player's settings, as the pause panel shows and changes them. The sound switches and
// volumes are those of the mixer volume control (`audio`, its own preference keys); the others
// live in the preference store under playerPrefPrefix + "REDUCED_MOTION", "NEXT_ACTION_POINTER",
// "FRAME_CAP" and "RENDER_QUALITY". They are read once when the asset loads and written through on
// every change, which raises onChanged; readers each frame (the frame cap) pay no store lookup.
//
// A stored value that is not one the game writes (another type, a frame cap other than 30 or 60,
// an unknown quality level, a switch other than 0 or 1, a volume outside 0..1) falls back to its
// default with one log line naming the key, and the damaged entry is removed.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/events/Event.h"
#include "engine/render/RenderQuality.h"
#include "util/AudioVolume.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class Setting : uint8_t {
    Music,
    Sound,
    MusicVolume,
    SoundVolume,
    ReducedMotion,
    NextActionPointer,
    FrameCap,
    RenderQuality
};

template <> struct engine::EnumNames<Setting> {
    static constexpr std::pair<Setting, std::string_view> values[] = {
        {Setting::Music, "Music"},
        {Setting::Sound, "Sound"},
        {Setting::MusicVolume, "MusicVolume"},
        {Setting::SoundVolume, "SoundVolume"},
        {Setting::ReducedMotion, "ReducedMotion"},
        {Setting::NextActionPointer, "NextActionPointer"},
        {Setting::FrameCap, "FrameCap"},
        {Setting::RenderQuality, "RenderQuality"}};
};

class GameSettings : public engine::Asset {
public:
    static constexpr std::array<int, 2> kFrameCaps = {30, 60};
    static constexpr int kDefaultFrameCap = 60;
    static constexpr float kVolumeStep = 0.1f;

    bool reducedMotion() const { return m_reducedMotion; }
    void SetReducedMotion(bool reduced);
    bool nextActionPointer() const { return m_nextActionPointer; }
    void SetNextActionPointer(bool shown);
    int frameCap() const { return m_frameCap; }
    // A cap the game does not offer is refused (nothing changes).
    void SetFrameCap(int framesPerSecond);
    // The name of one of engine::RenderQuality::Levels().
    const std::string& renderQuality() const { return m_renderQuality; }
    // An unknown level is refused (nothing changes).
    void SetRenderQuality(std::string_view level);
    Tessmark::MixerVolumeControl* audio() const { return m_Audio.Get(); }

    // One press of a panel button: a switch flips whatever the direction; a volume moves a tenth
    // up or down within 0..1; a choice moves to the next or previous option and stops at the ends.
    void Step(Setting setting, int direction);
    // The value as the panel shows it: "ON" / "OFF", "80%", "60 FPS", "Medium".
    std::string Describe(Setting setting) const;
    // Whether a switch is on; false for the settings that are not switches.
    bool IsOn(Setting setting) const;

    // Raised after any setting changed, sound ones included.
    engine::Event<void()> onChanged;

    void OnAfterLoad() override;
    static void Reflect(engine::TypeBuilder<GameSettings>& t);

private:
    std::string Key(std::string_view name) const { return m_PlayerPrefPrefix + std::string(name); }
    std::string DefaultQuality() const;
    void Changed() { onChanged.Invoke(); }

    engine::Ref<Tessmark::MixerVolumeControl> m_Audio;
    // The quality level of a fresh install; the renderer's default level when unset.
    engine::Ref<engine::RenderQualitySettings> m_DefaultQuality;
    std::string m_PlayerPrefPrefix = "Settings_";

    bool m_reducedMotion = false;
    bool m_nextActionPointer = true;
    int m_frameCap = kDefaultFrameCap;
    std::string m_renderQuality = engine::RenderQuality::Default().name;
};
