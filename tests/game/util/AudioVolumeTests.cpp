/*
 * Checks the path from a volume setting to the sound: a linear volume is stored as a preference,
 * turned into decibels and written to the mixer, while an on/off switch silences a channel without
 * losing its stored value. The fixture loads the real content folder over a temporary storage, so
 * each test starts without stored preferences. The other tests cover sources that take their clip
 * from a sound asset, and the rising pitch of a sound that is repeated quickly.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"
#include "util/AudioVolume.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Tessmark::MixerVolumeControl;

class MixerVolumeControlTest : public ::testing::Test {
protected:
    // Loading comes after the temporary storage is in place, because the control already applies
    // its volumes to the mixer while the content loads.
    void SetUp() override {
        assets = std::make_unique<engine::AssetDatabase>();
        assets->MakeCurrent();
        ASSERT_TRUE(assets->LoadDirectory(PLUMBROOK_CONTENT_DIR).errors.empty());
        control = assets->Find<MixerVolumeControl>("mixer_volume_control");
        ASSERT_NE(control, nullptr);
        mixer = control->Mixer();
        ASSERT_NE(mixer, nullptr);
    }
    // Uses EXPECT because a function that returns a value cannot contain ASSERT. The starting
    // value 1 is above the 0 dB maximum, so an unread parameter is not mistaken for a volume.
    float Db(const char* parameter) const {
        float db = 1.0f;
        EXPECT_TRUE(mixer->GetFloat(parameter, db)) << parameter;
        return db;
    }

    test::TempDir dataDir{"audio-volume"};
    engine::ScopedStorage storage{dataDir.Path()};
    std::unique_ptr<engine::AssetDatabase> assets;
    MixerVolumeControl* control = nullptr;
    engine::AudioMixer* mixer = nullptr;
};

// The conversion is 20 * log10(volume), held between -80 and 0 dB: 0.5 gives -6.0206 and 0.1 gives
// -20. Zero and negative volumes have no usable logarithm and end at the floor. Infinity goes to
// the floor as well, not to full volume like 2.
TEST_F(MixerVolumeControlTest, DecibelsOfLinearVolumes) {
    struct Case {
        float linear, decibels;
    } cases[] = {{1.0f, 0.0f},
                 {0.5f, -6.0206f},
                 {0.0f, -80.0f},
                 {0.0001f, -80.0f},
                 {-3.0f, -80.0f},
                 {2.0f, 0.0f},
                 {0.1f, -20.0f},
                 {std::numeric_limits<float>::quiet_NaN(), -80.0f},
                 {std::numeric_limits<float>::infinity(), -80.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MixerVolumeControl::LinearToLogVolume(c.linear), c.decibels, 1e-3f) << c.linear;
}

TEST_F(MixerVolumeControlTest, SwitchesSilenceAChannelAndKeepItsStoredVolume) {
    EXPECT_EQ(Db("BGM_Volume"), 0.0f) << "applied at load";
    control->SetBGMVol(0.5f);
    EXPECT_NEAR(Db("BGM_Volume"), -6.0206f, 1e-3f);
    control->SetIsBGMEnabled(false);
    // While the channel is off the getter reports 0, but the stored 0.5 is untouched and comes
    // back with the switch.
    EXPECT_EQ(control->BGMVol(), 0.0f);
    EXPECT_EQ(Db("BGM_Volume"), -80.0f);
    control->SetBGMVol(0.9f); // dropped while music is off
    control->SetIsBGMEnabled(true);
    EXPECT_EQ(control->BGMVol(), 0.5f);
    EXPECT_NEAR(Db("BGM_Volume"), -6.0206f, 1e-3f);
    // The fallback of -1 cannot be a real setting, so these checks show that the keys were
    // written.
    EXPECT_EQ(engine::Preferences().GetFloat("AudioPreference__BGM_VOL", -1.0f), 0.5f);
    EXPECT_EQ(engine::Preferences().GetInt("AudioPreference__BGM_ON", -1), 1);
}

TEST_F(MixerVolumeControlTest, EffectsDriveBothEffectParameters) {
    // The switch goes off before any volume is set, so the key was never written and the lookup
    // below returns its fallback of -1.
    control->SetIsFXEnabled(false);
    control->SetFXVol(0.5f);
    EXPECT_EQ(engine::Preferences().GetFloat("AudioPreference__FX_VOL", -1.0f), -1.0f)
        << "not stored while off";
    EXPECT_EQ(Db("FX_Volume"), -80.0f);
    EXPECT_EQ(Db("IMP_Volume"), -80.0f);
    control->SetIsFXEnabled(true);
    // Clamping belongs to the decibel conversion and not to the store: the parameters stop at 0 dB
    // while the getter still gives 2.
    control->SetFXVol(2.0f);
    EXPECT_EQ(Db("FX_Volume"), 0.0f);
    EXPECT_EQ(Db("IMP_Volume"), 0.0f);
    EXPECT_EQ(control->FXVol(), 2.0f) << "the stored value stays 2";
    // Not-a-number is replaced by 0 before it is kept, so it cannot spread through later reads.
    control->SetFXVol(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(control->FXVol(), 0.0f);
    EXPECT_EQ(Db("FX_Volume"), -80.0f);
    EXPECT_EQ(Db("BGM_Volume"), 0.0f) << "music untouched";
}

TEST_F(MixerVolumeControlTest, ReferentialSourcePlaysItsAssetOnStartAndRestartsOnASwitch) {
    // Declared before the scene so that it is destroyed after it, as the scene holds the audio
    // system.
    engine::ScopedAudio audio;
    engine::Scene scene;
    scene.AddSystem(engine::FrameStage::PreRender, audio.system());
    auto* pop = assets->Find<Tessmark::ReferentialSoundClip>("sound_pickup_pop");
    auto* music = assets->Find<Tessmark::ReferentialSoundClip>("sound_music_loop");
    ASSERT_TRUE(pop && music && pop->Clip() && music->Clip());
    ASSERT_FALSE(music->Clip()->empty());
    engine::GameObject& object = scene.CreateGameObject("speaker");
    // Kept inactive while the output and the clip are set, so activation finds everything ready
    // and starts the sound.
    object.SetActive(false);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetOutput(mixer, "FX");
    auto& referential = object.AddComponent<Tessmark::ReferentialAudioSource>();
    referential.SetClip(pop);
    object.SetActive(true);
    EXPECT_EQ(source.clip(), pop->Clip());
    EXPECT_TRUE(source.isPlaying());
    // Lets the first clip play for a moment. Otherwise the time of 0 checked below could be left
    // over from the start.
    scene.Step(0.05f);
    referential.SetClip(music);
    EXPECT_EQ(source.clip(), music->Clip());
    EXPECT_EQ(source.time(), 0.0f) << "restarted with the new clip";
    for (int i = 0; i < 4; ++i)
        scene.Step(0.05f);
    EXPECT_TRUE(source.isPlaying());
}

TEST(ReferentialAudioSourceTest, WithoutAnAudioSourceItSaysSoOnce) {
    // The error comes as soon as the component is added to an active object, with no step in
    // between, so the capture has to be there first.
    engine::LogCapture log;
    engine::Scene scene;
    scene.CreateGameObject("mute").AddComponent<Tessmark::ReferentialAudioSource>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("\"mute\": the object has no AudioSource"));
}

// A run of one sound climbs a pentatonic scale a step a play, starts it again past the octave, and
// comes back to the plain pitch after a pause (or when time restarts with a new scene).
TEST(RepeatPitchTest, ARunClimbsTheScaleAndAPauseBringsThePlainPitchBack) {
    Tessmark::RepeatPitch pitch;
    // An octave is a factor of 2 split into 12 equal semitones. The run climbs by 0, 2, 4, 7, 9
    // and 12 of them, then begins again at the plain pitch.
    const float semitone = std::exp2(1.0f / 12.0f);
    const float expected[] = {1.0f,
                              std::pow(semitone, 2.0f),
                              std::pow(semitone, 4.0f),
                              std::pow(semitone, 7.0f),
                              std::pow(semitone, 9.0f),
                              2.0f,
                              1.0f};
    double now = 10.0;
    for (float step : expected) {
        EXPECT_NEAR(pitch.Next(now), step, 1e-4f) << "at " << now;
        now += 0.25;
    }
    // The seventh play above began the scale anew, so this one is its second step.
    EXPECT_NEAR(pitch.Next(now), std::pow(semitone, 2.0f), 1e-4f);
    // The pause is counted from the latest play. This call opens a new run, and the next, 0.1 s
    // later, is within the window again and climbs.
    EXPECT_FLOAT_EQ(pitch.Next(now + Tessmark::RepeatPitch::kRepeatWindow + 0.1), 1.0f) << "after a pause";
    EXPECT_NEAR(pitch.Next(now + Tessmark::RepeatPitch::kRepeatWindow + 0.2), std::pow(semitone, 2.0f),
                1e-4f);
    // The time since the last play is negative here, which must not pass for a short pause.
    EXPECT_FLOAT_EQ(pitch.Next(0.1), 1.0f) << "a clock that went back starts a new run";

    engine::Scene scene;
    auto& source = scene.CreateGameObject("speaker").AddComponent<engine::AudioSource>();
    Tessmark::ReferentialSoundClip sound;
    engine::AudioClip clip;
    sound.SetClip(&clip);
    Tessmark::RepeatPitch run;
    // The caller owns the run and passes it along with the time. Two plays 0.2 s apart therefore
    // belong together, and the second is one step higher.
    Tessmark::PlaySoundClip(&source, &sound, run, 1.0);
    EXPECT_FLOAT_EQ(source.pitch(), 1.0f);
    Tessmark::PlaySoundClip(&source, &sound, run, 1.2);
    EXPECT_NEAR(source.pitch(), std::pow(semitone, 2.0f), 1e-4f) << "the source plays the run's pitch";
}

} // namespace
