#pragma once
// The sound of a run. A window plays through SDL2_mixer on the system's audio device; a run
// without one is silent, unless an audio driver was chosen explicitly (SDL_AUDIODRIVER, such as
// "disk" to capture what a headless run sounds like). Either silent case is one log line.

#include "engine/audio/AudioSystem.h"

#include <memory>

namespace app {

std::unique_ptr<engine::AudioBackend> MakeGameAudioBackend(bool windowed);

} // namespace app
