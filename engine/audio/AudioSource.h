#pragma once
// A component that plays clips through the audio service (Audio()): one main sound (Play, Stop,
// loop, volume, pitch) and any number of overlapping one-shots, routed to a group of a mixer.
// With play-on-start set, the main sound starts each time the component is enabled; disabling
// stops everything it plays. Content fields: m_Clip, m_Mixer, m_OutputGroup (a group name of
// m_Mixer), m_Volume, m_Pitch, m_Loop, m_PlayOnAwake.

#include "engine/audio/AudioSystem.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

#include <array>
#include <string>

namespace engine {

class AudioSource : public Component {
public:
    AudioClip* clip() const { return m_Clip.Get(); }
    // Does not start or stop anything: the next Play uses the new clip.
    void SetClip(AudioClip* clip) { m_Clip = clip; }
    float volume() const { return m_Volume; }
    void SetVolume(float volume);
    float pitch() const { return m_Pitch; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    bool loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    AudioMixer* mixer() const { return m_Mixer.Get(); }
    const std::string& outputGroup() const { return m_OutputGroup; }
    void SetOutput(AudioMixer* mixer, std::string group);

    // Restarts the main sound from the beginning. Ignored while the component is not active and
    // enabled, or without a clip.
    void Play();
    void Stop(); // the main sound and every one-shot
    // Plays a clip once over whatever plays; the oldest one-shot gives way when too many overlap.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // True while the main sound or any one-shot plays.
    bool isPlaying() const;
    // Seconds into the main sound.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    static constexpr size_t kOneShots = 4;
    PlayRequest Request(AudioClip* clip, float volume, bool loop) const;

    Ref<AudioClip> m_Clip;
    Ref<AudioMixer> m_Mixer;
    std::string m_OutputGroup;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_PlayOnAwake = true;
    VoiceHandle m_main;
    std::array<VoiceHandle, kOneShots> m_oneShots{};
    size_t m_nextOneShot = 0;
    mutable int m_group = -1;
    mutable const AudioMixer* m_groupMixer = nullptr;
    mutable uint32_t m_groupVersion = UINT32_MAX;
};

} // namespace engine
