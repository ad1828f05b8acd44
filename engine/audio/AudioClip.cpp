/*
 * Fills a clip with interleaved 16-bit samples, either decoded from a file or mixed from tone
 * segments. OnAfterLoad picks the source: a file name wins over tones, and with neither the clip
 * stays empty. LoadFile decodes OGG or WAV and brings the result to the clip's rate and channel
 * count with ConvertToClipFormat. Synthesise sums the output of Wave in a float buffer and
 * converts it to integers last. Both replace the earlier samples.
 */
#include "engine/audio/AudioClip.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stb_vorbis.h>

namespace engine {

namespace {
// Caps the length of synthesised clips, and so the size of the mix buffer. Decoded files are not
// held to it.
constexpr float kMaxClipSeconds = 600.0f;

// Phase counts cycles, not radians, and only its fraction matters. The triangle runs from -1 at 0
// up to 1 at 0.5 and is back at 0 at 0.75. Noise ignores the phase and advances the caller's
// generator instead.
float Wave(Waveform waveform, double phase, uint32_t& noise) {
    const double f = phase - std::floor(phase);
    switch (waveform) {
    case Waveform::Sine:
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * f));
    case Waveform::Square:
        return f < 0.5 ? 1.0f : -1.0f;
    case Waveform::Triangle:
        return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case Waveform::Saw:
        return static_cast<float>(2.0 * f - 1.0);
    case Waveform::Noise:
        // A fixed-seed generator: the same description always gives the same samples.
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly; dividing by 2^23 and subtracting
        // 1 gives -1 up to just below 1.
        return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    return 0.0f;
}

// Converts any SDL-describable PCM to the clip format.
bool ConvertToClipFormat(SDL_AudioFormat format, int channels, int rate, const uint8_t* data, size_t bytes,
                         std::vector<int16_t>& out) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                          AudioClip::kChannels, AudioClip::kSampleRate) < 0)
        return false;
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place, so the buffer must have room for the largest intermediate result,
    // len_mult times the input.
    std::vector<uint8_t> buffer(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::copy(data, data + bytes, buffer.begin());
    cvt.buf = buffer.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        return false;
    // When the input already has the clip format no conversion runs and len_cvt is not filled in,
    // so the input size is used.
    const size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes;
    // Division from left to right drops an incomplete last frame: with two channels, 10 bytes are
    // 5 samples, cut to 4.
    out.resize(outBytes / sizeof(int16_t) / AudioClip::kChannels * AudioClip::kChannels);
    std::copy(buffer.data(), buffer.data() + out.size() * sizeof(int16_t),
              reinterpret_cast<uint8_t*>(out.data()));
    return true;
}

bool IsOgg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ogg";
}
} // namespace

void ToneSegment::Reflect(TypeBuilder<ToneSegment>& t) {
    t.Field("waveform", &ToneSegment::waveform)
        .Field("start", &ToneSegment::start)
        .Field("duration", &ToneSegment::duration)
        .Field("frequency", &ToneSegment::frequency)
        .Field("endFrequency", &ToneSegment::endFrequency)
        .Field("volume", &ToneSegment::volume)
        .Field("attack", &ToneSegment::attack)
        .Field("release", &ToneSegment::release)
        .Field("pan", &ToneSegment::pan);
}

void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
    t.Field("m_File", &AudioClip::m_File).Field("m_Tones", &AudioClip::m_Tones);
}

void AudioClip::OnAfterLoad() {
    m_samples.clear();
    if (!m_File.empty()) {
        std::filesystem::path file = m_File;
        // A relative name is taken from the folder of the asset file that holds this clip. Without
        // a database or a matching entry the path is used as written.
        if (const AssetDatabase* db = AssetDatabase::Current())
            for (const auto& entry : db->entries())
                if (entry->asset.get() == this && !entry->file.empty())
                    file = entry->file.parent_path() / m_File;
        LoadFile(file);
    } else if (!m_Tones.empty()) {
        Synthesise(m_Tones);
    }
}

void AudioClip::Synthesise(const std::vector<ToneSegment>& tones) {
    // Finds where the last tone ends, with negative starts counted as 0: a start of 0.5 and a
    // duration of 0.25 need 0.75 seconds.
    float end = 0.0f;
    for (const ToneSegment& tone : tones)
        if (std::isfinite(tone.start) && std::isfinite(tone.duration) && tone.duration > 0.0f)
            end = std::max(end, std::max(tone.start, 0.0f) + tone.duration);
    end = std::min(end, kMaxClipSeconds);
    const size_t frames = static_cast<size_t>(std::lround(end * kSampleRate));
    if (frames == 0) {
        Log::Warning("audio clip \"" + contentId() +
                     "\": its tones make no sound (no tone with a duration > 0)");
        m_samples.clear();
        return;
    }
    std::vector<float> mix(frames * kChannels, 0.0f);
    // Shared by all tones of the call, so a second noise tone continues the sequence instead of
    // repeating the first.
    uint32_t noise = 12345u;
    for (const ToneSegment& tone : tones) {
        if (!std::isfinite(tone.start) || !std::isfinite(tone.duration) || tone.duration <= 0.0f)
            continue;
        const size_t first = static_cast<size_t>(std::lround(std::max(tone.start, 0.0f) * kSampleRate));
        const size_t count = static_cast<size_t>(std::lround(tone.duration * kSampleRate));
        const float endFrequency = tone.endFrequency > 0.0f ? tone.endFrequency : tone.frequency;
        const float pan = std::clamp(tone.pan, -1.0f, 1.0f);
        // Panning only lowers the far side: at pan 0.5 the left gain is halved and the right stays
        // full, and at 0 both are full.
        const float gainLeft = std::clamp(tone.volume, 0.0f, 1.0f) * std::min(1.0f, 1.0f - pan);
        const float gainRight = std::clamp(tone.volume, 0.0f, 1.0f) * std::min(1.0f, 1.0f + pan);
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < frames; ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            const float u = static_cast<float>(i) / static_cast<float>(count);
            // The lower of the two ramps wins. With duration 1, attack 0.1 and release 0.2, the
            // envelope is 0.5 both at 0.05 and at 0.9 seconds.
            float envelope = 1.0f;
            if (tone.attack > 0.0f)
                envelope = std::min(envelope, t / tone.attack);
            if (tone.release > 0.0f)
                envelope = std::min(envelope, (tone.duration - t) / tone.release);
            envelope = std::clamp(envelope, 0.0f, 1.0f);
            const float v = Wave(tone.waveform, phase, noise) * envelope;
            // Adding up the phase step by step keeps the wave continuous while the frequency
            // glides; halfway from 400 to 800 the step is 600 / kSampleRate.
            phase += (tone.frequency + (endFrequency - tone.frequency) * u) / kSampleRate;
            mix[(first + i) * 2] += v * gainLeft;
            mix[(first + i) * 2 + 1] += v * gainRight;
        }
    }
    m_samples.resize(mix.size());
    // Overlapping tones can sum past full scale, so 0.8 + 0.6 is clipped to 1 and stored as 32767
    // rather than wrapping round.
    for (size_t i = 0; i < mix.size(); ++i)
        m_samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
}

bool AudioClip::LoadFile(const std::filesystem::path& file) {
    m_samples.clear();
    auto fail = [&](const std::string& problem) {
        Log::Error(file.string() + ": " + problem + "; the clip stays silent");
        m_samples.clear();
        return false;
    };
    if (IsOgg(file)) {
        int channels = 0;
        int rate = 0;
        short* decoded = nullptr;
        // The returned count is per channel, hence the multiplication by channels for the byte
        // size below.
        const int frames = stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &decoded);
        if (frames <= 0 || !decoded)
            return fail("cannot read the OGG file");
        const bool ok = ConvertToClipFormat(
            AUDIO_S16SYS, channels, rate, reinterpret_cast<const uint8_t*>(decoded),
            static_cast<size_t>(frames) * static_cast<size_t>(channels) * sizeof(short), m_samples);
        // The decoder allocates with malloc, so free matches it. The samples are already copied,
        // and freeing before the check covers both outcomes.
        free(decoded);
        return ok ? true : fail("unsupported OGG layout");
    }
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &data, &bytes))
        return fail(std::string("cannot read the WAV file (") + SDL_GetError() + ")");
    const bool ok = ConvertToClipFormat(spec.format, spec.channels, spec.freq, data, bytes, m_samples);
    // SDL owns the allocation method of this buffer, so it goes back through SDL_FreeWAV, whether
    // or not the conversion worked.
    SDL_FreeWAV(data);
    return ok ? true : fail("unsupported WAV layout");
}

} // namespace engine
