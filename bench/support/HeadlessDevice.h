#pragma once
// The one headless GraphicsDevice of a benchmark program (Mesa's offscreen driver: the code path a
// window takes), made on first use; null, with one line on stderr, where there is no OpenGL.

#include "engine/render/GraphicsDevice.h"

#include <cstdio>
#include <memory>
#include <string>

namespace bench {

inline engine::GraphicsDevice* HeadlessDevice(int width, int height) {
    static std::unique_ptr<engine::GraphicsDevice> device = [width, height] {
        engine::GraphicsDeviceOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        std::string error;
        auto made = engine::GraphicsDevice::Create(options, error);
        if (!made)
            std::fprintf(stderr, "no OpenGL context (%s)\n", error.c_str());
        return made;
    }();
    return device.get();
}

} // namespace bench
