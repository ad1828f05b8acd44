// The executable's sound: a headless run that buys a room, captured by SDL's "disk" audio driver,
// is heard; a run whose audio driver opens no device goes on silently and says so once.

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecording.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <glm/geometric.hpp>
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
    // Music off, so that only the game's effects can make a sound.
    void MuteMusic() {
        engine::ScopedStorage storage(data.Path());
        engine::Preferences().SetInt("AudioPreference__BGM_ON", 0);
        ASSERT_TRUE(engine::FlushStorage());
    }

    // A drag from the player's start toward the purchase spot of the room at x = 2 (the camera
    // looks along -z: screen up is -z, screen right is -x), held until the player stands on it.
    std::filesystem::path WalkOntoTheSecondRoomsSpot() {
        const glm::vec2 toSpot = glm::vec2(2.0f, 2.4f) - glm::vec2(0.0f, 7.0f);
        const glm::vec2 start(640.0f, 300.0f);
        const glm::vec2 held = start + glm::normalize(glm::vec2(-toSpot.x, -toSpot.y)) * 120.0f;
        engine::InputRecording recording;
        using engine::InputEvent;
        using engine::InputEventKind;
        recording.Add(61, InputEvent::Pointer(InputEventKind::PointerDown, 0, start));
        for (uint64_t frame = 62; frame < 130; ++frame)
            recording.Add(frame, InputEvent::Pointer(InputEventKind::PointerMove, 0, held));
        recording.Add(130, InputEvent::Pointer(InputEventKind::PointerUp, 0, held));
        const std::filesystem::path file = data.Path() / "walk.rec";
        EXPECT_TRUE(recording.Save(file));
        return file;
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

TEST_F(GameAudioTest, BuyingARoomIsHeardThroughTheDiskDriver) {
    MuteMusic();
    app::Options options = Headless(5.0);
    options.replay = WalkOntoTheSecondRoomsSpot();
    const std::filesystem::path capture = data.Path() / "sound.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());

    engine::LogCapture log;
    const app::RunResult result = app::RunGame(options);
    ASSERT_EQ(result.exitCode, 0) << result.message;
    EXPECT_FALSE(log.Contains("plays silently"));
    EXPECT_EQ(UnlockedRooms(), 1) << "the room was not bought";
    EXPECT_GT(Loudest(capture), 1000) << "the purchase made no sound";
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
