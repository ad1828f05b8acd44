/*
 * Tests sound from clip data up to the component that plays it: synthesising and loading clips,
 * voices in AudioSystem, mixer gains and AudioSource. Time moves only when a test calls Advance,
 * or Step on a scene that has the audio system added, so playback positions can be computed
 * exactly without waiting. Most system tests use the null backend; the mixer test puts in a probe
 * that remembers gains, and the last one runs SDL on its dummy driver.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::ToneSegment;
using engine::Waveform;

// Remembers the gain the backend was last given per voice, as a sound card would apply it.
class GainProbe final : public engine::AudioBackend {
public:
    void Start(int voice, const AudioClip&, float, bool, float gain) override {
        gains[voice] = gain;
        ++starts;
    }
    // A stopped voice is marked with -1, which can't be mistaken for a voice playing at gain 0.
    void Stop(int voice) override { gains[voice] = -1.0f; }
    void SetGain(int voice, float gain) override { gains[voice] = gain; }
    const char* name() const override { return "probe"; }
    float gains[engine::AudioSystem::kMaxVoices] = {};
    int starts = 0;
};

AudioClip& ClipOfSeconds(AudioClip& clip, float seconds) {
    // Samples are interleaved stereo, two per frame. Doubling after the cast keeps the count even,
    // so the clip never ends on half a frame.
    clip.SetSamples(std::vector<int16_t>(static_cast<size_t>(seconds * AudioClip::kSampleRate) * 2, 100));
    return clip;
}

TEST(AudioClipTest, SynthesisIsRepeatableAndAsLongAsItsLastTone) {
    const std::vector<ToneSegment> tones = {
        {Waveform::Sine, 0.0f, 0.1f, 880.0f, 440.0f, 0.5f, 0.005f, 0.02f, 0.0f},
        {Waveform::Noise, 0.05f, 0.2f, 0.0f, 0.0f, 0.3f, 0.0f, 0.1f, -1.0f},
    };
    AudioClip a, b;
    a.Synthesise(tones);
    b.Synthesise(tones);
    // The noise starts at 0.05 s and lasts 0.2 s, so it ends at 0.25 s, after the sine's 0.1 s.
    // The later end sets the length.
    EXPECT_EQ(a.frameCount(), static_cast<size_t>(0.25f * AudioClip::kSampleRate));
    // Also holds for the noise segment, so its samples must not depend on a random state shared
    // between calls.
    EXPECT_EQ(a.samples(), b.samples());
    // The noise is panned hard left, so the right channel is silent after the sine has ended.
    const size_t late = static_cast<size_t>(0.2f * AudioClip::kSampleRate);
    // Frame n has its left sample at 2n and its right one at 2n + 1.
    EXPECT_EQ(a.samples()[late * 2 + 1], 0);
    EXPECT_NE(a.samples()[late * 2], 0);
}

TEST(AudioClipTest, SilentDescriptionsAndMissingFilesGiveOneLineAndAnEmptyClip) {
    engine::LogCapture log;
    AudioClip none;
    none.Synthesise(
        {{Waveform::Sine, 0.0f, 0.0f}, {Waveform::Sine, std::numeric_limits<float>::quiet_NaN(), 1.0f}});
    EXPECT_TRUE(none.empty());
    AudioClip missing;
    EXPECT_FALSE(missing.LoadFile("/nonexistent/sound.wav"));
    EXPECT_FALSE(missing.LoadFile("/nonexistent/sound.ogg"));
    EXPECT_TRUE(missing.empty());
    // One line for the whole silent description, however many tones it has, and one for each of
    // the two files.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("/nonexistent/sound.wav: cannot read the WAV file"));
}

TEST(AudioClipTest, WavFilesAreConvertedToTheClipFormat) {
    test::TempDir dir("wav");
    const auto file = dir.Path() / "mono.wav";
    const uint32_t rate = 22050, frames = 2205; // 0.1 s of 8-bit mono
    {
        // The inner block closes the stream, so the bytes are on disk before the clip is loaded.
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format
        // chunk and 8 of the data header make 36, plus one byte per frame.
        u32(36 + frames);
        out << "WAVEfmt ";
        u32(16);
        // Format 1 is PCM, followed by one channel. One byte per frame makes the byte rate equal
        // to the sample rate and the block size 1.
        u16(1);
        u16(1);
        u32(rate);
        u32(rate);
        u16(1);
        u16(8);
        out << "data";
        u32(frames);
        // 8-bit WAV samples are unsigned around 128, so 200 and 56 are equal swings of 72 up and
        // down.
        for (uint32_t i = 0; i < frames; ++i)
            out.put(static_cast<char>(i % 2 ? 200 : 56));
    }
    AudioClip clip;
    ASSERT_TRUE(clip.LoadFile(file));
    // 2205 frames at 22050 Hz are 0.1 s. Taking mono for stereo would halve that; the tolerance
    // leaves room for rounding when the rate is converted.
    EXPECT_NEAR(clip.length(), 0.1f, 0.002f);
}

TEST(AudioSystemTest, VoicesFollowTheirClockOnAnyBackend) {
    // The position is the advanced time multiplied by pitch: 0.2 s at pitch 2 is 0.4. A voice
    // reaching the clip's 0.5 s ends and reports 0, while a loop wraps, 1.2 s giving 0.2. Pitch 0
    // still moves at a rate of 0.05, so such a voice doesn't hang for ever.
    struct Case {
        bool loop;
        float pitch;
        float advance;
        bool playing;
        float time;
    } cases[] = {
        {false, 1.0f, 0.25f, true, 0.25f}, {false, 1.0f, 0.5f, false, 0.0f},
        {true, 1.0f, 1.2f, true, 0.2f},    {false, 2.0f, 0.2f, true, 0.4f},
        {false, 2.0f, 0.25f, false, 0.0f}, {false, 0.0f, 1.0f, true, 0.05f},
    };
    AudioClip clip;
    ClipOfSeconds(clip, 0.5f);
    for (const Case& c : cases) {
        engine::AudioSystem audio(engine::MakeNullAudioBackend());
        const engine::VoiceHandle voice = audio.Play({&clip, 1.0f, c.pitch, c.loop});
        // Split into ten steps, so the wrap and the end must also come out right when reached
        // gradually.
        for (int i = 0; i < 10; ++i)
            audio.Advance(c.advance / 10.0f);
        EXPECT_EQ(audio.IsPlaying(voice), c.playing) << c.loop << " " << c.pitch << " " << c.advance;
        EXPECT_NEAR(audio.Time(voice), c.time, 1e-4f) << c.loop << " " << c.pitch << " " << c.advance;
    }
}

TEST(AudioSystemTest, AFullSetOfVoicesGivesUpTheOneNearestItsEnd) {
    AudioClip clip;
    ClipOfSeconds(clip, 1.0f);
    engine::AudioSystem audio(engine::MakeNullAudioBackend());
    std::vector<engine::VoiceHandle> voices;
    // Starting the voices 0.01 s apart gives each a different position, with the first one
    // furthest along.
    for (size_t i = 0; i < engine::AudioSystem::kMaxVoices; ++i) {
        voices.push_back(audio.Play({&clip}));
        audio.Advance(0.01f);
    }
    const engine::VoiceHandle extra = audio.Play({&clip});
    EXPECT_TRUE(audio.IsPlaying(extra));
    EXPECT_FALSE(audio.IsPlaying(voices.front())) << "the oldest voice is the nearest to its end";
    EXPECT_TRUE(audio.IsPlaying(voices.back()));
    // The new voice takes the place of the old one, so the count stays at the limit.
    EXPECT_EQ(audio.playingCount(), engine::AudioSystem::kMaxVoices);
}

TEST(AudioMixerTest, ExposedDecibelsReachTheChannelsRoutedBelowThem) {
    AudioMixer mixer;
    // A group is its name, parent, exposed parameter and level in decibels. IMP sits below FX, so
    // a change to FX also reaches sounds routed to IMP.
    mixer.SetGroups({{"Master", "", "", 0.0f},
                     {"BGM", "Master", "BGM_Volume", 0.0f},
                     {"FX", "Master", "FX_Volume", 0.0f},
                     {"IMP", "FX", "IMP_Volume", 0.0f}});
    AudioClip clip;
    ClipOfSeconds(clip, 10.0f);
    auto probe = std::make_unique<GainProbe>();
    // Taken before the move: the system then owns the probe, and this reference is valid as long
    // as the system lives.
    GainProbe& gains = *probe;
    engine::AudioSystem audio(std::move(probe));
    const engine::VoiceHandle music = audio.Play({&clip, 0.5f, 1.0f, true, &mixer, mixer.FindGroup("BGM")});
    const engine::VoiceHandle impact = audio.Play({&clip, 1.0f, 1.0f, false, &mixer, mixer.FindGroup("IMP")});
    struct Case {
        const char* parameter;
        float decibels;
        bool known;
        float musicGain, impactGain;
    } cases[] = {
        {"BGM_Volume", -6.0206f, true, 0.25f, 1.0f},
        {"FX_Volume", -80.0f, true, 0.25f, 0.0f},
        {"FX_Volume", std::numeric_limits<float>::quiet_NaN(), true, 0.25f, 0.0f},
        {"FX_Volume", 0.0f, true, 0.25f, 1.0f},
        {"IMP_Volume", -20.0f, true, 0.25f, 0.1f},
        {"Nope", 0.0f, false, 0.25f, 0.1f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixer.SetFloat(c.parameter, c.decibels), c.known) << c.parameter;
        // The new level reaches the backend when the system advances. The 10 s clip keeps the
        // impact, which doesn't loop, alive through every case.
        audio.Advance(0.01f);
        EXPECT_NEAR(gains.gains[music.index], c.musicGain, 1e-4f) << c.parameter << " " << c.decibels;
        EXPECT_NEAR(gains.gains[impact.index], c.impactGain, 1e-4f) << c.parameter << " " << c.decibels;
    }
    // Starts at 1 so that the 0 checked below must have been written by GetFloat.
    float db = 1.0f;
    ASSERT_TRUE(mixer.GetFloat("FX_Volume", db));
    EXPECT_EQ(db, 0.0f);
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each scene step advances the audio in this stage, so the tests below need no Advance of
        // their own.
        scene.AddSystem(engine::FrameStage::PreRender, audio.system());
        ClipOfSeconds(clip, 0.5f);
        ClipOfSeconds(pop, 0.1f);
    }
    engine::ScopedAudio audio;
    engine::Scene scene;
    AudioClip clip, pop;
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDeactivationStopsEverything) {
    engine::GameObject& object = scene.CreateGameObject("speaker");
    // Inactive before the component is added, so the clip and loop flag are in place by the time
    // activation triggers play on awake.
    object.SetActive(false);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetClip(&clip);
    source.SetLoop(true);
    EXPECT_FALSE(source.isPlaying());
    object.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    // 48 steps of 1/64 s are 0.75 s, and 1/64 is exact in binary, so no rounding builds up.
    for (int i = 0; i < 48; ++i)
        scene.Step(1.0f / 64.0f);
    EXPECT_TRUE(source.isPlaying()) << "a loop keeps playing";
    EXPECT_NEAR(source.time(), 0.25f, 1e-4f) << "0.75 s into a 0.5 s loop";
    // Gives the object a second voice, so deactivation has to stop the one-shot as well as the
    // loop.
    source.PlayOneShot(&pop);
    object.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio.system().playingCount(), 0u);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
    auto& source = scene.CreateGameObject("speaker").AddComponent<engine::AudioSource>();
    source.SetPlayOnAwake(false);
    for (int i = 0; i < 3; ++i)
        source.PlayOneShot(&pop, 0.5f);
    EXPECT_EQ(audio.system().playingCount(), 3u);
    EXPECT_TRUE(source.isPlaying());
    // Seven steps are about 0.117 s, just past the 0.1 s clip; six would land on its very end.
    for (int i = 0; i < 7; ++i)
        scene.Step(1.0f / 60.0f);
    EXPECT_FALSE(source.isPlaying());
}

TEST(SdlMixerBackendTest, PlaysOnTheDummyDriverWithTheSameClock) {
    // Must be set before the backend is made, because SDL reads the variable when it opens its
    // audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::AudioSystem audio(engine::MakeSdlMixerAudioBackend());
    ASSERT_STREQ(audio.backend().name(), "sdl-mixer");
    AudioClip clip;
    clip.Synthesise({{Waveform::Square, 0.0f, 0.2f, 440.0f}});
    // At pitch 1.5 the 0.2 s clip is at 0.15 s after the first advance and past its end after the
    // second.
    const engine::VoiceHandle once = audio.Play({&clip, 1.0f, 1.5f});
    const engine::VoiceHandle loop = audio.Play({&clip, 0.5f, 1.0f, true});
    audio.Advance(0.1f);
    EXPECT_TRUE(audio.IsPlaying(once));
    audio.Advance(0.1f);
    EXPECT_FALSE(audio.IsPlaying(once));
    EXPECT_TRUE(audio.IsPlaying(loop));
    audio.Stop(loop);
    EXPECT_FALSE(audio.IsPlaying(loop));
}

} // namespace
