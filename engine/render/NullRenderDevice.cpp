/*
 * Implements the render device without a GPU: it hands out handles, keeps uploaded data in memory
 * and records draws and clears for later inspection. CreateProgram scans the shader text for
 * uniforms and gives each a slot; SetUniform writes into the slots of the bound program, and
 * DrawIndexed records them with the current target, state and textures. Programs, geometry,
 * textures and targets take their handles from one counter, so a handle is not reused between
 * kinds. Reading pixels back gives zeros.
 */
#include "engine/render/NullRenderDevice.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>

namespace engine {

namespace {

UniformType TypeNamed(const std::string& type) {
    static const std::pair<const char*, UniformType> types[] = {
        {"float", UniformType::Float},
        {"vec2", UniformType::Vec2},
        {"vec3", UniformType::Vec3},
        {"vec4", UniformType::Vec4},
        {"int", UniformType::Int},
        {"bool", UniformType::Bool},
        {"mat3", UniformType::Mat3},
        {"mat4", UniformType::Mat4},
        {"sampler2D", UniformType::Sampler2D},
        {"sampler2DArray", UniformType::Sampler2DArray},
        {"sampler2DShadow", UniformType::Sampler2DShadow}};
    for (const auto& [name, value] : types)
        if (type == name)
            return value;
    return UniformType::Other;
}

// Tells SetUniform how many floats to copy. Scalars, samplers and unrecognised types count as one;
// the largest, a mat4, fills the 16 floats of a slot.
size_t Floats(UniformType type) {
    switch (type) {
    case UniformType::Vec2:
        return 2;
    case UniformType::Vec3:
        return 3;
    case UniformType::Vec4:
        return 4;
    case UniformType::Mat3:
        return 9;
    case UniformType::Mat4:
        return 16;
    default:
        return 1;
    }
}

// Works line by line and takes a declaration only where "uniform" is the first word. The list is
// shared by both shader stages, so a name declared in each keeps its first type and location.
void Declarations(const std::string& source, std::vector<ProgramUniform>& uniforms) {
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, type, name;
        words >> keyword;
        if (keyword != "uniform")
            continue;
        words >> type;
        // A precision word may stand before the type: in "uniform highp vec4 tint;" the type read
        // is vec4.
        if (type == "highp" || type == "mediump" || type == "lowp")
            words >> type;
        words >> name;
        // Cuts the array size and the semicolon, so "weights[4];" is stored as "weights".
        name = name.substr(0, name.find_first_of("[;"));
        if (name.empty())
            continue;
        const bool known = std::any_of(uniforms.begin(), uniforms.end(),
                                       [&](const ProgramUniform& u) { return u.name == name; });
        // The location is the position in the list, which lets SetUniform and DrawIndexed use it
        // directly as an index into the program's values.
        if (!known)
            uniforms.push_back({name, TypeNamed(type), static_cast<int>(uniforms.size())});
    }
}

} // namespace

// Reads the first four floats of the recorded slot whatever type was declared; a name the draw did
// not record gives zeros.
glm::vec4 NullRenderDevice::Draw::Vec4(std::string_view name) const {
    auto found = uniforms.find(name);
    return found == uniforms.end() ? glm::vec4(0.0f) : glm::make_vec4(found->second.data());
}

glm::mat4 NullRenderDevice::Draw::Mat4(std::string_view name) const {
    auto found = uniforms.find(name);
    return found == uniforms.end() ? glm::mat4(0.0f) : glm::make_mat4(found->second.data());
}

const NullRenderDevice::Geometry* NullRenderDevice::geometry(uint32_t handle) const {
    auto found = m_geometry.find(handle);
    return found == m_geometry.end() ? nullptr : &found->second;
}

// An unknown program or name gives -1, which SetUniform ignores, so callers may set uniforms a
// shader does not declare.
int NullRenderDevice::UniformLocation(uint32_t program, std::string_view name) const {
    auto found = m_programs.find(program);
    if (found == m_programs.end())
        return -1;
    for (const ProgramUniform& u : found->second.uniforms)
        if (u.name == name)
            return u.location;
    return -1;
}

void NullRenderDevice::ReadDisplay(std::vector<uint8_t>& rgba) const {
    // Four bytes per pixel: a 2 by 2 display gives 16 zero bytes.
    rgba.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
}

