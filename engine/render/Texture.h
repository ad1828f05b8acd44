#pragma once
// Textures the renderer samples and draws into. Each texture has a small id (index + generation)
// that property blocks and materials store; an id whose texture was destroyed resolves to nothing
// and the renderer binds its white default instead. Device objects are made at construction on the
// active device (engine/render/RenderDevice.h); without one a texture keeps its CPU side only and draws
// nothing.

#include "engine/content/EnumNames.h"
#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureFormat : uint8_t { RGBA8, SRGBA8, RGBA16F, Depth };
enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };

template <> struct EnumNames<FilterMode> {
    static constexpr std::pair<FilterMode, std::string_view> values[] = {
        {FilterMode::Point, "Point"},
        {FilterMode::Bilinear, "Bilinear"},
        {FilterMode::Trilinear, "Trilinear"}};
};
template <> struct EnumNames<WrapMode> {
    static constexpr std::pair<WrapMode, std::string_view> values[] = {{WrapMode::Repeat, "Repeat"},
                                                                       {WrapMode::Clamp, "Clamp"}};
};
template <> struct EnumNames<TextureFormat> {
    static constexpr std::pair<TextureFormat, std::string_view> values[] = {
        {TextureFormat::RGBA8, "RGBA32"},
        {TextureFormat::SRGBA8, "SRGBA32"},
        {TextureFormat::RGBA16F, "RGBAHalf"},
        {TextureFormat::Depth, "Depth"}};
};

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Never 0 for a live texture; 0 means "no texture" wherever an id is stored.
    uint32_t id() const { return m_id; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    FilterMode filterMode() const { return m_filter; }
    WrapMode wrapMode() const { return m_wrap; }
    void SetFilterMode(FilterMode mode);
    void SetWrapMode(WrapMode mode);
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // The live texture with this id, or null.
    static Texture* Resolve(uint32_t id);

    // Renderer internals: the device's handle (0 without a device) and the texture's kind.
    uint32_t handle() const { return m_handle; }
    TextureKind kind() const { return m_kind; }

protected:
    Texture(TextureKind kind, int width, int height, FilterMode filter, WrapMode wrap);
    void ApplySampling(bool hasMips) const;

    RenderDevice* m_device = nullptr;
    uint32_t m_handle = 0;
    TextureKind m_kind;
    int m_width;
    int m_height;
    FilterMode m_filter;
    WrapMode m_wrap;

private:
    uint32_t m_id = 0;
    std::string m_name;
};

// A 2D texture with pixels on the CPU (RGBA8, rows from v = 0 upward); Apply uploads them.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, FilterMode filter = FilterMode::Bilinear,
              WrapMode wrap = WrapMode::Repeat, bool mipmaps = false);
    // Reads a PNG (or any format stb_image knows) into RGBA8, uploaded; null and one log line naming
    // the file when it cannot be read.
    static std::unique_ptr<Texture2D> Load(const std::string& path, FilterMode filter = FilterMode::Bilinear,
                                           WrapMode wrap = WrapMode::Repeat, bool mipmaps = false);

    glm::u8vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::u8vec4 rgba);
    void Fill(glm::u8vec4 rgba);
    const std::vector<glm::u8vec4>& pixels() const { return m_pixels; }
    std::vector<glm::u8vec4>& pixels() { return m_pixels; }
    void Apply();

private:
    std::vector<glm::u8vec4> m_pixels;
    bool m_mipmaps;
};

// A texture the GPU draws into, with an optional depth buffer. Depth-format textures are depth only.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::RGBA8,
                  FilterMode filter = FilterMode::Bilinear, WrapMode wrap = WrapMode::Clamp);
    ~RenderTexture() override;

    int depthBits() const { return m_depthBits; }
    TextureFormat format() const { return m_format; }
    // Binds it as the draw target with a viewport over the whole texture.
    void Bind() const;
    // The device's target handle.
    uint32_t target() const { return m_target; }
    // RGBA8 textures: reads back every texel, rows from v = 0 upward.
    void ReadPixels(std::vector<glm::u8vec4>& out) const;

private:
    int m_depthBits;
    TextureFormat m_format;
    uint32_t m_target = 0;
};

// Equally sized RGBA8 slices in one array texture.
class Texture2DArray final : public Texture {
public:
    Texture2DArray(int width, int height, int depth, bool mipmaps = false,
                   FilterMode filter = FilterMode::Bilinear, WrapMode wrap = WrapMode::Clamp);

    int depth() const { return m_depth; }
    int anisoLevel() const { return m_aniso; }
    void SetAnisoLevel(int level) { m_aniso = level; }
    // False (nothing copied) when the slice is out of range or the pixel count does not match.
    bool SetPixels(int slice, const std::vector<glm::u8vec4>& pixels);
    void Apply();

private:
    int m_depth;
    bool m_mipmaps;
    int m_aniso = 1;
    std::vector<glm::u8vec4> m_pixels;
};

} // namespace engine
