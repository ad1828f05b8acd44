/*
 * Each setter writes a stored preference, then UpdateMixer reads the effective volumes back
 * through the getters and sends them to the mixer as decibels. Sounds go from a
 * ReferentialSoundClip asset to an AudioSource, through either ReferentialAudioSource or the free
 * PlaySoundClip functions. Volumes pass through Finite both when written and when read, so a bad
 * value already in the store is caught too.
 */
#include "util/AudioVolume.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessmark {

namespace {
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

// The key names come from functions that read playerPrefPrefix when called, since that field is
// reflected and may be set after construction.
MixerVolumeControl::MixerVolumeControl()
    : m_BgmOn([this] { return playerPrefPrefix + "_BGM_ON"; }, true),
      m_FxOn([this] { return playerPrefPrefix + "_FX_ON"; }, true),
      m_BgmVol([this] { return playerPrefPrefix + "_BGM_VOL"; }, 1.0f),
      m_FxVol([this] { return playerPrefPrefix + "_FX_VOL"; }, 1.0f) {}

void MixerVolumeControl::Reflect(engine::TypeBuilder<MixerVolumeControl>& t) {
    t.Field("mixer", &MixerVolumeControl::mixer)
        .Field("playerPrefPrefix", &MixerVolumeControl::playerPrefPrefix);
}

void MixerVolumeControl::SetIsBGMEnabled(bool enabled) {
    m_BgmOn.SetValue(enabled);
    UpdateMixer();
}

void MixerVolumeControl::SetIsFXEnabled(bool enabled) {
    m_FxOn.SetValue(enabled);
    UpdateMixer();
}

float MixerVolumeControl::BGMVol() const {
    return IsBGMEnabled() ? Finite(m_BgmVol.Value()) : 0.0f;
}

float MixerVolumeControl::FXVol() const {
    return IsFXEnabled() ? Finite(m_FxVol.Value()) : 0.0f;
}

void MixerVolumeControl::SetBGMVol(float volume) {
    // While music is off BGMVol reads 0, so a caller handing that 0 back must not overwrite the
    // volume kept for switching on again.
    if (IsBGMEnabled())
        m_BgmVol.SetValue(Finite(volume));
    UpdateMixer();
}

void MixerVolumeControl::SetFXVol(float volume) {
    if (IsFXEnabled())
        m_FxVol.SetValue(Finite(volume));
    UpdateMixer();
}

float MixerVolumeControl::LinearToLogVolume(float linearScale) {
    // Finite has to run first because clamp lets NaN through. A volume of 0.5 gives about -6 dB.
    return 20.0f * std::log10(std::clamp(Finite(linearScale), 0.0001f, 1.0f));
}

void MixerVolumeControl::UpdateMixer() {
    engine::AudioMixer* m = mixer.Get();
    if (!m)
        return;
    const float music = LinearToLogVolume(BGMVol());
    const float effects = LinearToLogVolume(FXVol());
    for (auto [parameter, decibels] : {std::pair{BGM_Volume_Key, music}, std::pair{FX_Volume_Key, effects},
                                       std::pair{IMP_Volume_Key, effects}})
        if (!m->SetFloat(parameter, decibels))
            engine::Log::Warning("mixer volume control \"" + contentId() + "\": mixer \"" + m->contentId() +
                                 "\" exposes no parameter \"" + parameter + "\"");
}

void ReferentialAudioSource::OnCreate() {
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    engine::AudioSource* source = audioSource.Get();
    if (!source) {
        engine::Log::Error("ReferentialAudioSource on \"" + gameObject().name() +
                           "\": the object has no AudioSource; it plays nothing");
        return;
    }
    // The clip goes in before Play below; without a clip asset the source keeps its own.
    if (ReferentialSoundClip* c = clip.Get())
        source->SetClip(c->Clip());
    if (source->playOnAwake())
        source->Play();
}

void ReferentialAudioSource::SetClip(ReferentialSoundClip* value) {
    // Kept even when no source is known yet, so that OnCreate can apply it later.
    clip = value;
    engine::AudioSource* source = audioSource.Get();
    if (!source)
        return;
    source->SetClip(value ? value->Clip() : nullptr);
    if (source->isPlaying())
        source->Play();
}

void PlaySoundClip(engine::AudioSource* source, const ReferentialSoundClip* soundClip) {
    if (!source || !soundClip)
        return;
    source->SetClip(soundClip->Clip());
    source->Play();
}

float RepeatPitch::Next(double now) {
    // Semitones of a major pentatonic scale over one octave.
    static constexpr int kSemitones[] = {0, 2, 4, 7, 9, 12};
    // The window runs from the previous play, not the first: plays at 0, 0.5 and 1.0 s take steps
    // 0, 1 and 2, the last at 2^(4/12), about 1.26. A clock that went backwards restarts the
    // scale.
    const bool repeat = m_step >= 0 && now - m_last <= kRepeatWindow && now >= m_last;
    m_step = repeat ? (m_step + 1) % static_cast<int>(std::size(kSemitones)) : 0;
    m_last = now;
    return std::exp2(static_cast<float>(kSemitones[m_step]) / 12.0f);
}

void PlaySoundClip(engine::AudioSource* source, const ReferentialSoundClip* soundClip, RepeatPitch& pitch,
                   double now) {
    // Checked before Next, so a play that makes no sound does not advance the scale.
    if (!source || !soundClip)
        return;
    source->SetPitch(pitch.Next(now));
    PlaySoundClip(source, soundClip);
}

void ReferentialSoundClip::Reflect(engine::TypeBuilder<ReferentialSoundClip>& t) {
    t.Field("clip", &ReferentialSoundClip::clip);
}

void ReferentialAudioSource::Reflect(engine::TypeBuilder<ReferentialAudioSource>& t) {
    t.Field("clip", &ReferentialAudioSource::clip);
}

} // namespace Tessmark
