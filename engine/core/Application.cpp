/*
 * Holds the frame rate target and vertical sync count in one process-wide record; setters store
 * values as given.
 */
#include "engine/core/Application.h"

namespace engine::Application {
namespace {
struct Settings {
    int targetFrameRate = -1;
    int vSyncCount = 1;
};
// Created on first call, so static initialisers elsewhere can use it.
Settings& Current() {
    static Settings settings;
    return settings;
}
} // namespace

int targetFrameRate() {
    return Current().targetFrameRate;
}
void SetTargetFrameRate(int framesPerSecond) {
    Current().targetFrameRate = framesPerSecond;
}
int vSyncCount() {
    return Current().vSyncCount;
}
void SetVSyncCount(int count) {
    Current().vSyncCount = count;
}

} // namespace engine::Application
