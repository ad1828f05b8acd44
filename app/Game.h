#pragma once
// One run of the game: content, stores, the level scene, input, rendering and the frame loop,
// as the command line asked for. main() only turns the result into an exit code.

#include "app/Options.h"

#include <string>

namespace app {

// A run that ended normally but could not save all its progress.
inline constexpr int kNotSavedExitCode = 5;

struct RunResult {
    int exitCode = 0;
    std::string message; // one line for the user; empty when there is nothing to say
};

RunResult RunGame(const Options& options);

// Asks a running game to quit cleanly after the current frame (signal handlers call it).
void RequestQuit();
// Asks a running game with --dump-state to write its state after the current frame (SIGUSR1).
void RequestStateDump();

} // namespace app
