/*
 * Opens an SDL window with an OpenGL context, visible or offscreen, and owns both along with the
 * render device that draws through them. Create starts the video system, window, context and
 * render device in that order, and the destructor takes them down in reverse. In between,
 * PumpEvents keeps the size and the running state current, Present shows a frame and ReadPixels
 * copies one back for WritePng. A process-wide flag holds the number of devices to one.
 */
#include "engine/render/GraphicsDevice.h"

#include "engine/core/Log.h"
#include "engine/render/GlRenderDevice.h"
#include "engine/render/detail/Gl.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <stb/stb_image_write.h>

namespace engine {

namespace {
// Set once a context exists and cleared by the destructor, so a failed Create can be tried again.
// It is a plain flag without a lock.
bool g_deviceExists = false;
} // namespace

// Each failure undoes the steps already taken, in reverse order, before it returns null.
std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(const GraphicsDeviceOptions& options,
                                                       std::string& error) {
    if (g_deviceExists) {
        error = "a graphics device already exists in this process";
        return nullptr;
    }
    // SDL picks its video driver during initialization, so the hint has to come first.
    if (options.headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3); // WebGL2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // Context and framebuffer attributes are requests that SDL reads when the window and context
    // are made, so all of them are set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Anti-aliasing is done in our own targets, so the default framebuffer stays single-sampled
    // and the quality level can change without a new window.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    if (options.headless)
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice());
    device->m_window = window;
    device->m_context = context;
    device->m_headless = options.headless;
    // The drawable size is in pixels and can exceed the requested window size on high-density
    // displays. Viewports and readbacks need pixels.
    SDL_GL_GetDrawableSize(window, &device->m_width, &device->m_height);
    // glGetString returns null on failure, and a std::string must not be built from null.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device->m_rendererName = renderer ? renderer : "unknown";
    g_deviceExists = true;
    // Made last, because its constructor calls GL and keeps a reference to this device.
    device->m_renderDevice = std::make_unique<GlRenderDevice>(*device);
    return device;
}

// The render device goes while the context still exists, the context before its window, and the
// flag last, so a new device can only start after everything is down.
GraphicsDevice::~GraphicsDevice() {
    m_renderDevice.reset(); // what outlives the context is forgotten, not deleted

    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_deviceExists = false;
}

RenderDevice& GraphicsDevice::renderDevice() {
    return *m_renderDevice;
}

// Empties the whole queue even after a quit event, so a resize behind it still updates the size.
bool GraphicsDevice::PumpEvents() {
    SDL_Event event;
    bool running = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
        if (event.type == SDL_RENDER_DEVICE_RESET) {
            Log::Error("The OpenGL context was lost; the game has to stop.");
            m_contextLost = true;
            running = false;
        }
    }
    // The function pointer is null where the driver does not offer reset reporting, so it is
    // tested before the call. This catches a loss that arrives without an SDL event.
    if (glGetGraphicsResetStatus && glGetGraphicsResetStatus() != GL_NO_ERROR) {
        Log::Error("The OpenGL context was lost; the game has to stop.");
        m_contextLost = true;
        running = false;
    }
    return running;
}

void GraphicsDevice::RefreshDrawableSize() {
    if (m_window)
        SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
}

void GraphicsDevice::Present() {
    if (!m_headless)
        SDL_GL_SwapWindow(m_window);
}

// A failed headless resize is logged and leaves the old window, context and size in use.
void GraphicsDevice::Resize(int width, int height) {
    if (!m_headless) {
        SDL_SetWindowSize(m_window, width, height);
        SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
        return;
    }
    // The offscreen driver keeps a window's surface at the size it was made with, whatever
    // SDL_SetWindowSize reports: the context moves to a new hidden window of the new size instead,
    // keeping every GL object it owns.
    SDL_Window* resized = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                           height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!resized || SDL_GL_MakeCurrent(resized, static_cast<SDL_GLContext>(m_context)) != 0) {
        // SDL_GetError is read before the cleanup below, whose SDL calls could replace the
        // message.
        Log::Error(std::string("The headless display cannot take the size ") + std::to_string(width) + "x" +
                   std::to_string(height) + ": " + SDL_GetError() + "; it keeps its size");
        if (resized)
            SDL_DestroyWindow(resized);
        // The failed switch may have left the context detached, so it is made current on the old
        // window again.
        SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
        return;
    }
    // The old window goes only after the context has moved off it.
    SDL_DestroyWindow(m_window);
    m_window = resized;
    SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
}

// Resizes rgba to width * height * 4 bytes. Rows are then swapped in pairs from the outside in:
// with a height of 5, row 0 trades with 4 and 1 with 3, while row 2 stays. The read framebuffer is
// left on the display.
void GraphicsDevice::ReadPixels(std::vector<uint8_t>& rgba) const {
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(m_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom-up; images are stored top-down.
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes),
                         rgba.begin() + static_cast<std::ptrdiff_t>((m_height - 1 - y) * rowBytes));
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Refuses a buffer too short for the image: 2 by 2 pixels need 16 bytes. Extra bytes are
    // accepted and not written. The product is computed in size_t so large sizes do not overflow
    // int.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error(path + ": no image to write");
        return false;
    }
    // The last argument is the distance between rows in bytes, here without padding.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error(path + ": cannot write the PNG file");
        return false;
    }
    return true;
}

} // namespace engine
