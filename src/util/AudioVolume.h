#pragma once
// The player's music and sound-effect settings and the sounds components refer to by asset.
//
// MixerVolumeControl keeps two switches and two linear volumes in the preference store under
// playerPrefPrefix + "_BGM_ON" / "_FX_ON" / "_BGM_VOL" / "_FX_VOL" and applies them to the mixer's
// "BGM_Volume" (music) and "FX_Volume" and "IMP_Volume" (effects) in decibels. A switched-off
// channel reads volume 0 and sits at -80 dB while its stored volume stays. A volume that is not a
// finite number is stored and applied as 0 (silence).

#include "data/PlayerPrefPersistent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Reflect.h"

#include <string>

namespace Tessmark {

class MixerVolumeControl : public engine::Asset {
public:
    static constexpr const char* BGM_Volume_Key = "BGM_Volume";
    static constexpr const char* FX_Volume_Key = "FX_Volume";
    static constexpr const char* IMP_Volume_Key = "IMP_Volume";

    MixerVolumeControl();

    engine::AudioMixer* Mixer() const { return mixer.Get(); }
    void SetMixer(engine::AudioMixer* m) { mixer = m; }
    const std::string& PlayerPrefPrefix() const { return playerPrefPrefix; }

    bool IsBGMEnabled() const { return m_BgmOn.Value(); }
    void SetIsBGMEnabled(bool enabled);
    bool IsFXEnabled() const { return m_FxOn.Value(); }
    void SetIsFXEnabled(bool enabled);
    float BGMVol() const;
    void SetBGMVol(float volume);
    float FXVol() const;
    void SetFXVol(float volume);

    void UpdateMixer();
    // 20 log10 of the volume confined to [0.0001, 1]: 1 is 0 dB, 0 (or less) is -80 dB.
    static float LinearToLogVolume(float linearScale);

    void OnAfterLoad() override { UpdateMixer(); }

    static void Reflect(engine::TypeBuilder<MixerVolumeControl>& t);

private:
    engine::Ref<engine::AudioMixer> mixer;
    std::string playerPrefPrefix = "AudioPreference_";
    PlayerPrefPersistent::Boolean m_BgmOn;
    PlayerPrefPersistent::Boolean m_FxOn;
    PlayerPrefPersistent::Float m_BgmVol;
    PlayerPrefPersistent::Float m_FxVol;
};

// One audio clip held by a shared asset, so that components name sounds through assets.
class ReferentialSoundClip : public engine::Asset {
public:
    engine::AudioClip* Clip() const { return clip.Get(); }
    void SetClip(engine::AudioClip* c) { clip = c; }

    static void Reflect(engine::TypeBuilder<ReferentialSoundClip>& t);

private:
    engine::Ref<engine::AudioClip> clip;
};

// Sets the asset's clip on the source and starts it, cutting off what the source played; does
// nothing when either is missing.
void PlaySoundClip(engine::AudioSource* source, const ReferentialSoundClip* soundClip);

// The pitch of a sound played again and again: each repeat that follows the last within
// kRepeatWindow seconds climbs one step of a pentatonic scale (and starts the scale again past its
// top), and a pause brings it back to the plain pitch, so a long collection rises instead of
// droning. Deterministic: it draws on no random stream.
class RepeatPitch {
public:
    static constexpr double kRepeatWindow = 0.6;

    // The pitch for a play at game time `now`.
    float Next(double now);

private:
    double m_last = 0.0;
    int m_step = -1;
};

// PlaySoundClip at the next pitch of `pitch`.
void PlaySoundClip(engine::AudioSource* source, const ReferentialSoundClip* soundClip, RepeatPitch& pitch,
                   double now);

// Plays a ReferentialSoundClip on the audio source of its own object.
class ReferentialAudioSource : public engine::Component {
public:
    engine::AudioSource* Source() const { return audioSource.Get(); }
    ReferentialSoundClip* Clip() const { return clip.Get(); }
    // Gives the asset's clip to the source and restarts it if it was playing.
    void SetClip(ReferentialSoundClip* value);

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<ReferentialAudioSource>& t);

private:
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<ReferentialSoundClip> clip;
};

} // namespace Tessmark
