// Runs of the game as the executable makes them. One that cannot save its progress says so:
// headless with one line and a non-zero exit status at the end; in a window with a notice over the
// level that stays until the player dismisses it.

#include "app/Game.h"
#include "app/SavingNotice.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/storage/FileFaults.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/LevelFixture.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace {

using file_faults::Call;
using file_faults::ScopedFault;

// The preference written before each run and read back after it, to show that earlier progress
// survived.
constexpr std::string_view kMoneyKey = "PLAYER_MONEY";

// Binary mode keeps the bytes exactly as stored, so that two reads can be compared. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

app::RunResult RunHeadless(const std::filesystem::path& dataDir,
                           const std::filesystem::path& content = PLUMBROOK_CONTENT_DIR) {
    // No OpenGL: the run plays without drawing, as on a machine without a GPU.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    app::Options options;
    options.headless = true;
    // Game time after which the run ends by itself; nothing else here would stop it.
    options.seconds = 0.25;
    options.dataDir = dataDir;
    options.contentDir = content;
    return app::RunGame(options);
}

TEST(SavingProgress, AHeadlessRunThatCouldNotSaveEndsWithOneLineAndAFailureStatus) {
    struct Case {
        const char* what;
        // Prepares the folder for one case. The two optionals arrive empty and belong to the
        // caller, so whatever a case puts in them stays alive during the run and not just during
        // this call.
        std::function<void(const std::filesystem::path& dir, std::optional<engine::Storage>& other,
                           std::optional<ScopedFault>& fault)>
            arrange;
        const char* said; // empty: the run saves
    };
    const Case cases[] = {
        {"a usable data folder", [](auto&, auto&, auto&) {}, ""},
        {"a data folder that is a file",
         [](const std::filesystem::path& dir, auto&, auto&) {
             std::filesystem::remove(dir / "preferences.json");
             std::filesystem::remove_all(dir);
             // The folder's path is now a regular file. That makes the is_directory test further
             // down false, so this case skips the checks on the saved preferences, which it has
             // deleted itself.
             std::ofstream(dir) << "not a folder";
         },
         "the data folder "},
        {"a data folder in use by another game",
         [](const std::filesystem::path& dir, std::optional<engine::Storage>& other, auto&) {
             // A second Storage on the same folder, kept open in the caller's optional while the
             // game tries to use it.
             other.emplace(dir);
         },
         "another running game is using the data folder "},
        {"a read-only data folder",
         [](const std::filesystem::path&, auto&, std::optional<ScopedFault>& fault) {
             // Only the lock file's opening fails, with EROFS, whose system text is the "Read-only
             // file system" expected below. The folder itself stays writable, so the test needs no
             // special mount or permissions.
             fault.emplace(Call::Open, "plumbrook.lock", EROFS);
         },
         "cannot be written (Read-only file system)"},
        {"preferences that cannot be read",
         [](const std::filesystem::path&, auto&, std::optional<ScopedFault>& fault) {
             // The file exists and is intact, but reading it fails with EIO. A game that took this
             // for an empty file would overwrite the player's progress, so the run has to leave it
             // alone and report it.
             fault.emplace(Call::Read, "preferences.json", EIO, 1);
         },
         "preferences.json could not be read; it is left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir parent("plumbrook-unsaved");
        const std::filesystem::path dir = parent.Path() / "data";
        {
            // Plays the part of an earlier session. The block closes this storage before the
            // file's bytes are read and before the run opens the same folder.
            engine::Storage earlier(dir);
            earlier.Preferences().SetInt(kMoneyKey, 777);
        }
        // Taken before arrange, so neither a fault nor a second storage can affect the reference
        // copy.
        const std::string saved = ReadBytes(dir / "preferences.json");
        app::RunResult result;
        {
            // Both end with this block. The checks after it read preferences.json and open the
            // folder again, which a live fault or a second storage could still prevent.
            std::optional<engine::Storage> other;
            std::optional<ScopedFault> fault;
            c.arrange(dir, other, fault);
            result = RunHeadless(dir);
        }
        // An empty text marks the case that must succeed: exit code 0 and no message at all.
        if (*c.said == '\0') {
            EXPECT_EQ(result.exitCode, 0) << result.message;
            EXPECT_EQ(result.message, "");
            continue;
        }
        EXPECT_EQ(result.exitCode, app::kNotSavedExitCode);
        EXPECT_TRUE(result.message.starts_with("progress of this run was not saved: ")) << result.message;
        EXPECT_NE(result.message.find(c.said), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line";
        if (std::filesystem::is_directory(dir)) {
            EXPECT_EQ(ReadBytes(dir / "preferences.json"), saved)
                << "what could not be saved over is untouched";
            // Equal bytes show that the run wrote nothing; opening the folder afresh also shows
            // that it is usable again once the obstacle is gone, with the 777 still in it.
            EXPECT_EQ(engine::Storage(dir).Preferences().GetInt(kMoneyKey, 0), 777);
        }
    }
}

// A broken content file is one log line, however many parts hear of it.
TEST(ContentProblems, ABrokenContentFileIsOneLogLine) {
    // The broken file goes into a copy, so the real content folder, which other tests load, is
    // never touched.
    test::TempDir dir("plumbrook-content");
    std::filesystem::copy(PLUMBROOK_CONTENT_DIR, dir.Path() / "content",
                          std::filesystem::copy_options::recursive);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // run scans the folder.
    std::ofstream(dir.Path() / "content" / "broken.json") << "{ not json";
    // Has to exist before the run starts, since the lines it is asked for are logged during the
    // run.
    engine::LogCapture log;
    const app::RunResult result = RunHeadless(dir.Path() / "data", dir.Path() / "content");
    // A file that does not parse is reported but does not end the run with a failure.
    EXPECT_EQ(result.exitCode, 0) << result.message;
    size_t lines = 0;
    // Each line adds 0 or 1, so a line that names the file twice still counts once.
    for (const engine::LogCapture::Line& line : log.Lines())
        lines += line.text.find("broken.json") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

class SavingNoticeTest : public LevelFixture {
protected:
    // Searches depth first below root and returns the first object with that name, or null when
    // there is none. The root itself is not compared. Inactive objects are found too, which the
    // check on a hidden Quit button relies on.
    engine::GameObject* Named(engine::GameObject& root, std::string_view name) {
        for (engine::Transform* child : root.transform().children()) {
            if (child->gameObject().name() == name)
                return &child->gameObject();
            if (engine::GameObject* found = Named(child->gameObject(), name))
                return found;
        }
        return nullptr;
    }

    // A finger tap on the middle of an element of the notice, through the input state.
    void Tap(engine::Canvas& canvas, engine::GameObject& target) {
        // Brings the element rectangles up to date first; the tap position is computed from them.
        canvas.UpdateLayout();
        const engine::Canvas::Element* element = canvas.Find(target);
        ASSERT_NE(element, nullptr);
        // Layout is in canvas units and pointer events are in screen units, hence the factor: a
        // centre at (100, 50) with a scale of 2 is tapped at (200, 100).
        const glm::vec2 at = element->canvasRect.center() * canvas.scaleFactor();
        using engine::InputEvent;
        using engine::InputEventKind;
        // Press and release each get a frame of their own, so the interface sees the finger down
        // before it sees it lifted. BeginFrame comes before Apply so that the event belongs to the
        // new frame.
        for (InputEventKind kind : {InputEventKind::PointerDown, InputEventKind::PointerUp}) {
            engine::Input().BeginFrame();
            engine::Input().Apply(InputEvent::Pointer(kind, 0, at));
            runner->RunFrames(1);
        }
    }

    engine::ScopedInput input;
};

TEST_F(SavingNoticeTest, TheNoticeCoversTheLevelUntilThePlayerDismissesIt) {
    // Each round builds a new notice, because one that has been shown does not show again.
    for (const bool offerQuit : {false, true}) {
        SCOPED_TRACE(offerQuit ? "another game holds the folder" : "the folder cannot be written");
        app::SavingNotice notice(*scene, *assets);
        Frames(2);
        EXPECT_EQ(notice.onScreen(), nullptr);
        notice.Show("the data folder /nowhere cannot be used", offerQuit);
        Frames(2);
        engine::GameObject* shown = notice.onScreen();
        ASSERT_NE(shown, nullptr);
        auto* canvas = shown->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->isActiveAndEnabled());
        // Counts the other canvases with an equal or higher order. Ties count as well, so the
        // notice must be strictly on top.
        int above = 0;
        for (engine::Canvas* other : engine::Canvas::All())
            above += other != canvas && other->sortingOrder() >= canvas->sortingOrder();
        EXPECT_EQ(above, 0) << "drawn over every other canvas";
        auto* message = Named(*shown, "Message")->GetComponent<engine::Text>();
        // The reason is passed in as a fragment; the notice turns it into a sentence with a
        // capital letter and a full stop.
        EXPECT_TRUE(message->text().starts_with("The data folder /nowhere cannot be used."))
            << message->text();
        // The button exists in both rounds and is merely inactive when quitting is not offered.
        EXPECT_EQ(Named(*shown, "Quit")->activeInHierarchy(), offerQuit);

        Frames(120);
        EXPECT_EQ(notice.onScreen(), shown) << "it stays until dismissed";
        // A second call while the notice is up must not replace the text the player is reading.
        notice.Show("a second reason", offerQuit);
        EXPECT_EQ(message->text().find("second"), std::string::npos) << "shown once";
        Tap(*canvas, *Named(*shown, "Dismiss"));
        EXPECT_EQ(notice.onScreen(), nullptr);
        // onScreen() goes back to null on dismissal, while shown() stays true.
        EXPECT_TRUE(notice.shown());
    }
}

} // namespace
