/*
 * Turns cell indices into world placements for a centred 3D grid. BuildGrid fills a flat table of
 * positions, and GetNextLayoutElement reads it with the same index formula, so the two must change
 * together. CalculateNextIndex walks the cells in the table's order and IsFull recognises the last
 * one.
 */
#include "logistics/GridAssemblyLayoutGroup.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

#include <algorithm>

void Vector3Int::Reflect(engine::TypeBuilder<Vector3Int>& t) {
    t.Field("x", &Vector3Int::x).Field("y", &Vector3Int::y).Field("z", &Vector3Int::z);
}

void GridAssemblyLayoutGroup::OnCreate() {
    BuildGrid();
}

void GridAssemblyLayoutGroup::BuildGrid() {
    // Set before the early return, so a grid without cells counts as built and is not rebuilt on
    // each request.
    m_built = true;
    m_GridPositions.clear();
    if (!HasCells())
        return;
    const glm::vec3& cs = m_CellSize;
    const glm::vec3& sp = m_CellSpacing;
    const Vector3Int& n = m_GridSize;
    const float lx = (cs.x + sp.x) * static_cast<float>(n.x) - sp.x;
    const float ly = (cs.y + sp.y) * static_cast<float>(n.y) - sp.y;
    const float lz = (cs.z + sp.z) * static_cast<float>(n.z) - sp.z;
    // Centre of cell (0, 0, 0). With 3 columns of size 1 and spacing 0.5, lx is 1.5 * 3 - 0.5 = 4,
    // so x starts at 0.5 - 2 = -1.5 and the columns sit at -1.5, 0 and 1.5. Grid z feeds local y,
    // and grid y feeds local z.
    m_StartCorner = glm::vec3(cs.x / 2 - lx / 2, cs.z / 2 - lz / 2, ly / 2 - cs.y / 2);
    m_GridPositions.resize(static_cast<size_t>(n.x) * static_cast<size_t>(n.y) * static_cast<size_t>(n.z));
    const engine::Transform& frame = transform();
    for (int z = 0; z < n.z; ++z)
        for (int y = 0; y < n.y; ++y)
            for (int x = 0; x < n.x; ++x) {
                const glm::vec3 local(m_StartCorner.x + static_cast<float>(x) * (cs.x + sp.x),
                                      m_StartCorner.y + static_cast<float>(z) * (cs.z + sp.z),
                                      m_StartCorner.z - static_cast<float>(y) * (cs.y + sp.y));
                // In a 3 x 2 x 2 grid, cell (2, 1, 1) goes to 2 + 3 * (1 + 2 * 1) = 11, the last
                // of 12 entries.
                m_GridPositions[static_cast<size_t>(x + n.x * (y + n.y * z))] = frame.TransformPoint(local);
            }
}

bool GridAssemblyLayoutGroup::IsFull(const Vector3Int& i) const {
    if (!HasCells())
        return true;
    return i.x >= m_GridSize.x - 1 && i.y >= m_GridSize.y - 1 && i.z >= m_GridSize.z - 1;
}

// Carries like an odometer: in a 3 x 2 x 2 grid, (2, 0, 0) gives (0, 1, 0) and (2, 1, 0) gives (0,
// 0, 1).
Vector3Int GridAssemblyLayoutGroup::CalculateNextIndex(const Vector3Int& i) const {
    if (i.x < m_GridSize.x - 1)
        return {i.x + 1, i.y, i.z};
    if (i.y < m_GridSize.y - 1)
        return {0, i.y + 1, i.z};
    return {0, 0, i.z + 1};
}

LayoutElementData GridAssemblyLayoutGroup::GetNextLayoutElement(const Vector3Int& i) {
    // Asked before the component was created (its object still inactive): the grid is built now.
    if (!m_built)
        BuildGrid();
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    if (m_GridPositions.empty())
        return LayoutElementData(transform().position(), identity, glm::vec3(1.0f));
    // The empty check above guarantees sizes of at least 1, which std::clamp needs for its upper
    // bound not to fall below 0.
    const int x = std::clamp(i.x, 0, m_GridSize.x - 1);
    const int y = std::clamp(i.y, 0, m_GridSize.y - 1);
    const int z = std::clamp(i.z, 0, m_GridSize.z - 1);
    return LayoutElementData(m_GridPositions[static_cast<size_t>(x + m_GridSize.x * (y + m_GridSize.y * z))],
                             identity, glm::vec3(1.0f));
}

void GridAssemblyLayoutGroup::Reflect(engine::TypeBuilder<GridAssemblyLayoutGroup>& t) {
    t.Field("m_CellSize", &GridAssemblyLayoutGroup::m_CellSize)
        .Field("m_CellSpacing", &GridAssemblyLayoutGroup::m_CellSpacing)
        .Field("m_GridSize", &GridAssemblyLayoutGroup::m_GridSize);
}
