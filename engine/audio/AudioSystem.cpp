/*
 * Runs a fixed table of voices by its own clock and tells the backend when a voice starts, stops
 * or changes gain. Play fills a slot and returns a handle carrying the slot's generation; later
 * calls by handle go through Find, which turns away stale ones. Advance has to run regularly, as
 * RunStage does before rendering, because it moves positions, ends finished sounds and picks up
 * mixer changes. A global pointer names the system used when a scene has none registered.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
class NullAudioBackend final : public AudioBackend {
public:
    void Start(int, const AudioClip&, float, bool, float) override {}
    void Stop(int) override {}
    void SetGain(int, float) override {}
    const char* name() const override { return "null"; }
};

AudioSystem* g_audio = nullptr;

// NaN compares false with both bounds and would pass through the clamp, so non-finite pitches are
// replaced first, by normal speed.
float ConfinePitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 4.0f) : 1.0f;
}
float ConfineVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
} // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : m_backend(std::move(backend)) {}

AudioSystem::~AudioSystem() {
    // Runs while m_backend still exists, as members are destroyed after this body.
    StopAll();
}

AudioSystem* VoiceHandle::system() const {
    return HandleOwner::Find<AudioSystem>(owner);
}

bool VoiceHandle::IsPlaying() const {
    const AudioSystem* audio = system();
    return audio && audio->IsPlaying(*this);
}

void VoiceHandle::Stop() const {
    if (AudioSystem* audio = system())
        audio->Stop(*this);
}

// A slot outlives the sounds in it, so the generation must match too: once a voice started as
// generation 7 is reused as 8, the old handle finds nothing.
const AudioSystem::Voice* AudioSystem::Find(VoiceHandle voice) const {
    if (!m_handles.Owns(voice) || voice.index >= kMaxVoices)
        return nullptr;
    const Voice& v = m_voices[voice.index];
    return v.playing && v.generation == voice.generation ? &v : nullptr;
}

float AudioSystem::GainOf(const Voice& voice) const {
    const AudioMixer* mixer = voice.mixer.Get();
    return voice.volume * (mixer ? mixer->GroupGain(voice.group) : 1.0f);
}

VoiceHandle AudioSystem::Play(const PlayRequest& request) {
    if (!request.clip || request.clip->empty())
        return {};
    // kMaxVoices marks that there is no candidate yet. The first free slot wins at once; otherwise
    // the least clip time left does: 2.5 s into a 3 s clip (0.5 left) goes before a fresh 1 s
    // clip. If all voices loop, the strict comparison keeps slot 0.
    size_t chosen = kMaxVoices;
    double leastLeft = 0.0;
    for (size_t i = 0; i < kMaxVoices; ++i) {
        const Voice& v = m_voices[i];
        if (!v.playing) {
            chosen = i;
            break;
        }
        // Looping voices never end on their own: take them last.
        const double left = v.loop ? 1e30 : v.clip->length() - v.position;
        if (chosen == kMaxVoices || left < leastLeft) {
            chosen = i;
            leastLeft = left;
        }
    }
    if (m_voices[chosen].playing)
        End(chosen);
    Voice& v = m_voices[chosen];
    v.clip = request.clip;
    v.mixer = request.mixer;
    v.group = request.group;
    v.volume = ConfineVolume(request.volume);
    v.pitch = ConfinePitch(request.pitch);
    v.position = 0.0;
    v.loop = request.loop;
    v.playing = true;
    v.mixerVersion = request.mixer ? request.mixer->version() : 0;
    v.gain = GainOf(v);
    // Outdates handles to the slot's earlier sound, so it must come before the new handle is made
    // below.
    ++v.generation;
    m_backend->Start(static_cast<int>(chosen), *request.clip, v.pitch, v.loop, v.gain);
    return VoiceHandle{m_handles.Make(static_cast<uint32_t>(chosen), v.generation)};
}

void AudioSystem::End(size_t index) {
    Voice& v = m_voices[index];
    v.playing = false;
    v.clip = nullptr;
    v.mixer = nullptr;
    m_backend->Stop(static_cast<int>(index));
}

void AudioSystem::Stop(VoiceHandle voice) {
    if (Find(voice))
        End(voice.index);
}

bool AudioSystem::IsPlaying(VoiceHandle voice) const {
    return Find(voice) != nullptr;
}

float AudioSystem::Time(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    if (!v)
        return 0.0f;
    const double length = v->clip->length();
    // A looping position keeps growing: 5 s into a 2 s clip reads as 1 s. Play turns away empty
    // clips, for which fmod would give NaN.
    return static_cast<float>(v->loop ? std::fmod(v->position, length) : std::min(v->position, length));
}

void AudioSystem::SetVolume(VoiceHandle voice, float volume) {
    if (!Find(voice))
        return;
    Voice& v = m_voices[voice.index];
    v.volume = ConfineVolume(volume);
    v.gain = GainOf(v);
    m_backend->SetGain(static_cast<int>(voice.index), v.gain);
}

void AudioSystem::StopAll() {
    for (size_t i = 0; i < kMaxVoices; ++i)
        if (m_voices[i].playing)
            End(i);
}

size_t AudioSystem::playingCount() const {
    return static_cast<size_t>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.playing; }));
}

void AudioSystem::Advance(float seconds) {
    for (size_t i = 0; i < kMaxVoices; ++i) {
        Voice& v = m_voices[i];
        if (!v.playing)
            continue;
        const AudioClip* clip = v.clip.Get();
        if (!clip) {
            End(i);
            continue;
        }
        // Pitch scales the clock: 0.5 s at pitch 2 plays 1 s of the clip.
        v.position += static_cast<double>(seconds) * v.pitch;
        if (!v.loop && v.position >= clip->length()) {
            End(i);
            continue;
        }
        const AudioMixer* mixer = v.mixer.Get();
        if (mixer && mixer->version() != v.mixerVersion) {
            v.mixerVersion = mixer->version();
            v.gain = GainOf(v);
            m_backend->SetGain(static_cast<int>(i), v.gain);
        }
    }
}

void AudioSystem::RunStage(FrameStage stage, Scene& scene) {
    if (stage == FrameStage::PreRender)
        Advance(scene.time().unscaledDeltaTime);
}

AudioSystem& Audio() {
    if (!g_audio) {
        static AudioSystem silent(MakeNullAudioBackend());
        g_audio = &silent;
    }
    return *g_audio;
}

AudioSystem& AudioSystem::Of(const Scene& scene) {
    if (AudioSystem* registered = scene.FindSystem<AudioSystem>())
        return *registered;
    return Audio();
}

AudioSystem* ExchangeAudio(AudioSystem* system) {
    return std::exchange(g_audio, system);
}

// Audio() sets up the silent system if none is installed, so the saved pointer is not null. Nested
// scopes must end in reverse order, or a pointer to a destroyed system could be put back.
ScopedAudio::ScopedAudio(std::unique_ptr<AudioBackend> backend)
    : m_system(std::move(backend)), m_previous(&Audio()) {
    g_audio = &m_system;
}

ScopedAudio::~ScopedAudio() {
    g_audio = m_previous;
}

} // namespace engine
