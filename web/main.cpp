// The game in a browser page: the same run as the executable's, stepped by the page's frame callback
// instead of a loop, with saved progress in the browser's persistent storage (web/pre.js mounts it
// at kDataDirectory and writes it back after each frame that changed a file). The page's test bridge
// reads the game through the few functions exported below.

#include "app/Game.h"
#include "data/PreferenceAsset.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"
#include "engine/render/Camera.h"
#include "logistics/ToiletPurchasable.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"

#include <cstdio>
#include <emscripten.h>
#include <memory>
#include <vector>

namespace {

constexpr const char* kDataDirectory = "/data";

std::unique_ptr<app::GameRun> g_run;
std::vector<ToiletRoom*> g_rooms;
std::vector<ToiletPurchasable*> g_spots;

bool g_running = false;

void Frame() {
    if (!g_running)
        return;
    const bool goOn = g_run->Frame();
    // The end-of-frame flush has written this frame's changes; the page copies them to its store.
    EM_ASM({ Module.plumbrookPersist(); });
    if (goOn)
        return;
    const app::RunResult result = g_run->Finish();
    EM_ASM({ Module.plumbrookPersist(); });
    if (!result.message.empty())
        std::fprintf(result.exitCode == 0 ? stdout : stderr, "plumbrook: %s\n", result.message.c_str());
    g_running = false;
    emscripten_cancel_main_loop();
}

} // namespace

extern "C" {

// A frame outside the display's rhythm: the page hid its tab, which gets no more frames.
EMSCRIPTEN_KEEPALIVE void plumbrook_frame_now() {
    Frame();
}

// The money the player holds, as the display shows it; -1 before the content is loaded.
EMSCRIPTEN_KEEPALIVE int plumbrook_money() {
    const engine::AssetDatabase* assets = engine::AssetDatabase::Current();
    const PPrefInt* money = assets ? assets->Find<PPrefInt>("player_money") : nullptr;
    return money ? money->Get() : -1;
}

// How many of the level's rooms are bought.
EMSCRIPTEN_KEEPALIVE int plumbrook_rooms_bought() {
    engine::Host* host = g_run ? g_run->host() : nullptr;
    if (!host || host->levels().empty())
        return -1;
    g_rooms.clear();
    host->levels().front()->FindObjectsOfType(g_rooms, true);
    int bought = 0;
    for (const ToiletRoom* room : g_rooms)
        bought += room->isUnlocked() ? 1 : 0;
    return bought;
}

// From the player to the purchase spot of the nearest room still for sale, on the screen in page
// pixels (axis 0: right, 1: down); 0 when there is none. A test steers the joystick along it.
EMSCRIPTEN_KEEPALIVE double plumbrook_spot_from_player(int axis) {
    engine::Host* host = g_run ? g_run->host() : nullptr;
    const engine::Camera* camera = engine::Camera::main();
    const Player* player =
        host && !host->levels().empty() ? host->levels().front()->FindObjectOfType<Player>() : nullptr;
    if (!player || !camera)
        return 0.0;
    g_spots.clear();
    host->levels().front()->FindObjectsOfType(g_spots);
    const glm::vec3 from = player->transform().position();
    const ToiletPurchasable* nearest = nullptr;
    for (const ToiletPurchasable* spot : g_spots)
        if (spot->price() > 0 && (!nearest || glm::distance(spot->transform().position(), from) <
                                                  glm::distance(nearest->transform().position(), from)))
            nearest = spot;
    if (!nearest)
        return 0.0;
    const glm::vec3 step =
        camera->WorldToScreenPoint(nearest->transform().position()) - camera->WorldToScreenPoint(from);
    return axis == 0 ? step.x : -step.y;
}

// Seconds of game time in the level: they stand still while the game is paused.
EMSCRIPTEN_KEEPALIVE double plumbrook_game_time() {
    engine::Host* host = g_run ? g_run->host() : nullptr;
    return host && !host->levels().empty() ? host->levels().front()->time().time : -1.0;
}

// Frames stepped since the page started.
EMSCRIPTEN_KEEPALIVE double plumbrook_frames() {
    engine::Host* host = g_run ? g_run->host() : nullptr;
    return host ? static_cast<double>(host->frameCount()) : 0.0;
}

} // extern "C"

int main() {
    app::Options options;
    options.dataDir = kDataDirectory;
    options.contentDir = "/content";
    options.width = EM_ASM_INT({ return Module.canvas.clientWidth * (window.devicePixelRatio || 1); });
    options.height = EM_ASM_INT({ return Module.canvas.clientHeight * (window.devicePixelRatio || 1); });
    g_run = std::make_unique<app::GameRun>(options);
    g_running = true;
    // Frames at the display's rate; main returns and the page keeps the run.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
