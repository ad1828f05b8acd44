#pragma once
// A sound as 16-bit stereo samples at 44.1 kHz, ready for any backend. Content makes it in one of
// two ways:
//   {"m_File": "pop.ogg"}                     a WAV or OGG file beside the asset file
//   {"m_Tones": [{"waveform": "Sine", ...}]}  synthesised at load from tone segments, so the game
//                                             ships its own sounds without sample files
// A file that cannot be read, or a description that makes no sound, is one log line and an empty
// (silent, zero-length) clip.

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

enum class Waveform : uint8_t { Sine, Square, Triangle, Saw, Noise };

// One tone of a synthesised clip; tones are mixed where they overlap.
struct ToneSegment {
    Waveform waveform = Waveform::Sine;
    float start = 0.0f;        // seconds from the clip's start
    float duration = 0.1f;     // seconds
    float frequency = 440.0f;  // Hz at the start
    float endFrequency = 0.0f; // Hz at the end (a linear glide); 0 keeps the start frequency
    float volume = 0.5f;       // 0..1
    float attack = 0.005f;     // seconds of linear fade-in
    float release = 0.05f;     // seconds of linear fade-out at the end
    float pan = 0.0f;          // -1 left .. 1 right

    static void Reflect(TypeBuilder<ToneSegment>& t);
};

class AudioClip : public Asset {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // Interleaved left/right samples.
    const std::vector<int16_t>& samples() const { return m_samples; }
    size_t frameCount() const { return m_samples.size() / kChannels; }
    float length() const { return static_cast<float>(frameCount()) / kSampleRate; }
    bool empty() const { return m_samples.empty(); }

    void OnAfterLoad() override;

    // Clips made in code (tests, tools).
    void SetSamples(std::vector<int16_t> interleavedStereo) { m_samples = std::move(interleavedStereo); }
    void Synthesise(const std::vector<ToneSegment>& tones);
    // Reads a WAV or OGG file; false (logged, clip left empty) when it cannot.
    bool LoadFile(const std::filesystem::path& file);

    static void Reflect(TypeBuilder<AudioClip>& t);

private:
    std::string m_File;
    std::vector<ToneSegment> m_Tones;
    std::vector<int16_t> m_samples;
};

template <> struct EnumNames<Waveform> {
    static constexpr std::pair<Waveform, std::string_view> values[] = {{Waveform::Sine, "Sine"},
                                                                       {Waveform::Square, "Square"},
                                                                       {Waveform::Triangle, "Triangle"},
                                                                       {Waveform::Saw, "Saw"},
                                                                       {Waveform::Noise, "Noise"}};
};

} // namespace engine
