/*
 * Turns authored material data into the state a renderer reads: a shader, a block of property
 * values and a list of keyword ids. OnAfterLoad rebuilds the block and the ids from the reflected
 * lists. The shader pointer and the per-pass slot tables are caches filled lazily inside const
 * methods. Both are checked against one library generation shared by all materials, so a library
 * change makes them stale without visiting any material.
 */
#include "engine/render/Material.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/Shader.h"

#include <algorithm>

namespace engine {

namespace {
ShaderLibrary* g_library = nullptr;
// Bumped whenever the library changes, so cached shader pointers of the old one are never used.
uint32_t g_libraryGeneration = 1;
} // namespace

void MaterialColor::Reflect(TypeBuilder<MaterialColor>& t) {
    t.Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
}
void MaterialFloat::Reflect(TypeBuilder<MaterialFloat>& t) {
    t.Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
}

void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("shader", &Material::m_shaderName)
        .Field("renderQueue", &Material::m_renderQueue)
        .Field("colors", &Material::m_colors)
        .Field("floats", &Material::m_floats)
        .Field("keywords", &Material::m_keywords);
}

void Material::SetLibrary(ShaderLibrary* library) {
    g_library = library;
    ++g_libraryGeneration;
}

// Clearing first makes a repeated load replace the old values. Colours go in before floats, so a
// name present in both lists ends up as a float.
void Material::OnAfterLoad() {
    m_block.Clear();
    for (const MaterialColor& color : m_colors)
        m_block.SetVector(color.name, color.value);
    for (const MaterialFloat& value : m_floats)
        m_block.SetFloat(value.name, value.value);
    m_keywordIds.clear();
    for (const std::string& keyword : m_keywords)
        EnableKeyword(keyword);
}

// Copies the live block and keyword ids, so changes made after loading carry over. The copy's
// shader and slot caches start empty and fill on first use.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>(m_shaderName);
    copy->SetName(name() + " (Instance)");
    copy->m_renderQueue = m_renderQueue;
    copy->m_block = m_block;
    copy->m_keywordIds = m_keywordIds;
    return copy;
}

void Material::SetShaderName(std::string shaderName) {
    m_shaderName = std::move(shaderName);
    m_shader = nullptr;
    // The library generation starts at 1, so 0 forces the next shader() call to look up the new
    // name.
    m_shaderLibraryGeneration = 0;
}

Shader* Material::shader() const {
    if (!g_library)
        return nullptr;
    if (m_shaderLibraryGeneration != g_libraryGeneration) {
        m_shader = g_library->Find(m_shaderName);
        m_shaderLibraryGeneration = g_libraryGeneration;
    }
    return m_shader;
}

int Material::passCount() const {
    Shader* s = shader();
    return s ? static_cast<int>(s->passCount()) : 0;
}

int Material::FindPass(std::string_view passName) const {
    Shader* s = shader();
    return s ? s->FindPass(passName) : -1;
}

int Material::renderQueue() const {
    if (m_renderQueue >= 0)
        return m_renderQueue;
    Shader* s = shader();
    return s ? s->renderQueue() : RenderQueue::Geometry;
}

void Material::EnableKeyword(std::string_view keyword) {
    int id = NameToId(keyword);
    if (!IsKeywordEnabled(id))
        m_keywordIds.push_back(id);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase(m_keywordIds, NameToId(keyword));
}

bool Material::IsKeywordEnabled(int keywordId) const {
    return std::find(m_keywordIds.begin(), m_keywordIds.end(), keywordId) != m_keywordIds.end();
}

// The returned reference holds only until the next SlotsFor call, which may clear, refill or grow
// m_slots.
const std::vector<int>& Material::SlotsFor(const ShaderPass& pass) const {
    // A stale list is emptied before anything is added, so all its tables share one generation and
    // checking the first is enough.
    if (!m_slots.empty() && m_slots.front().generation != g_libraryGeneration)
        m_slots.clear(); // passes of a library that is gone
    PassSlots* slots = nullptr;
    for (PassSlots& candidate : m_slots)
        if (candidate.pass == &pass) {
            slots = &candidate;
            break;
        }
    if (slots && slots->layout == m_block.layout())
        return slots->entries;
    if (!slots)
        slots = &m_slots.emplace_back(PassSlots{&pass, g_libraryGeneration, 0, {}});
    slots->layout = m_block.layout();
    // Pass properties A, B, C against block entries C, A give 1, -1, 0.
    slots->entries.assign(pass.properties.size(), -1);
    const auto& entries = m_block.entries();
    for (size_t p = 0; p < pass.properties.size(); ++p)
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].nameId == pass.properties[p].nameId) {
                slots->entries[p] = static_cast<int>(e);
                break;
            }
    return slots->entries;
}

} // namespace engine
