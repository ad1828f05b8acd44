#pragma once
// The audio service: a fixed set of voices, each playing one clip at a volume and pitch, once or
// looping, routed to a mixer group. The service keeps its own clock of every voice, advanced by the
// frame's unscaled time, so "is it playing", "how far is it" and "when does a one-shot end" read the
// same with a sound card, with SDL's dummy driver and with no device at all; the backend only makes
// the sound. Add the service to a scene as a frame system (PreRender stage) to advance it.
//
// Voices are named by generation-checked handles (Handle.h): a handle of a voice that ended, was
// taken by a later sound or belongs to a service since destroyed reads as not playing. When all voices are
// busy, the voice closest to its end is taken. Nothing here allocates per frame.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class AudioSystem;

// A voice of an audio service (Handle.h): reads as not playing once the voice ended, was taken by a
// later sound, or its service is gone, and calls with it do nothing then.
struct VoiceHandle : Handle {
    explicit operator bool() const { return !empty(); }
    // The service that played it, or null once that service is gone.
    AudioSystem* system() const;
    bool IsPlaying() const;
    void Stop() const;
};

struct PlayRequest {
    const AudioClip* clip = nullptr;
    float volume = 1.0f; // 0..1 before the group's level
    float pitch = 1.0f;  // playback speed, confined to [0.05, 4]
    bool loop = false;
    const AudioMixer* mixer = nullptr;
    int group = -1; // group index in mixer, -1 for none
};

// Makes the sound of the voices the service runs. Voice numbers are 0..kMaxVoices-1.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Start(int voice, const AudioClip& clip, float pitch, bool loop, float gain) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetGain(int voice, float gain) = 0;
    virtual const char* name() const = 0;
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// SDL2_mixer on SDL's current audio driver (set SDL_AUDIODRIVER=dummy headless); null when no
// device opens, with one log line saying so.
std::unique_ptr<AudioBackend> MakeSdlMixerAudioBackend();

class AudioSystem final : public FrameSystem {
public:
    static constexpr size_t kMaxVoices = 32;

    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    [[nodiscard]] VoiceHandle Play(const PlayRequest& request);
    void Stop(VoiceHandle voice);
    bool IsPlaying(VoiceHandle voice) const;
    // Seconds into the clip (within the current loop).
    float Time(VoiceHandle voice) const;
    void SetVolume(VoiceHandle voice, float volume);
    void StopAll();
    size_t playingCount() const;

    // The system a scene's sources play on: the one registered in the scene (the level runtime
    // registers its own), else the run's Audio().
    static AudioSystem& Of(const Scene& scene);

    void Advance(float seconds);
    void RunStage(FrameStage stage, Scene& scene) override;
    const AudioBackend& backend() const { return *m_backend; }

private:
    struct Voice {
        Ref<const AudioClip> clip;
        Ref<const AudioMixer> mixer;
        int group = -1;
        float volume = 1.0f;
        float pitch = 1.0f;
        double position = 0.0; // seconds of the clip played, loops included
        float gain = 0.0f;
        uint32_t mixerVersion = 0;
        uint32_t generation = 0;
        bool loop = false;
        bool playing = false;
    };
    const Voice* Find(VoiceHandle voice) const;
    float GainOf(const Voice& voice) const;
    void End(size_t index);

    std::unique_ptr<AudioBackend> m_backend;
    std::array<Voice, kMaxVoices> m_voices{};
    HandleOwner m_handles{this};
};

// The service of the running game; a silent one with the null backend until the app installs its own.
AudioSystem& Audio();
// Makes system the one Audio() returns and gives back the previous (a host switching to its own).
AudioSystem* ExchangeAudio(AudioSystem* system);

class ScopedAudio {
public:
    explicit ScopedAudio(std::unique_ptr<AudioBackend> backend = MakeNullAudioBackend());
    ~ScopedAudio();
    ScopedAudio(const ScopedAudio&) = delete;
    ScopedAudio& operator=(const ScopedAudio&) = delete;
    AudioSystem& system() { return m_system; }

private:
    AudioSystem m_system;
    AudioSystem* m_previous;
};

} // namespace engine
