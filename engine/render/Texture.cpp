/*
 * Keeps the GL objects behind textures and a process-wide table that maps ids to live Texture
 * objects. The base constructor registers the id and, if a device exists, creates the GL name; a
 * zero m_glName later tells the upload and sampling methods to do nothing. Texture2D and
 * Texture2DArray edit pixels in memory and send them with Apply, while RenderTexture has no CPU
 * copy and allocates its storage and framebuffer at construction. These calls change GL's current
 * bindings and do not restore the earlier ones.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/detail/Gl.h"

#include <algorithm>

namespace engine {

namespace {

// Ids are (generation << 20) | (slot + 1): a destroyed texture's id never names its successor.
constexpr uint32_t kSlotBits = 20;
// The low 20 bits hold slot + 1 and the upper 12 the generation. Slot 0 at generation 1 gives
// 1048577; after that texture is destroyed, the next one in the slot gets 2097153.
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// A free slot has a null texture but keeps its generation, which is what tells old ids from new
// ones.
struct Slot {
    Texture* texture = nullptr;
    uint32_t generation = 1;
};

struct TextureTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;

    // Reuses the most recently freed slot before growing the table. The generation needs no change
    // here because Remove has already advanced it.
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
    // The id must come from Add and still be live: the slot is not checked, and a second removal
    // would put it on the free list twice.
    void Remove(uint32_t id) {
        uint32_t slot = (id & kSlotMask) - 1;
        slots[slot].texture = nullptr;
        // Generations run from 1 to 4095. After 4095 the mask gives 0, which is replaced by 1, so
        // no id has a zero generation and a small number such as 5 resolves to null.
        slots[slot].generation = (slots[slot].generation + 1) & ((1u << (32 - kSlotBits)) - 1);
        if (slots[slot].generation == 0)
            slots[slot].generation = 1;
        free.push_back(slot);
    }
    // Slot part 0 is the "no texture" id. A slot that has been freed or reused fails the
    // generation comparison, so a stale id yields null instead of the newer texture.
    Texture* Find(uint32_t id) const {
        uint32_t slotPlusOne = id & kSlotMask;
        if (slotPlusOne == 0 || slotPlusOne > slots.size())
            return nullptr;
        const Slot& slot = slots[slotPlusOne - 1];
        return slot.generation == (id >> kSlotBits) ? slot.texture : nullptr;
    }
};

// Built on first use, so a texture with static lifetime can register during start-up. The table is
// then complete before that texture is, and so is destroyed after it.
TextureTable& Table() {
    static TextureTable table;
    return table;
}

GLint GlWrap(WrapMode wrap) {
    return wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

} // namespace

// Sizes below 1 become 1, so derived classes must use m_width and m_height rather than their own
// arguments. The id is assigned with or without a device.
Texture::Texture(unsigned glTarget, int width, int height, FilterMode filter, WrapMode wrap)
    : m_glTarget(glTarget), m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_filter(filter),
      m_wrap(wrap) {
    m_id = Table().Add(this);
    if (detail::GlContextAlive())
        glGenTextures(1, &m_glName);
}

// Runs after the derived destructor, so a RenderTexture's framebuffer is deleted before the
// texture attached to it.
Texture::~Texture() {
    Table().Remove(m_id);
    if (m_glName && detail::GlContextAlive())
        glDeleteTextures(1, &m_glName);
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

// Leaves the texture bound on the active unit. The minifying filter must be set even without mips,
// because GL's default expects a mip chain and would treat the texture as incomplete.
void Texture::ApplySampling(bool hasMips) const {
    if (!m_glName)
        return;
    glBindTexture(m_glTarget, m_glName);
    // Without mips Trilinear behaves as Bilinear. With them, Point and Bilinear minify alike and
    // differ only when magnified.
    GLint minFilter = m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    if (hasMips)
        minFilter = m_filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(m_glTarget, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(m_glTarget, GL_TEXTURE_MAG_FILTER,
                    m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(m_glTarget, GL_TEXTURE_WRAP_S, GlWrap(m_wrap));
    glTexParameteri(m_glTarget, GL_TEXTURE_WRAP_T, GlWrap(m_wrap));
}

// Starts opaque white and uploads at once, so the texture can be sampled before anyone calls
// Apply.
Texture2D::Texture2D(int width, int height, FilterMode filter, WrapMode wrap, bool mipmaps)
    : Texture(GL_TEXTURE_2D, width, height, filter, wrap), m_mipmaps(mipmaps) {
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), glm::u8vec4(255));
    Apply();
}

// Coordinates outside the image read the nearest edge texel: in a 4x4 texture (-1, 9) becomes (0,
// 3), index 12. SetPixel ignores such coordinates instead.
glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, glm::u8vec4 rgba) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = rgba;
}

void Texture2D::Fill(glm::u8vec4 rgba) {
    std::fill(m_pixels.begin(), m_pixels.end(), rgba);
}

// Sends the whole image, and GL reads width times height texels from m_pixels, so code that edits
// through pixels() must not shrink the vector.
void Texture2D::Apply() {
    if (!m_glName)
        return;
    glBindTexture(GL_TEXTURE_2D, m_glName);
    // Rows are tightly packed; this overrides whatever alignment earlier uploads left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_pixels.data());
    if (m_mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    ApplySampling(m_mipmaps);
}

// The null data pointers below reserve storage without filling it, so the contents are undefined
// until something is drawn or cleared.
RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format, FilterMode filter,
                             WrapMode wrap)
    : Texture(GL_TEXTURE_2D, width, height, filter, wrap), m_depthBits(depthBits), m_format(format) {
    if (!m_glName)
        return;
    glBindTexture(GL_TEXTURE_2D, m_glName);
    switch (format) {
    case TextureFormat::RGBA8:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        break;
    case TextureFormat::SRGBA8:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        break;
    case TextureFormat::RGBA16F:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, m_width, m_height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        break;
    case TextureFormat::Depth:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_width, m_height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        break;
    }
    ApplySampling(false);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (format == TextureFormat::Depth) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_glName, 0);
        // There is no colour attachment here, so colour output is switched off for this
        // framebuffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_glName, 0);
        // 1 to 16 bits give a 16-bit buffer and anything above gives 24; 0 means no depth buffer.
        // Depth-format textures never get here, so depthBits allocates nothing for them.
        if (depthBits > 0) {
            glGenRenderbuffers(1, &m_depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER,
                                  depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, m_width,
                                  m_height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        }
    }
    // Has to run while the framebuffer is still bound. A refusal is only logged, and the object
    // remains in existence.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("RenderTexture " + std::to_string(m_width) + "x" + std::to_string(m_height) +
                   ": the GL driver refused this target format");
    // Returns to the default framebuffer, not the one bound before, so a caller in the middle of
    // drawing must bind its target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTexture::~RenderTexture() {
    if (!detail::GlContextAlive())
        return;
    if (m_depthBuffer)
        glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
}

void RenderTexture::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

void RenderTexture::ReadPixels(std::vector<glm::u8vec4>& out) const {
    // Sized and zeroed first, so the early return still leaves a full image of transparent black.
    out.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), glm::u8vec4(0));
    if (!m_framebuffer || m_format == TextureFormat::Depth)
        return;
    // Only the read binding is touched, so the current draw target survives the call.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Starts as transparent black in memory only; unlike Texture2D, nothing reaches GL until Apply.
Texture2DArray::Texture2DArray(int width, int height, int depth, bool mipmaps, FilterMode filter,
                               WrapMode wrap)
    : Texture(GL_TEXTURE_2D_ARRAY, width, height, filter, wrap), m_depth(std::max(depth, 1)),
      m_mipmaps(mipmaps) {
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) *
                        static_cast<size_t>(m_depth),
                    glm::u8vec4(0));
}

bool Texture2DArray::SetPixels(int slice, const std::vector<glm::u8vec4>& pixels) {
    const size_t sliceSize = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (slice < 0 || slice >= m_depth || pixels.size() != sliceSize)
        return false;
    // Slices lie one after another: with 256x256 slices, slice 2 starts at texel 131072.
    std::copy(pixels.begin(), pixels.end(),
              m_pixels.begin() + static_cast<std::ptrdiff_t>(sliceSize * slice));
    return true;
}

// Uploads all slices in one call, so it is cheapest to fill them all with SetPixels and then call
// this once.
void Texture2DArray::Apply() {
    if (!m_glName)
        return;
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, m_width, m_height, m_depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_pixels.data());
    if (m_mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    ApplySampling(m_mipmaps);
}

} // namespace engine
