// The SDL2_mixer backend: one mixer channel per voice. Clips are handed to the mixer without a
// copy; a pitched voice plays a resampled copy that the voice owns until it stops.

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// Channel numbers equal voice numbers. A non-null entry in m_chunks means the voice has a chunk to
// halt and free, even if its channel has already run out by itself.
class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend() { Mix_AllocateChannels(static_cast<int>(AudioSystem::kMaxVoices)); }
    ~SdlMixerBackend() override {
        // Everything is halted before the chunks are freed and the device closed; the last call
        // balances SDL_InitSubSystem in the factory.
        Mix_HaltChannel(-1);
        for (size_t i = 0; i < m_chunks.size(); ++i)
            Release(static_cast<int>(i));
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Start(int voice, const AudioClip& clip, float pitch, bool loop, float gain) override {
        // Must come before the resampling, which may reallocate the buffer that the channel is
        // still reading.
        Release(voice);
        const std::vector<int16_t>* samples = &clip.samples();
        if (pitch != 1.0f) {
            Resample(clip.samples(), pitch, m_pitched[static_cast<size_t>(voice)]);
            samples = &m_pitched[static_cast<size_t>(voice)];
        }
        // A very short clip at a high pitch can shrink to no frames at all; the voice then stays
        // silent.
        if (samples->empty())
            return;
        // The chunk only points at the samples, so they must neither move nor be freed while the
        // channel plays. The const_cast is there because the API takes a non-const pointer.
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples->data())),
                                             static_cast<Uint32>(samples->size() * sizeof(int16_t)));
        if (!chunk)
            return;
        m_chunks[static_cast<size_t>(voice)] = chunk;
        // Set before playback starts, so the sound does not begin at the level the channel's last
        // voice left behind.
        SetGain(voice, gain);
        Mix_PlayChannel(voice, chunk, loop ? -1 : 0);
    }

    void Stop(int voice) override { Release(voice); }

    void SetGain(int voice, float gain) override {
        // SDL2_mixer takes whole steps from 0 to 128, so a gain of 0.5 becomes 64. Gains above 1,
        // from groups above 0 dB, play at full level.
        Mix_Volume(voice, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }

    const char* name() const override { return "sdl-mixer"; }

private:
    void Release(int voice) {
        Mix_Chunk*& chunk = m_chunks[static_cast<size_t>(voice)];
        if (!chunk)
            return;
        Mix_HaltChannel(voice);
        // Frees the chunk alone; samples loaded by Mix_QuickLoad_RAW still belong to the caller.
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }

    // Changes speed by stepping through the input at the given pitch and blending neighbouring
    // frames. At pitch 0.5, 4 frames become 8, and output frame 3 reads position 1.5, half of
    // frame 1 and half of frame 2.
    static void Resample(const std::vector<int16_t>& in, float pitch, std::vector<int16_t>& out) {
        const size_t frames = in.size() / AudioClip::kChannels;
        const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
        out.resize(outFrames * AudioClip::kChannels);
        for (size_t i = 0; i < outFrames; ++i) {
            const double at = static_cast<double>(i) * pitch;
            // Holds the last frame where there is no next one. With no input frames the loop does
            // not run, so frames - 1 cannot wrap around.
            const size_t a = std::min(static_cast<size_t>(at), frames - 1);
            const size_t b = std::min(a + 1, frames - 1);
            const double t = at - static_cast<double>(a);
            for (size_t c = 0; c < AudioClip::kChannels; ++c)
                out[i * 2 + c] =
                    static_cast<int16_t>(std::lround(in[a * 2 + c] * (1.0 - t) + in[b * 2 + c] * t));
        }
    }

    std::array<Mix_Chunk*, AudioSystem::kMaxVoices> m_chunks{};
    std::array<std::vector<int16_t>, AudioSystem::kMaxVoices> m_pitched;
};
} // namespace

// On failure this returns the null backend, not a null pointer, so AudioSystem can call its
// backend without a test.
std::unique_ptr<AudioBackend> MakeSdlMixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: SDL audio did not start (") + SDL_GetError() +
                     "); the game plays silently");
        return MakeNullAudioBackend();
    }
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024, nullptr, 0) !=
        0) {
        Log::Warning(std::string("audio: no sound device opened (") + Mix_GetError() +
                     "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MakeNullAudioBackend();
    }
    return std::make_unique<SdlMixerBackend>();
}

} // namespace engine
