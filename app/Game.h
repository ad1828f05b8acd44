#pragma once
// One run of the game: content, stores, the level scene, input, rendering and the frame loop,
// as the command line asked for. main() only turns the result into an exit code.

#include "app/Options.h"

#include <memory>
#include <string>

namespace engine {
class Host;
}

namespace app {

// A run that ended normally but could not save all its progress.
inline constexpr int kNotSavedExitCode = 5;

struct RunResult {
    int exitCode = 0;
    std::string message; // one line for the user; empty when there is nothing to say
};

// A run made frame by frame, for a caller that owns the loop (a browser page's frame callback).
// Frame returns false once the run is over (or could not start); Finish then ends it once.
class GameRun {
public:
    explicit GameRun(const Options& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool Frame();
    RunResult Finish();
    // The running game's host; null when the run could not start.
    engine::Host* host();

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};

// Frames until the run is over.
RunResult RunGame(const Options& options);

// Asks a running game to quit cleanly after the current frame (signal handlers call it).
void RequestQuit();
// Asks a running game with --dump-state to write its state after the current frame (SIGUSR1).
void RequestStateDump();

} // namespace app
