// The executable's sound: a headless run that buys a room, captured by SDL's "disk" audio driver,
// is heard; a run whose audio driver opens no device goes on silently and says so once.

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
};

class GameAudioTest : public ::testing::Test {
protected:
    void MuteMusic() {
        engine::ScopedStorage storage(data.Path());
        engine::Preferences().SetInt("AudioPreference__BGM_ON", 0);
        ASSERT_TRUE(engine::FlushStorage());
    }

    // A returning player sees every room at once, so the demo's walk meets no first-time guidance.
    void ReturningPlayer() {
        engine::ScopedStorage storage(data.Path());
        engine::Preferences().SetInt("FTUE_IS_FIRST_TIME_USER", 0);
        ASSERT_TRUE(engine::FlushStorage());
    }

    app::Options Headless(double seconds) {
        app::Options options;
        options.headless = true;
        options.seconds = seconds;
        options.dataDir = data.Path();
        options.contentDir = PLUMBROOK_CONTENT_DIR;
        return options;
    }

    // The loudest 16-bit sample of the captured output.
    static int Loudest(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                     (static_cast<uint8_t>(bytes[i + 1]) << 8));
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        return loudest;
    }

    int UnlockedRooms() const {
        int unlocked = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.Path() / "saves" / "ToiletRoom")) {
            if (entry.path().extension() != ".json")
                continue;
            std::ifstream in(entry.path());
            const nlohmann::json save = nlohmann::json::parse(in, nullptr, false);
            unlocked += save.value("/entries/IsUnlocked/bool"_json_pointer, false);
        }
        return unlocked;
    }

    test::TempDir data{"game-audio"};
};

TEST_F(GameAudioTest, BuyingARoomIsHeardThroughTheDiskDriverWellAboveTheMusic) {
    const std::filesystem::path capture = data.Path() / "sound.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
    ASSERT_EQ(app::RunGame(Headless(1.0)).exitCode, 0);
    const int music = Loudest(capture);

    // Music off, so that only the purchase can make a sound.
    MuteMusic();
    ReturningPlayer();
    app::Options options = Headless(6.0);
    // The demo's walk onto a room's purchase spot, which the player can pay for at the start.
    options.replay = std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "../scripts/demo/buy-a-room.rec";
    engine::LogCapture log;
    const app::RunResult result = app::RunGame(options);
    ASSERT_EQ(result.exitCode, 0) << result.message;
    EXPECT_FALSE(log.Contains("plays silently"));
    EXPECT_EQ(UnlockedRooms(), 1) << "the room was not bought";
    const int purchase = Loudest(capture);
    EXPECT_GT(purchase, 1000) << "the purchase made no sound";
    EXPECT_LT(music * 3, purchase) << "the music plays quietly under the effects";
}

TEST_F(GameAudioTest, TheMusicPlaysFromTheStartAndStopsWhenSwitchedOff) {
    const std::filesystem::path capture = data.Path() / "music.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
    ASSERT_EQ(app::RunGame(Headless(1.0)).exitCode, 0);
    EXPECT_GT(Loudest(capture), 300) << "no music";

    MuteMusic();
    ASSERT_EQ(app::RunGame(Headless(1.0)).exitCode, 0);
    EXPECT_EQ(Loudest(capture), 0) << "music switched off in the settings still plays";
}

TEST_F(GameAudioTest, WithoutASoundDeviceTheGameRunsSilentlyAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    engine::LogCapture log;
    const app::RunResult result = app::RunGame(Headless(0.5));
    EXPECT_EQ(result.exitCode, 0) << result.message;
    size_t silent = 0;
    for (const engine::LogCapture::Line& line : log.Lines())
        silent += line.text.find("plays silently") != std::string::npos;
    EXPECT_EQ(silent, 1u);
}

} // namespace
