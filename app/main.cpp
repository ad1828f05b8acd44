/*
 * Turns the command line into one run of the game and an exit code: 2 for a bad option, 0 after
 * help or version text, otherwise the code RunGame returns. Signals are passed on as requests to
 * the app.
 */
#include "app/Game.h"
#include "app/Options.h"

#include <csignal>
#include <cstdio>

namespace {
extern "C" void OnQuitSignal(int) {
    app::RequestQuit();
}
extern "C" void OnDumpSignal(int) {
    app::RequestStateDump();
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    auto parsed = app::ParseOptions(arguments);
    if (auto* error = std::get_if<app::OptionError>(&parsed)) {
        std::fprintf(stderr, "plumbrook: %s\n", error->message.c_str());
        return 2;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    if (options.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    }
    // Installed only once a run is certain, so the early exits above keep the default signal
    // handling.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGUSR1, OnDumpSignal);
    const app::RunResult result = app::RunGame(options);
    if (!result.message.empty())
        std::fprintf(result.exitCode == 0 ? stdout : stderr, "plumbrook: %s\n", result.message.c_str());
    return result.exitCode;
}
