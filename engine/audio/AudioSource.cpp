/*
 * Turns a component's settings into play requests and keeps the voice handles that come back: one
 * for the main sound and a small ring for one-shots. Each call finds the scene's audio system
 * afresh, so the component holds no pointer to it, and handles of ended sounds simply read as not
 * playing. Enabling may start the main sound; disabling stops it and the one-shots.
 */
#include "engine/audio/AudioSource.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The audio system of the source's scene (see AudioSystem::Of).
AudioSystem& SystemOf(const AudioSource& source) {
    return AudioSystem::Of(source.scene());
}
} // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("m_Clip", &AudioSource::m_Clip)
        .Field("m_Mixer", &AudioSource::m_Mixer)
        .Field("m_OutputGroup", &AudioSource::m_OutputGroup)
        .Field("m_Volume", &AudioSource::m_Volume)
        .Field("m_Pitch", &AudioSource::m_Pitch)
        .Field("m_Loop", &AudioSource::m_Loop)
        .Field("m_PlayOnAwake", &AudioSource::m_PlayOnAwake)
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Stop>("Stop");
}

void AudioSource::SetOutput(AudioMixer* mixer, std::string group) {
    m_Mixer = mixer;
    m_OutputGroup = std::move(group);
    // The cached index belongs to the old group name, while the mixer and its version may be
    // unchanged; this value makes the next Request look the name up again.
    m_groupVersion = UINT32_MAX;
}

PlayRequest AudioSource::Request(AudioClip* clip, float volume, bool loop) const {
    const AudioMixer* mixer = m_Mixer.Get();
    // The group index is looked up again only when the mixer changed.
    if (mixer != m_groupMixer || (mixer && mixer->version() != m_groupVersion)) {
        m_groupMixer = mixer;
        m_groupVersion = mixer ? mixer->version() : 0;
        m_group = mixer ? mixer->FindGroup(m_OutputGroup) : -1;
        if (mixer && m_group < 0 && !m_OutputGroup.empty())
            Log::Error("audio source on \"" + gameObject().name() + "\": mixer \"" + mixer->contentId() +
                       "\" has no group \"" + m_OutputGroup + "\"; it plays unrouted");
    }
    return {clip, volume, m_Pitch, loop, mixer, m_group};
}

void AudioSource::SetVolume(float volume) {
    m_Volume = volume;
    SystemOf(*this).SetVolume(m_main, volume);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !m_Clip)
        return;
    // The old voice is stopped before its handle is overwritten; otherwise a looping sound would
    // play on with no handle left here to stop it.
    SystemOf(*this).Stop(m_main);
    m_main = SystemOf(*this).Play(Request(m_Clip.Get(), m_Volume, m_Loop));
}

void AudioSource::Stop() {
    SystemOf(*this).Stop(m_main);
    m_main = {};
    for (VoiceHandle& shot : m_oneShots) {
        SystemOf(*this).Stop(shot);
        shot = {};
    }
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!isActiveAndEnabled() || !clip)
        return;
    VoiceHandle& slot = m_oneShots[m_nextOneShot];
    // Slots are used in turn, 0, 1, 2, 3, then 0 again, so a fifth shot cuts off the first if that
    // still sounds.
    m_nextOneShot = (m_nextOneShot + 1) % kOneShots;
    SystemOf(*this).Stop(slot);
    slot = SystemOf(*this).Play(Request(clip, m_Volume * volumeScale, false));
}

bool AudioSource::isPlaying() const {
    if (SystemOf(*this).IsPlaying(m_main))
        return true;
    for (const VoiceHandle& shot : m_oneShots)
        if (SystemOf(*this).IsPlaying(shot))
            return true;
    return false;
}

float AudioSource::time() const {
    return SystemOf(*this).Time(m_main);
}

void AudioSource::OnEnable() {
    if (m_PlayOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace engine
