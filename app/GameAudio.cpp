/*
 * Picks a run's audio backend: SDL mixer for a window or a non-empty SDL_AUDIODRIVER, otherwise
 * the null backend, announced in the log.
 */
#include "app/GameAudio.h"

#include "engine/core/Log.h"

#include <cstdlib>

namespace app {

std::unique_ptr<engine::AudioBackend> MakeGameAudioBackend(bool windowed) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (windowed || (driver && *driver))
        return engine::MakeSdlMixerAudioBackend();
    engine::Log::Info("audio: no window, the game plays silently (SDL_AUDIODRIVER chooses a driver)");
    return engine::MakeNullAudioBackend();
}

} // namespace app