// Nothing is compiled, so the error text stays untouched and a handle is returned for any source.
// Values start at zero, one slot per uniform found.
uint32_t NullRenderDevice::CreateProgram(const std::string& vertex, const std::string& fragment,
                                         std::vector<ProgramUniform>& uniforms, std::string&) {
    uniforms.clear();
    Declarations(vertex, uniforms);
    Declarations(fragment, uniforms);
    Program& program = m_programs[m_next];
    program.uniforms = uniforms;
    program.values.assign(uniforms.size(), std::array<float, 16>{});
    return m_next++;
}

void NullRenderDevice::DestroyProgram(uint32_t program) {
    m_programs.erase(program);
}

// Acts on the bound program. The checks also cover a program destroyed while still bound, since
// DestroyProgram leaves m_program alone.
void NullRenderDevice::SetUniform(int location, UniformType type, const float* values) {
    auto found = m_programs.find(m_program);
    if (found == m_programs.end() || location < 0 ||
        static_cast<size_t>(location) >= found->second.values.size())
        return;
    std::copy(values, values + Floats(type), found->second.values[static_cast<size_t>(location)].begin());
}

void NullRenderDevice::SetUniformInt(int location, int value) {
    // Slots hold floats, so integers are exact only up to 16777216 in magnitude.
    const float asFloat = static_cast<float>(value);
    SetUniform(location, UniformType::Int, &asFloat);
}

// The attribute layout is dropped and only the stride kept, so the stored vertices are plain
// bytes.
uint32_t NullRenderDevice::CreateGeometry(const VertexAttribute*, size_t, size_t stride) {
    m_geometry[m_next].stride = stride;
    return m_next++;
}

void NullRenderDevice::UploadGeometry(uint32_t geometry, const void* vertices, size_t vertexBytes,
                                      const uint32_t* indices, size_t indexCount, bool, bool) {
    auto found = m_geometry.find(geometry);
    if (found == m_geometry.end())
        return;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The data is copied, so the caller may reuse its buffers at once, as Mesh::Upload does with
    // its static scratch.
    found->second.vertices.assign(bytes, bytes + vertexBytes);
    found->second.indices.assign(indices, indices + indexCount);
}

// Each call adds one record holding the state as it stands now. An unknown geometry or program is
// still recorded; without a program the record has no uniforms.
void NullRenderDevice::DrawIndexed(uint32_t geometry, uint32_t firstIndex, uint32_t indexCount) {
    Draw& draw = m_draws.emplace_back();
    draw.program = m_program;
    draw.geometry = geometry;
    draw.target = m_target;
    draw.firstIndex = firstIndex;
    draw.indexCount = indexCount;
    draw.state = m_state;
    draw.textures = m_units;
    if (auto found = m_programs.find(m_program); found != m_programs.end())
        for (const ProgramUniform& u : found->second.uniforms)
            draw.uniforms.emplace(u.name, found->second.values[static_cast<size_t>(u.location)]);
}

// Live textures are listed by handle, so those not yet destroyed can be told from the list.
uint32_t NullRenderDevice::CreateTexture() {
    m_textures.push_back(m_next);
    return m_next++;
}

void NullRenderDevice::DestroyTexture(uint32_t texture) {
    m_textures.erase(std::remove(m_textures.begin(), m_textures.end(), texture), m_textures.end());
}

void NullRenderDevice::BindTexture(int unit, TextureKind, uint32_t texture) {
    // Units outside 0 to kUnits - 1 are ignored, which keeps the index inside m_units.
    if (unit >= 0 && unit < kUnits)
        m_units[static_cast<size_t>(unit)] = texture;
}

uint32_t NullRenderDevice::CreateTarget(const TargetDescription&) {
    return m_next++;
}

void NullRenderDevice::Clear(bool color, const glm::vec4& value, bool depth, const glm::ivec4&) {
    // Stores the target bound at the time of the call; the rectangle argument is not recorded.
    m_clears.push_back({m_target, color, depth, value});
}

void NullRenderDevice::ReadTarget(uint32_t, int width, int height, void* rgba) const {
    // The caller's buffer must hold width * height * 4 bytes.
    std::memset(rgba, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

} // namespace engine
