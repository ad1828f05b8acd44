/*
 * Keeps textures on the device together with their editable pixels, and gives each texture an id
 * that can be resolved back to it. The base constructor registers the id and asks the active
 * device for a handle; the derived classes then supply size, format and pixels. Texture2D and
 * Texture2DArray collect edits in memory until Apply uploads them, while RenderTexture has no such
 * copy and is filled by drawing. Without a device the handle stays empty and uploads are skipped,
 * but ids and pixel edits still work.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <stb/stb_image.h>

namespace engine {

namespace {

// Ids are (generation << 20) | (slot + 1): a destroyed texture's id never names its successor.
constexpr uint32_t kSlotBits = 20;
// The low 20 bits hold the slot plus one, which leaves 12 bits for the generation.
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// One entry of the id table. It points at the texture without owning it; the texture adds and
// removes itself.
struct Slot {
    Texture* texture = nullptr;
    uint32_t generation = 1;
};

struct TextureTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;

    // Reuses the slot freed last before growing the table. The first texture gets slot 0 and
    // generation 1, so its id is (1 << 20) | 1 = 1048577.
    uint32_t Add(Texture* texture) {
        uint32_t slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[slot].texture = texture;
        return (slots[slot].generation << kSlotBits) | (slot + 1);
    }
    // Expects an id that Add returned and that is still in use; it is not checked here.
    void Remove(uint32_t id) {
        uint32_t slot = (id & kSlotMask) - 1;
        slots[slot].texture = nullptr;
        // Raising the generation makes old ids fail once the slot is reused: after 1048577 is
        // removed, slot 0 gives out 2097153. The count wraps within 12 bits and skips 0, so it
        // goes from 4095 to 1.
        slots[slot].generation = (slots[slot].generation + 1) & ((1u << (32 - kSlotBits)) - 1);
        if (slots[slot].generation == 0)
            slots[slot].generation = 1;
        free.push_back(slot);
    }
    // Returns null for 0, for a slot beyond the table and for an id whose generation has passed.
    Texture* Find(uint32_t id) const {
        uint32_t slotPlusOne = id & kSlotMask;
        if (slotPlusOne == 0 || slotPlusOne > slots.size())
            return nullptr;
        const Slot& slot = slots[slotPlusOne - 1];
        return slot.generation == (id >> kSlotBits) ? slot.texture : nullptr;
    }
};

// Built on first use, so a texture created during static initialisation already finds it, and it
// outlives such a texture because it was finished first.
TextureTable& Table() {
    static TextureTable table;
    return table;
}

PixelFormat PixelFormatOf(TextureFormat format) {
    switch (format) {
    case TextureFormat::RGBA8:
        return PixelFormat::RGBA8;
    case TextureFormat::SRGBA8:
        return PixelFormat::SRGBA8;
    case TextureFormat::RGBA16F:
        return PixelFormat::RGBA16F;
    case TextureFormat::Depth:
        return PixelFormat::Depth24;
    }
    return PixelFormat::RGBA8;
}

} // namespace

// Sizes below 1 are raised to 1, so later code can rely on at least one pixel. The device is
// remembered, because the handle belongs to it and not to whichever device is active later.
Texture::Texture(TextureKind kind, int width, int height, FilterMode filter, WrapMode wrap)
    : m_kind(kind), m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_filter(filter),
      m_wrap(wrap) {
    m_id = Table().Add(this);
    m_device = RenderDevice::Active();
    if (m_device)
        m_handle = m_device->CreateTexture();
}

// The id is given up even when there is no handle or the device has already gone.
Texture::~Texture() {
    Table().Remove(m_id);
    if (m_handle && RenderDevice::Alive(m_device))
        m_device->DestroyTexture(m_handle);
}

Texture* Texture::Resolve(uint32_t id) {
    return Table().Find(id);
}

void Texture::SetFilterMode(FilterMode mode) {
    m_filter = mode;
    ApplySampling(false);
}

void Texture::SetWrapMode(WrapMode mode) {
    m_wrap = mode;
    ApplySampling(false);
}

// hasMips must be true just when the mip levels exist: GL treats a texture as incomplete if its
// filter asks for levels it lacks. Both bilinear and trilinear count as linear; trilinear sets its
// own flag as well.
void Texture::ApplySampling(bool hasMips) const {
    if (!m_handle)
        return;
    SamplingState sampling;
    sampling.linear = m_filter != FilterMode::Point;
    sampling.mipmaps = hasMips;
    sampling.trilinear = m_filter == FilterMode::Trilinear;
    sampling.repeat = m_wrap == WrapMode::Repeat;
    m_device->SetSampling(m_handle, m_kind, sampling);
}

Texture2D::Texture2D(int width, int height, FilterMode filter, WrapMode wrap, bool mipmaps)
    : Texture(TextureKind::Flat, width, height, filter, wrap), m_mipmaps(mipmaps) {
    // Starts opaque white and is uploaded at once, so it can be drawn before anyone sets a pixel.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), glm::u8vec4(255));
    Apply();
}

// Returns null after logging when the image cannot be read. The caller owns the result.
std::unique_ptr<Texture2D> Texture2D::Load(const std::string& path, FilterMode filter, WrapMode wrap,
                                           bool mipmaps) {
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb deliver four bytes per pixel whatever the file holds, which the
    // copy below counts on.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        Log::Error(path + ": cannot read the image (" + std::string(stbi_failure_reason()) + ")");
        return nullptr;
    }
    auto texture = std::make_unique<Texture2D>(width, height, filter, wrap, mipmaps);
    texture->SetName(path);
    // Image files run top-down; texture rows run from v = 0 upward.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Flips the rows: with a height of 4, texture row 0 reads file row 3.
            const stbi_uc* p = data + (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                                       static_cast<size_t>(x)) *
                                          4;
            texture->SetPixel(x, y, glm::u8vec4(p[0], p[1], p[2], p[3]));
        }
    stbi_image_free(data);
    // The constructor uploaded plain white, so the real pixels need a second upload.
    texture->Apply();
    return texture;
}

// Coordinates outside the image read the nearest edge pixel, whereas SetPixel ignores them.
glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

// Changes the copy in memory; the device sees it after Apply. Fill works the same way.
void Texture2D::SetPixel(int x, int y, glm::u8vec4 rgba) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = rgba;
}

void Texture2D::Fill(glm::u8vec4 rgba) {
    std::fill(m_pixels.begin(), m_pixels.end(), rgba);
}

// The order matters: the mip levels are made from the image just uploaded, and sampling may ask
// for them once they exist.
void Texture2D::Apply() {
    if (!m_handle)
        return;
    m_device->SetTextureImage(m_handle, TextureKind::Flat, PixelFormat::RGBA8, m_width, m_height, 1,
                              m_pixels.data());
    if (m_mipmaps)
        m_device->GenerateMipmaps(m_handle, TextureKind::Flat);
    ApplySampling(m_mipmaps);
}

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format, FilterMode filter,
                             WrapMode wrap)
    : Texture(TextureKind::Flat, width, height, filter, wrap), m_depthBits(depthBits), m_format(format) {
    if (!m_handle)
        return;
    // No pixels are passed: this reserves the storage, which must exist before the target below is
    // created around it.
    m_device->SetTextureImage(m_handle, TextureKind::Flat, PixelFormatOf(format), m_width, m_height, 1,
                              nullptr);
    ApplySampling(false);
    TargetDescription description;
    description.texture = m_handle;
    description.depthTexture = format == TextureFormat::Depth;
    description.width = m_width;
    description.height = m_height;
    description.depthBits = depthBits;
    m_target = m_device->CreateTarget(description);
}

// Runs before the base destructor, so the target goes before the texture attached to it.
RenderTexture::~RenderTexture() {
    if (m_target && RenderDevice::Alive(m_device))
        m_device->DestroyTarget(m_target);
}

// The viewport is set too, because GL does not change it with the target and the previous one may
// have another size.
void RenderTexture::Bind() const {
    if (!m_device)
        return;
    m_device->BindTarget(m_target);
    m_device->SetViewport(glm::ivec4(0, 0, m_width, m_height));
}

// The output has width times height entries in every case; without a target, or for a depth
// texture, they stay zero.
void RenderTexture::ReadPixels(std::vector<glm::u8vec4>& out) const {
    out.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), glm::u8vec4(0));
    if (!m_target || m_format == TextureFormat::Depth)
        return;
    m_device->ReadTarget(m_target, m_width, m_height, out.data());
}

Texture2DArray::Texture2DArray(int width, int height, int depth, bool mipmaps, FilterMode filter,
                               WrapMode wrap)
    : Texture(TextureKind::Array, width, height, filter, wrap), m_depth(std::max(depth, 1)),
      m_mipmaps(mipmaps) {
    // Slices lie one after another and start fully transparent. Unlike Texture2D, nothing is
    // uploaded until Apply.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) *
                        static_cast<size_t>(m_depth),
                    glm::u8vec4(0));
}

// The pixel count must match a slice exactly, otherwise nothing changes and the result is false.
// For 4 by 4 slices, slice 2 starts at element 32.
bool Texture2DArray::SetPixels(int slice, const std::vector<glm::u8vec4>& pixels) {
    const size_t sliceSize = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (slice < 0 || slice >= m_depth || pixels.size() != sliceSize)
        return false;
    std::copy(pixels.begin(), pixels.end(),
              m_pixels.begin() + static_cast<std::ptrdiff_t>(sliceSize * slice));
    return true;
}

// Uploads all slices together, so it is cheaper to set several slices and then call this once.
void Texture2DArray::Apply() {
    if (!m_handle)
        return;
    m_device->SetTextureImage(m_handle, TextureKind::Array, PixelFormat::RGBA8, m_width, m_height, m_depth,
                              m_pixels.data());
    if (m_mipmaps)
        m_device->GenerateMipmaps(m_handle, TextureKind::Array);
    ApplySampling(m_mipmaps);
}

} // namespace engine
