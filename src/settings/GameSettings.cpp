/*
 * Keeps the player's choices in memory, backed by the preference store. Loading checks each stored
 * entry once and fills the fields; after that the setters update field, store and listeners in
 * that order. Step turns a button press into a setter call or a call on the mixer control, and
 * Describe and IsOn give the panel its text and switch state. Sound values are not copied here:
 * they are asked of the mixer control each time.
 */
#include "settings/GameSettings.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What a stored entry holds, for the log line about a damaged one.
std::string Shown(const engine::StoredValue& value) {
    // std::visit needs a call that fits each type a stored value can hold, so a type with no
    // fitting overload stops the build.
    struct {
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return engine::QuotedForLog(v); }
    } show;
    return std::visit(show, value);
}

// The stored value under the key when it is one `valid` accepts; a missing key is the default
// silently, a damaged one the default with one log line, and the damaged entry is removed so the
// default holds from then on.
template <class T, class Valid>
T ReadChecked(const std::string& key, T fallback, const std::string& fallbackShown, Valid valid) {
    engine::PreferenceStore& store = engine::Preferences();
    const engine::StoredValue* stored = store.Find(key);
    if (!stored)
        return fallback;
    // The type must match exactly: a switch stored as the float 1.0 is refused although its number
    // would pass.
    if (const T* value = std::get_if<T>(stored); value && valid(*value))
        return *value;
    // The message reads the entry through `stored`, so it has to be built before DeleteKey removes
    // that entry.
    engine::Log::Error("settings: " + store.File().string() + ": the value " + Shown(*stored) + " under \"" +
                       key + "\" is not one the game stores; using the default, " + fallbackShown);
    store.DeleteKey(key);
    return fallback;
}

bool IsSwitch(int32_t v) {
    return v == 0 || v == 1;
}
// Both ends are allowed; NaN and the infinities are refused.
bool IsVolume(float v) {
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

} // namespace

void GameSettings::Reflect(engine::TypeBuilder<GameSettings>& t) {
    t.Field("m_Audio", &GameSettings::m_Audio)
        .Field("m_DefaultQuality", &GameSettings::m_DefaultQuality)
        .Field("m_PlayerPrefPrefix", &GameSettings::m_PlayerPrefPrefix);
}

std::string GameSettings::DefaultQuality() const {
    const engine::RenderQualitySettings* settings = m_DefaultQuality.Get();
    return settings ? settings->Resolve().name : engine::RenderQuality::Default().name;
}

// Assigns the fields directly instead of going through the setters, so loading neither writes the
// values back nor raises onChanged.
void GameSettings::OnAfterLoad() {
    auto isCap = [](int32_t v) { return std::ranges::find(kFrameCaps, v) != kFrameCaps.end(); };
    auto isLevel = [](const std::string& v) { return engine::RenderQuality::Level(v).has_value(); };
    m_reducedMotion = ReadChecked<int32_t>(Key("REDUCED_MOTION"), 0, "off", IsSwitch) == 1;
    m_nextActionPointer = ReadChecked<int32_t>(Key("NEXT_ACTION_POINTER"), 1, "on", IsSwitch) == 1;
    m_frameCap =
        ReadChecked<int32_t>(Key("FRAME_CAP"), kDefaultFrameCap, std::to_string(kDefaultFrameCap), isCap);
    // Resolved first because it serves both as the value to fall back on and as the text in the
    // log line.
    const std::string fallbackLevel = DefaultQuality();
    m_renderQuality = ReadChecked<std::string>(Key("RENDER_QUALITY"), fallbackLevel, fallbackLevel, isLevel);
    if (Tessmark::MixerVolumeControl* control = audio()) {
        // These entries lie under the mixer control's own prefix, so Key() would name the wrong
        // ones. The calls are made for their removal of damaged entries and the returned values
        // are dropped; UpdateMixer has to follow them so that it runs after the check.
        const std::string& prefix = control->PlayerPrefPrefix();
        ReadChecked<int32_t>(prefix + "_BGM_ON", 1, "on", IsSwitch);
        ReadChecked<int32_t>(prefix + "_FX_ON", 1, "on", IsSwitch);
        ReadChecked<float>(prefix + "_BGM_VOL", 1.0f, "100%", IsVolume);
        ReadChecked<float>(prefix + "_FX_VOL", 1.0f, "100%", IsVolume);
        control->UpdateMixer();
    }
}

// The event comes last, so a listener that reads the setting back gets the new value. Setting the
// value it already has still writes and raises the event.
void GameSettings::SetReducedMotion(bool reduced) {
    m_reducedMotion = reduced;
    engine::Preferences().SetInt(Key("REDUCED_MOTION"), reduced ? 1 : 0);
    Changed();
}

void GameSettings::SetNextActionPointer(bool shown) {
    m_nextActionPointer = shown;
    engine::Preferences().SetInt(Key("NEXT_ACTION_POINTER"), shown ? 1 : 0);
    Changed();
}

