#pragma once
// The GL device: an SDL2 window with an OpenGL 3.3 core (or newer) context, or the same through
// SDL's offscreen video driver when headless (a real GL context with a default framebuffer and no
// display). The choice is made at creation and every other path is the same. One device exists
// per process; all GL calls stay on the thread that created it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class GlRenderDevice;
class RenderDevice;

struct GraphicsDeviceOptions {
    int width = 1280;
    int height = 720;
    bool headless = false;
    bool resizable = true;
    bool vsync = false;
    std::string title = "Plumbrook";
};

class GraphicsDevice {
public:
    // Null with the reason in error when no GL context can be made (no GPU, no display, a second device).
    static std::unique_ptr<GraphicsDevice> Create(const GraphicsDeviceOptions& options, std::string& error);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool headless() const { return m_headless; }
    const std::string& rendererName() const { return m_rendererName; }

    // Handles window events: returns false once the user closed the window or the context was lost
    // (then contextLost() tells which). Resizes update width() and height().
    bool PumpEvents();
    bool contextLost() const { return m_contextLost; }
    // Shows the finished frame (a no-op headless, where frames are only read back).
    void Present();
    // Reads the window's drawable size again, after the platform reported a resize.
    void RefreshDrawableSize();
    // Headless: gives the default framebuffer a new size (GL objects are kept). Windowed: resizes the
    // window; width() and height() then hold the drawable size the platform gave.
    void Resize(int width, int height);

    // Top-left origin, RGBA8, tightly packed; reads the default framebuffer.
    void ReadPixels(std::vector<uint8_t>& rgba) const;
    // The renderer's device on this window's context.
    RenderDevice& renderDevice();

private:
    GraphicsDevice() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_headless = false;
    bool m_contextLost = false;
    std::string m_rendererName;
    std::unique_ptr<GlRenderDevice> m_renderDevice;
};

// Writes RGBA8 pixels (top-left origin) as a PNG; false, logged with the path, on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine
