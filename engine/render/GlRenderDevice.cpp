/*
 * Carries out the renderer's drawing requests as OpenGL calls on the current context. Callers hold
 * plain GL names: programs and textures go straight to GL, while geometry and targets also have a
 * table entry naming the buffers or renderbuffers to delete with them. A mesh goes through
 * CreateGeometry, UploadGeometry and DrawIndexed in that order, and a texture needs storage from
 * SetTextureImage before it is updated or mipmapped. Blend, cull and depth state passes through
 * ApplyState, which compares it with m_state, so code that changes that state elsewhere must
 * update the cache, as Clear does, or call ForgetState.
 */
#include "engine/render/GlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/detail/Gl.h"

#include <algorithm>

namespace engine {

namespace {

GLenum TextureTarget(TextureKind kind) {
    return kind == TextureKind::Array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// Uploads and sampling changes bind on a unit of their own, so making or refreshing a texture in
// the middle of a draw's bindings (a font atlas that grew) never replaces what a draw samples.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 15;

// Leaves the upload unit active and the texture bound there. That is harmless to draws as long as
// they sample from units 0 to 14 and select their own unit, as BindTexture does.
void BindForUpload(GLenum target, uint32_t texture) {
    glActiveTexture(kUploadUnit);
    glBindTexture(target, texture);
}

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// The internal format is how GL stores the texels; format and type describe the caller's memory.
// An RGBA8 pixel is read as 4 bytes, an RGBA16F pixel as 8 and an R8 pixel as 1, so the pixel
// pointer given to an upload must match.
GlFormat FormatOf(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::SRGBA8:
        // Same bytes in memory as RGBA8, but the GPU converts the colour channels from sRGB to
        // linear when a shader samples them.
        return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::RGBA16F:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case PixelFormat::Depth24:
        return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case PixelFormat::R8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    }
    // Reached only by a value without a case above. A new PixelFormat needs its own case, or it is
    // uploaded as RGBA8.
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Translates the type GL reports for an active uniform. Types without a case become Other, which
// SetUniform ignores.
UniformType TypeOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
        return UniformType::Float;
    case GL_FLOAT_VEC2:
        return UniformType::Vec2;
    case GL_FLOAT_VEC3:
        return UniformType::Vec3;
    case GL_FLOAT_VEC4:
        return UniformType::Vec4;
    case GL_INT:
        return UniformType::Int;
    case GL_BOOL:
        return UniformType::Bool;
    case GL_FLOAT_MAT3:
        return UniformType::Mat3;
    case GL_FLOAT_MAT4:
        return UniformType::Mat4;
    case GL_SAMPLER_2D:
        return UniformType::Sampler2D;
    case GL_SAMPLER_2D_ARRAY:
        return UniformType::Sampler2DArray;
    case GL_SAMPLER_2D_SHADOW:
        return UniformType::Sampler2DShadow;
    default:
        return UniformType::Other;
    }
}

// On failure the compiler's message is appended to log behind its stage name, so one log can hold
// the errors of both stages. The shader object exists either way, and the caller must delete it.
bool Compile(GLenum kind, const std::string& source, GLuint& shader, std::string& log) {
    shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating NUL in the length and may report 0 for an empty log. At least one
    // byte is kept so the buffer is a valid string, and going through c_str() below drops the NUL.
    std::string text2(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text2.data());
    log += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(text2.c_str());
    return false;
}

} // namespace

// Needs a current context, since it calls GL at once. Clockwise triangles become the front faces,
// so CullMode::Back drops the counter-clockwise ones; the winding is set only here and is not part
// of the cached state.
GlRenderDevice::GlRenderDevice(const GraphicsDevice& display) : m_display(display) {
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
}

// Issues no GL calls: the handle tables are dropped, and objects not destroyed by then go with the
// context.
GlRenderDevice::~GlRenderDevice() = default;

const char* GlRenderDevice::shaderVersionLine() const {
    return detail::kShaderVersionLine;
}

int GlRenderDevice::width() const {
    return m_display.width();
}

int GlRenderDevice::height() const {
    return m_display.height();
}

// The rows come out top-down, and the read framebuffer is left on the display.
void GlRenderDevice::ReadDisplay(std::vector<uint8_t>& rgba) const {
    m_display.ReadPixels(rgba);
}

// Returns 0 on failure, with the reasons appended to log and uniforms left untouched. On success
// uniforms is replaced by the program's active uniforms.
uint32_t GlRenderDevice::CreateProgram(const std::string& vertex, const std::string& fragment,
                                       std::vector<ProgramUniform>& uniforms, std::string& log) {
    GLuint vs = 0, fs = 0;
    bool ok = Compile(GL_VERTEX_SHADER, vertex, vs, log);
    // Compile stands before && so the fragment stage is compiled even when the vertex stage
    // failed, and the log shows the errors of both at once.
    ok = Compile(GL_FRAGMENT_SHADER, fragment, fs, log) && ok;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The position in this list is the attribute location: aPosition is 0 and aColor is 4. Fixed
    // locations let one vertex array work with every program made here, so
    // VertexAttribute::location must follow the same numbering. Bindings take effect at link time,
    // hence before glLinkProgram.
    const char* attributes[] = {"aPosition", "aNormal", "aTangent", "aUV", "aColor"};
    for (GLuint a = 0; a < 5; ++a)
        glBindAttribLocation(program, a, attributes[a]);
    if (ok) {
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string linkLog(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, linkLog.data());
            log += "link: " + std::string(linkLog.c_str());
            ok = false;
        }
    }
    // GL only marks an attached shader for deletion, so a linked program keeps working and the
    // shaders go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    uniforms.clear();
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string uniform(name, static_cast<size_t>(length));
        // The location is looked up with the full name GL gave, before the array suffix is cut. An
        // array reported as "name[0]" is therefore listed as "name", with the location of its
        // first element.
        const int location = glGetUniformLocation(program, name);
        if (size_t bracket = uniform.find('['); bracket != std::string::npos)
            uniform.resize(bracket);
        uniforms.push_back({std::move(uniform), TypeOf(type), location});
    }
    return program;
}

void GlRenderDevice::DestroyProgram(uint32_t program) {
    glDeleteProgram(program);
}

void GlRenderDevice::UseProgram(uint32_t program) {
    glUseProgram(program);
}

// Writes to the program in use, so UseProgram must come first. Location -1 is ignored by GL. Int,
// Bool and sampler types fall through to default and set nothing: they go through SetUniformInt.
void GlRenderDevice::SetUniform(int location, UniformType type, const float* values) {
    switch (type) {
    case UniformType::Float:
        glUniform1fv(location, 1, values);
        break;
    case UniformType::Vec2:
        glUniform2fv(location, 1, values);
        break;
    case UniformType::Vec3:
        glUniform3fv(location, 1, values);
        break;
    case UniformType::Vec4:
        glUniform4fv(location, 1, values);
        break;
    case UniformType::Mat3:
        // GL_FALSE means the values are already column by column, the layout glm uses: 9 floats
        // here and 16 for Mat4.
        glUniformMatrix3fv(location, 1, GL_FALSE, values);
        break;
    case UniformType::Mat4:
        glUniformMatrix4fv(location, 1, GL_FALSE, values);
        break;
    default:
        break;
    }
}

// Also sets samplers, whose value is the texture unit number, the same number given to
// BindTexture.
void GlRenderDevice::SetUniformInt(int location, int value) {
    glUniform1i(location, value);
}

// Creates the vertex array and its two buffers without storage; UploadGeometry fills them. The
// layout is fixed here, and only the contents change later.
uint32_t GlRenderDevice::CreateGeometry(const VertexAttribute* attributes, size_t attributeCount,
                                        size_t stride) {
    GLuint vao = 0;
    Geometry geometry;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &geometry.vbo);
    glGenBuffers(1, &geometry.ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, geometry.vbo);
    // The vertex array remembers the element buffer binding, so it must be bound before this call.
    // The array buffer binding is not remembered; each glVertexAttribPointer call captures the
    // buffer bound at that moment instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.ebo);
    for (size_t i = 0; i < attributeCount; ++i) {
        const VertexAttribute& a = attributes[i];
        glEnableVertexAttribArray(a.location);
        // Normalized bytes reach the shader as 0 to 1, so 255 becomes 1.0. The offset is in bytes
        // from the start of a vertex, passed as a pointer because GL's signature asks for one.
        glVertexAttribPointer(a.location, a.components, a.normalizedBytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                              a.normalizedBytes ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(a.offset));
    }
    // Unbound so that a later element buffer binding cannot alter this vertex array.
    glBindVertexArray(0);
    m_geometry[vao] = geometry;
    return vao;
}

// Replaces the whole contents of both buffers; an unknown handle is ignored. With stream set,
// dynamic has no effect.
void GlRenderDevice::UploadGeometry(uint32_t geometry, const void* vertices, size_t vertexBytes,
                                    const uint32_t* indices, size_t indexCount, bool dynamic, bool stream) {
    auto found = m_geometry.find(geometry);
    if (found == m_geometry.end())
        return;
    Geometry& g = found->second;
    const size_t indexBytes = indexCount * sizeof(uint32_t);
    // Brings back this geometry's element buffer as well, so the index uploads below land in g.ebo
    // without binding it. The vertex buffer has to be bound explicitly.
    glBindVertexArray(geometry);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    if (stream) {
        // Orphaned and refilled: the driver hands out fresh storage instead of waiting for the
        // previous draw to finish reading.
        g.vertexCapacity = std::max(g.vertexCapacity, vertexBytes);
        // Capacities grow and never shrink: after an upload of 400 bytes, one of 100 still
        // allocates 400 and fills the first 100. Asking for the same size each time makes it
        // easier for the driver to recycle storage.
        g.indexCapacity = std::max(g.indexCapacity, indexBytes);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexCapacity), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices);
        return;
    }
    const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, usage);
}

// Unknown or already destroyed handles, 0 included, are ignored, so the buffers are not deleted
// twice.
void GlRenderDevice::DestroyGeometry(uint32_t geometry) {
    auto found = m_geometry.find(geometry);
    if (found == m_geometry.end())
        return;
    glDeleteVertexArrays(1, &geometry);
    glDeleteBuffers(1, &found->second.vbo);
    glDeleteBuffers(1, &found->second.ebo);
    m_geometry.erase(found);
}

void GlRenderDevice::DrawIndexed(uint32_t geometry, uint32_t firstIndex, uint32_t indexCount) {
    glBindVertexArray(geometry);
    // With an element buffer bound, the pointer argument is a byte offset into it: firstIndex 6
    // gives 6 * 4 = 24. indexCount counts indices, so two triangles are 6.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
}

// Only reserves a name. The first bind, usually in SetTextureImage, fixes whether it is a 2D or an
// array texture, and the same kind must be passed from then on.
uint32_t GlRenderDevice::CreateTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

// Allocates level 0 anew and replaces what was there. Null pixels allocate storage with undefined
// contents, which suits a texture that will be rendered to. layers counts only for the Array kind.
void GlRenderDevice::SetTextureImage(uint32_t texture, TextureKind kind, PixelFormat format, int width,
                                     int height, int layers, const void* pixels) {
    const GlFormat f = FormatOf(format);
    BindForUpload(TextureTarget(kind), texture);
    // Rows are tightly packed. With GL's default alignment of 4, an R8 image 5 pixels wide would
    // be read as 8 bytes per row, skewing the picture and reading past the end of the data. The
    // default is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kind == TextureKind::Array)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, f.internal, width, height, layers, 0, f.format, f.type, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Overwrites a rectangle at the origin of level 0 in a 2D texture, keeping its storage. The
// texture must already have an image at least this large, and other mip levels stay as they were
// until GenerateMipmaps runs.
void GlRenderDevice::UpdateTextureImage(uint32_t texture, PixelFormat format, int width, int height,
                                        const void* pixels) {
    const GlFormat f = FormatOf(format);
    BindForUpload(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, f.format, f.type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GlRenderDevice::SetSampling(uint32_t texture, TextureKind kind, const SamplingState& sampling) {
    const GLenum target = TextureTarget(kind);
    BindForUpload(target, texture);
    GLint minFilter = sampling.linear ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter needs the full chain of levels; until GenerateMipmaps has filled it, GL
    // treats the texture as incomplete. Trilinear blends the two nearest levels, otherwise the
    // nearest one is used. Magnification never reads mipmaps, so it has a plain filter.
    if (sampling.mipmaps)
        minFilter = sampling.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    const GLint wrap = sampling.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, sampling.linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (sampling.compareDepth) {
        // For shadow samplers: a lookup returns the result of the comparison, 1 where the
        // reference depth is at most the stored depth, instead of the depth itself.
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

void GlRenderDevice::GenerateMipmaps(uint32_t texture, TextureKind kind) {
    BindForUpload(TextureTarget(kind), texture);
    glGenerateMipmap(TextureTarget(kind));
}

void GlRenderDevice::DestroyTexture(uint32_t texture) {
    glDeleteTextures(1, &texture);
}

void GlRenderDevice::BindTexture(int unit, TextureKind kind, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(TextureTarget(kind), texture);
}

// Builds one of three shapes: multisampled colour and depth renderbuffers, a depth texture alone,
// or a colour texture with an optional depth renderbuffer. samples is tested first, so a
// multisampled target never uses d.texture and has to be resolved with BlitTarget before it can be
// sampled.
uint32_t GlRenderDevice::CreateTarget(const TargetDescription& d) {
    GLuint framebuffer = 0;
    Target target;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (d.samples > 0) {
        glGenRenderbuffers(1, &target.color);
        glBindRenderbuffer(GL_RENDERBUFFER, target.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, d.samples, GL_RGBA8, d.width, d.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, d.samples, GL_DEPTH_COMPONENT24, d.width, d.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    } else if (d.depthTexture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.texture, 0);
        // There is no colour attachment to write to, so colour output is switched off for this
        // framebuffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.texture, 0);
        if (d.depthBits > 0) {
            glGenRenderbuffers(1, &target.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
            glRenderbufferStorage(GL_RENDERBUFFER,
                                  d.depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, d.width,
                                  d.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render target " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                   (d.samples > 0 ? " (multisampled)" : "") + ": the GL driver refused this target format");
    // The display is bound afterwards, whatever was bound before, so a caller in the middle of a
    // pass must bind its target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_targets[framebuffer] = target;
    return framebuffer;
}

// Deletes the framebuffer and the renderbuffers made for it. An attached texture belongs to the
// caller and survives. Handle 0, the display, is never in the table and is ignored.
void GlRenderDevice::DestroyTarget(uint32_t target) {
    auto found = m_targets.find(target);
    if (found == m_targets.end())
        return;
    if (found->second.color)
        glDeleteRenderbuffers(1, &found->second.color);
    if (found->second.depth)
        glDeleteRenderbuffers(1, &found->second.depth);
    glDeleteFramebuffers(1, &target);
    m_targets.erase(found);
}

// Sets both the draw and the read framebuffer; 0 is the display. The viewport does not follow, so
// SetViewport is a separate step.
void GlRenderDevice::BindTarget(uint32_t target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

// Asks GL for the draw framebuffer, so the answer also holds after BlitTarget or a bind made
// elsewhere.
uint32_t GlRenderDevice::boundTarget() const {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return static_cast<uint32_t>(framebuffer);
}

void GlRenderDevice::SetViewport(const glm::ivec4& rect) {
    glViewport(rect.x, rect.y, rect.z, rect.w);
}

glm::ivec4 GlRenderDevice::viewport() const {
    GLint rect[4];
    glGetIntegerv(GL_VIEWPORT, rect);
    return glm::ivec4(rect[0], rect[1], rect[2], rect[3]);
}

// Clears the bound target. A rect with a width above 0 limits the clear to x, y, width, height;
// otherwise the whole target is cleared.
void GlRenderDevice::Clear(bool color, const glm::vec4& value, bool depth, const glm::ivec4& rect) {
    GLbitfield bits = 0;
    if (depth) {
        // glClear obeys the depth mask, so a pass that left depth writes off would keep the old
        // depth. The cache is updated too; otherwise a following state with zWrite off could look
        // unchanged and writes would stay on.
        glDepthMask(GL_TRUE);
        m_state.zWrite = true;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (color) {
        glClearColor(value.r, value.g, value.b, value.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (rect.z > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.z, rect.w);
    }
    glClear(bits);
    if (rect.z > 0)
        glDisable(GL_SCISSOR_TEST);
}

// Copies colour only, scaling when the sizes differ. GL requires equal sizes when the source is
// multisampled. Both bindings stay changed, so boundTarget() returns to afterwards.
void GlRenderDevice::BlitTarget(uint32_t from, int fromWidth, int fromHeight, uint32_t to, int toWidth,
                                int toHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT,
                      fromWidth == toWidth && fromHeight == toHeight ? GL_NEAREST : GL_LINEAR);
}

// Fills width * height * 4 bytes, which the caller must provide. Rows stay in GL's bottom-up
// order, unlike ReadDisplay. The draw framebuffer is untouched, while the read framebuffer ends on
// the display.
void GlRenderDevice::ReadTarget(uint32_t target, int width, int height, void* rgba) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Issues calls only for fields that differ from the last applied state. The first call, and the
// first after ForgetState, sets every field because the cache cannot be relied on.
void GlRenderDevice::ApplyState(const RenderState& state) {
    const bool all = !m_stateKnown;
    m_stateKnown = true;
    if (all || state.blend != m_state.blend) {
        switch (state.blend) {
        case BlendMode::Off:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so the target's coverage stays right: alpha 0.5 over an
            // opaque pixel gives 0.5 + 1 * 0.5 = 1. With the colour factors it would be 0.25 + 0.5
            // = 0.75, leaving an opaque target see-through.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The source colour already contains its alpha, so it is added unscaled.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            // The result is source times target: white leaves the target as it is and black turns
            // it black.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        }
    }
    if (all || state.cull != m_state.cull) {
        if (state.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(state.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    if (all || state.zTest != m_state.zTest) {
        // Indexed by the numeric value of zTest, so the order here must match the enum: 0 is
        // LEQUAL, 1 LESS, 2 ALWAYS, 3 EQUAL. A new value needs a new entry.
        const GLenum functions[] = {GL_LEQUAL, GL_LESS, GL_ALWAYS, GL_EQUAL};
        glDepthFunc(functions[static_cast<int>(state.zTest)]);
    }
    if (all || state.zWrite != m_state.zWrite)
        glDepthMask(state.zWrite ? GL_TRUE : GL_FALSE);
    // With the test disabled GL writes no depth either, whatever zWrite says. To write without
    // comparing, keep the test on and use the ALWAYS function.
    if (all || state.depthTest != m_state.depthTest) {
        if (state.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
    m_state = state;
}

// Not part of the cached state, so it stays on across ApplyState and ForgetState until it is
// switched off.
void GlRenderDevice::SetDepthOffset(bool on) {
    if (on) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Moves filled polygons away from the viewer by 1.5 times their depth slope plus 3 of the
        // smallest depth steps. A surface facing the view has slope 0 and moves by the constant
        // part alone.
        glPolygonOffset(1.5f, 3.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

// Call this after other code has changed GL state directly; nothing is sent to GL until the next
// ApplyState.
void GlRenderDevice::ForgetState() {
    m_stateKnown = false;
}

} // namespace engine
