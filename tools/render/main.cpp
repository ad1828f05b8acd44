// plumbrook-render: renders a scene of the content folder headless and writes it as a PNG.
//   plumbrook-render [--content=DIR] [--scene=scenes/render_demo.json] [--out=render_demo.png]
//                    [--width=1280] [--height=720] [--frames=3] [quality options, see RenderQuality.h]

#include "GameTypes.h"
#include "engine/core/Log.h"
#include "engine/host/LevelRuntime.h"
#include "engine/render/RenderQuality.h"
#include "engine/storage/DataDirectory.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef PLUMBROOK_DEFAULT_CONTENT_DIR
// Used only when the build defines no folder of its own. Being a relative path, it is resolved
// against the working directory.
#define PLUMBROOK_DEFAULT_CONTENT_DIR "content"
#endif

namespace {
// Scans the arguments in order and returns the first match, so a repeated option keeps its
// earliest non-empty value.
std::string Option(int argc, char** argv, std::string_view key, std::string fallback) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The length test comes first because it keeps the later index in range. It also demands
        // at least one character after the equals sign: for key "out", "--out=" has 6 characters,
        // which is not more than 3 + 3, so it is skipped, while "--out=a" yields "a".
        if (arg.size() > key.size() + 3 && arg.substr(0, 2) == "--" && arg.substr(2, key.size()) == key &&
            arg[key.size() + 2] == '=')
            return std::string(arg.substr(key.size() + 3));
    }
    return fallback;
}

int IntOption(int argc, char** argv, std::string_view key, int fallback) {
    // The fallback travels as text too, so an absent option parses back to the same number and
    // needs no separate branch.
    std::string text = Option(argc, argv, key, std::to_string(fallback));
    int value = fallback;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text with no leading number, such as "abc", and numbers too large for an int set an error
    // code; 0 and negatives parse but are refused here. Each case logs an error and carries on
    // with the fallback.
    if (result.ec != std::errc() || value <= 0) {
        engine::Log::Error("--" + std::string(key) + "=" + text + ": expected a positive number, using " +
                           std::to_string(fallback));
        return fallback;
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path content = Option(argc, argv, "content", PLUMBROOK_DEFAULT_CONTENT_DIR);
    const std::string scenePath = Option(argc, argv, "scene", "scenes/render_demo.json");
    const std::string out = Option(argc, argv, "out", "render_demo.png");
    // A render neither reads nor touches a player's progress.
    const engine::TemporaryDataDirectory dataFolder("plumbrook-render");
    if (dataFolder.path().empty()) {
        std::fprintf(stderr, "plumbrook-render: cannot make a data folder\n");
        return 1;
    }

    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::LevelRuntimeOptions options;
    options.content = content;
    options.dataDirectory = dataFolder.path();
    options.scene = scenePath;
    options.drawing = engine::LevelRuntimeOptions::Drawing::Headless;
    options.deviceOptions.width = IntOption(argc, argv, "width", 1280);
    options.deviceOptions.height = IntOption(argc, argv, "height", 720);
    // Captures argc and argv by reference, which holds because main's parameters outlive the
    // runtime that keeps this callback.
    options.adjustQuality = [&](engine::RenderQuality& quality) { quality.ApplyArguments(argc, argv); };
    // The options are moved from here, so set every field above this line. Declared after
    // dataFolder, the runtime is destroyed before it.
    engine::LevelRuntime runtime(std::move(options));
    engine::RenderSystem* renderer = runtime.renderer();
    if (!renderer) {
        std::fprintf(stderr, "plumbrook-render: no OpenGL context (%s)\n", runtime.deviceError().c_str());
        // Exit code 2 is kept for a missing renderer; the other failures return 1.
        return 2;
    }
    runtime.Open();
    if (!runtime.Load()) {
        std::fprintf(stderr, "plumbrook-render: cannot load %s\n", scenePath.c_str());
        return 1;
    }
    // IntOption returns a positive number here, so the cast to unsigned cannot wrap.
    runtime.RunFrames(static_cast<uint64_t>(IntOption(argc, argv, "frames", 3)));
    if (!renderer->SaveScreenshot(out))
        return 1;
    const engine::GraphicsDevice& device = *runtime.device();
    std::printf("%s: %dx%d, quality %s, %d draw calls (%d for shadows), on %s\n", out.c_str(), device.width(),
                device.height(), renderer->quality().name.c_str(), renderer->stats().drawCalls,
                renderer->stats().shadowDrawCalls, device.rendererName().c_str());
    return 0;
}