void GameSettings::SetFrameCap(int framesPerSecond) {
    // Refused before the field, the store or the event is touched, which keeps m_frameCap one of
    // kFrameCaps, as Step relies on.
    if (std::ranges::find(kFrameCaps, framesPerSecond) == kFrameCaps.end())
        return;
    m_frameCap = framesPerSecond;
    engine::Preferences().SetInt(Key("FRAME_CAP"), framesPerSecond);
    Changed();
}

void GameSettings::SetRenderQuality(std::string_view level) {
    if (!engine::RenderQuality::Level(level))
        return;
    // The view may not outlive the call, so the field keeps its own copy.
    m_renderQuality = std::string(level);
    engine::Preferences().SetString(Key("RENDER_QUALITY"), level);
    Changed();
}

void GameSettings::Step(Setting setting, int direction) {
    // A direction of zero counts as up.
    const int sign = direction < 0 ? -1 : 1;
    auto stepVolume = [&](float volume) {
        // Rounding to whole steps first keeps float error from building up over many presses and
        // brings an odd volume back onto the grid: 0.83 becomes 8 steps, so up gives 0.9 and down
        // gives 0.7.
        const float tenths = std::round(volume / kVolumeStep) + static_cast<float>(sign);
        return std::clamp(tenths * kVolumeStep, 0.0f, 1.0f);
    };
    Tessmark::MixerVolumeControl* control = audio();
    switch (setting) {
    case Setting::Music:
        if (control)
            control->SetIsBGMEnabled(!control->IsBGMEnabled());
        break;
    case Setting::Sound:
        if (control)
            control->SetIsFXEnabled(!control->IsFXEnabled());
        break;
    case Setting::MusicVolume:
        if (control)
            control->SetBGMVol(stepVolume(control->BGMVol()));
        break;
    case Setting::SoundVolume:
        if (control)
            control->SetFXVol(stepVolume(control->FXVol()));
        break;
    case Setting::ReducedMotion:
        // The setter raises onChanged itself, so this case and the three below return; a break
        // would raise it a second time.
        SetReducedMotion(!m_reducedMotion);
        return;
    case Setting::NextActionPointer:
        SetNextActionPointer(!m_nextActionPointer);
        return;
    case Setting::FrameCap: {
        const auto at = std::ranges::find(kFrameCaps, m_frameCap) - kFrameCaps.begin();
        // Signed arithmetic lets the index reach -1 before it is clamped. From 30, up goes to
        // index 1, which is 60; from 60, up gives 2 and is held at 1.
        const auto next = std::clamp<std::ptrdiff_t>(at + sign, 0, std::ssize(kFrameCaps) - 1);
        SetFrameCap(kFrameCaps[static_cast<size_t>(next)]);
        return;
    }
    case Setting::RenderQuality: {
        const auto& levels = engine::RenderQuality::Levels();
        // The order of Levels() decides what up and down mean. A name not in the list would give
        // the index one past the end, and a step either way would then land on the last level.
        const auto at =
            std::ranges::find(levels, m_renderQuality, &engine::RenderQuality::name) - levels.begin();
        const auto next = std::clamp<std::ptrdiff_t>(at + sign, 0, std::ssize(levels) - 1);
        SetRenderQuality(levels[static_cast<size_t>(next)].name);
        return;
    }
    }
    // Only the four sound cases get here, as their calls go to the mixer control and not through a
    // setter of this class.
    Changed();
}

// Without a mixer control both sound switches read as off.
bool GameSettings::IsOn(Setting setting) const {
    const Tessmark::MixerVolumeControl* control = audio();
    switch (setting) {
    case Setting::Music:
        return control && control->IsBGMEnabled();
    case Setting::Sound:
        return control && control->IsFXEnabled();
    case Setting::ReducedMotion:
        return m_reducedMotion;
    case Setting::NextActionPointer:
        return m_nextActionPointer;
    default:
        return false;
    }
}

std::string GameSettings::Describe(Setting setting) const {
    auto percent = [](float volume) {
        // Rounded, not cut: a volume held a hair under 0.7 shows 70%, where a plain cast would
        // show 69%.
        return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
    };
    const Tessmark::MixerVolumeControl* control = audio();
    switch (setting) {
    case Setting::Music:
    case Setting::Sound:
    case Setting::ReducedMotion:
    case Setting::NextActionPointer:
        return IsOn(setting) ? "ON" : "OFF";
    case Setting::MusicVolume:
        return percent(control ? control->BGMVol() : 0.0f);
    case Setting::SoundVolume:
        return percent(control ? control->FXVol() : 0.0f);
    case Setting::FrameCap:
        return std::to_string(m_frameCap) + " FPS";
    case Setting::RenderQuality:
        return m_renderQuality;
    }
    // Reached only by a value outside the enum.
    return {};
}
