/*
 * Keeps the process-wide list of enabled renderers, picks the material drawn for each sub-mesh,
 * and supplies meshes through MeshFilter. Enabling a renderer appends it to the list and disabling
 * or destroying it takes it out, with m_listIndex recording its slot. MeshRenderer finds its
 * filter on first use and asks it for a mesh, which the filter builds on demand or takes from a
 * cache shared by equal primitives.
 */
#include "engine/render/Renderer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

#include <map>
#include <tuple>

namespace engine {

namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
} // namespace

// Covers destruction while still listed, which would leave a dangling pointer in the list; after
// OnDisable this does nothing.
Renderer::~Renderer() {
    Unlist();
}

const std::vector<Renderer*>& Renderer::All() {
    return List();
}

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("m_Materials", &Renderer::m_Materials)
        .Field("m_CastShadows", &Renderer::m_CastShadows)
        .Field("m_ReceiveShadows", &Renderer::m_ReceiveShadows);
}

void Renderer::OnEnable() {
    if (m_listIndex >= 0)
        return;
    m_listIndex = static_cast<int32_t>(List().size());
    List().push_back(this);
}

void Renderer::OnDisable() {
    Unlist();
}

// Removes in constant time by moving the last entry into the freed slot: with four entries,
// removing index 1 puts entry 3 there and sets its index to 1.
void Renderer::Unlist() {
    if (m_listIndex < 0)
        return;
    auto& list = List();
    Renderer* last = list.back();
    list[static_cast<size_t>(m_listIndex)] = last;
    last->m_listIndex = m_listIndex;
    list.pop_back();
    // Must come last: when this renderer is itself the last entry, the line that updates
    // last->m_listIndex has just written its old index back.
    m_listIndex = -1;
}

void Renderer::SetSharedMaterial(Material* material) {
    if (m_Materials.empty())
        m_Materials.emplace_back();
    m_Materials[0] = material;
    // Drops the private copy, which would otherwise hide the new material; pointers obtained from
    // material() dangle from here on.
    m_instance.reset();
}

void Renderer::SetMaterials(std::vector<Material*> materials) {
    m_Materials.clear();
    for (Material* m : materials)
        m_Materials.emplace_back(m);
    m_instance.reset();
}

Material* Renderer::material() {
    if (!m_instance) {
        // With no copy yet, sharedMaterial() can only return the authored material, or null, in
        // which case a new material is made.
        Material* shared = sharedMaterial();
        m_instance = shared ? shared->Clone() : std::make_unique<Material>("Plumbrook/Lit");
    }
    return m_instance.get();
}

Material* Renderer::MaterialAt(size_t subMesh) const {
    if (subMesh == 0 && m_instance)
        return m_instance.get();
    if (m_Materials.empty())
        return nullptr;
    // Sub-meshes beyond the list reuse its last material: with two materials, sub-mesh 5 gets
    // index 1.
    return m_Materials[std::min(subMesh, m_Materials.size() - 1)].Get();
}

float Renderer::CurrentFloat(int nameId, float fallback) {
    if (m_block.HasProperty(nameId))
        return m_block.GetFloat(nameId, fallback);
    const Material* drawn = MaterialAt(0);
    return drawn ? drawn->properties().GetFloat(nameId, fallback) : fallback;
}

glm::mat4 Renderer::renderMatrix() const {
    return transform().localToWorldMatrix();
}

Bounds Renderer::bounds() {
    Mesh* mesh = renderMesh();
    // Without a mesh the box has zero size and sits at the object's position.
    if (!mesh)
        return Bounds{transform().position(), transform().position()};
    return mesh->bounds().Transformed(renderMatrix());
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("m_HasPrimitive", &MeshFilter::m_HasPrimitive)
        .Field("m_Shape", &MeshFilter::m_Shape)
        .Field("m_Size", &MeshFilter::m_Size)
        .Field("m_Radius", &MeshFilter::m_Radius)
        .Field("m_Height", &MeshFilter::m_Height)
        .Field("m_Segments", &MeshFilter::m_Segments);
}

void MeshFilter::SetPrimitive(PrimitiveShape shape, const glm::vec3& size, float radius, float height,
                              int segments) {
    m_Shape = shape;
    m_Size = size;
    m_Radius = radius;
    m_Height = height;
    m_Segments = segments;
    m_HasPrimitive = true;
    // Only this filter's reference is dropped, so others sharing the old mesh keep it; the new one
    // is built at the next sharedMesh() call.
    m_mesh.reset();
    m_ownCopy = false;
}

const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
    if (!m_mesh && m_HasPrimitive)
        BuildPrimitive();
    return m_mesh;
}

Mesh* MeshFilter::mesh() {
    if (!m_ownCopy) {
        const auto& shared = sharedMesh();
        // Copying keeps vertex edits away from other filters that hold the same cached primitive;
        // with nothing to copy, the caller gets an empty mesh.
        m_mesh = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
        m_ownCopy = true;
    }
    return m_mesh.get();
}

void MeshFilter::BuildPrimitive() {
    using Key = std::tuple<int, float, float, float, float, float, int>;
    // Weak references let a mesh be freed once its last user lets go; a later request finds the
    // entry expired and rebuilds it.
    static std::map<Key, std::weak_ptr<Mesh>> cache;
    // All parameters count, even those the shape ignores, so spheres differing only in m_Size do
    // not share.
    Key key{static_cast<int>(m_Shape), m_Size.x, m_Size.y, m_Size.z, m_Radius, m_Height, m_Segments};
    if (auto found = cache[key].lock()) {
        m_mesh = std::move(found);
        return;
    }
    switch (m_Shape) {
    case PrimitiveShape::Box:
        m_mesh = MeshPrimitives::Box(m_Size);
        break;
    case PrimitiveShape::RoundedBox:
        // A quarter of the segment count, at least 1: 16 gives 4, while 3 divides to 0 and is
        // raised to 1.
        m_mesh = MeshPrimitives::RoundedBox(m_Size, m_Radius, std::max(1, m_Segments / 4));
        break;
    case PrimitiveShape::Plane:
        m_mesh = MeshPrimitives::Plane(m_Size.x, m_Size.z, std::max(1, m_Segments));
        break;
    case PrimitiveShape::Cylinder:
        m_mesh = MeshPrimitives::Cylinder(m_Radius, m_Height, m_Segments);
        break;
    case PrimitiveShape::Capsule:
        m_mesh = MeshPrimitives::Capsule(m_Radius, m_Height, m_Segments);
        break;
    case PrimitiveShape::Sphere:
        m_mesh = MeshPrimitives::Sphere(m_Radius, m_Segments);
        break;
    case PrimitiveShape::Cone:
        m_mesh = MeshPrimitives::Cone(m_Radius, m_Height, m_Segments);
        break;
    case PrimitiveShape::Quad:
        m_mesh = MeshPrimitives::Quad(m_Size.x, m_Size.y);
        break;
    }
    cache[key] = m_mesh;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>&) {}

Mesh* MeshRenderer::renderMesh() {
    // The lookup is repeated only while the stored reference yields null.
    MeshFilter* filter = m_filter.Get();
    if (!filter) {
        filter = gameObject().GetComponent<MeshFilter>();
        m_filter = filter;
    }
    return filter ? filter->sharedMesh().get() : nullptr;
}

} // namespace engine
