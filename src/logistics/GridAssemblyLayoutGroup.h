#pragma once
// Piles laid out on the cells of a 3D grid: GridAssemblyLayoutGroup computes every cell's world
// position once, when it is created, and hands them out through IAssemblyLayoutGroup. Callers walk
// from cell (0, 0, 0), columns first, then rows, then layers, and place one object per cell.
//
// Grid frame: columns along local +x, rows along local -z (row 0 on the +z side), layers along
// local +y (layer 0 at the bottom); the block is centred on the component. Size and spacing follow
// the grid axes (x columns, y rows, z layers). A size below 1 on any axis gives a grid without
// cells: IsFull is always true and every placement is the component's own position.

#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {
template <class T> class TypeBuilder;
}

// Three integers: a cell index, or cells per axis.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    friend bool operator==(const Vector3Int&, const Vector3Int&) = default;
    static void Reflect(engine::TypeBuilder<Vector3Int>& t);
};

struct LayoutElementData {
    glm::vec3 position{0.0f}; // world space
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    LayoutElementData() = default;
    LayoutElementData(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
        : position(position), rotation(rotation), scale(scale) {}
};

class IAssemblyLayoutGroup {
public:
    virtual ~IAssemblyLayoutGroup() = default;
    // Whether currentIndex is the last cell (or past it).
    virtual bool IsFull(const Vector3Int& currentIndex) const = 0;
    // The cell after currentIndex; past the last cell it leaves the grid (z grows).
    virtual Vector3Int CalculateNextIndex(const Vector3Int& currentIndex) const = 0;
    // The placement of a cell; an index outside the grid gets the nearest cell.
    virtual LayoutElementData GetNextLayoutElement(const Vector3Int& currentIndex) = 0;
};

class GridAssemblyLayoutGroup : public engine::Component, public IAssemblyLayoutGroup {
public:
    int lengthX() const { return m_GridSize.x; }
    int lengthY() const { return m_GridSize.y; }
    int lengthZ() const { return m_GridSize.z; }

    bool IsFull(const Vector3Int& currentIndex) const override;
    Vector3Int CalculateNextIndex(const Vector3Int& currentIndex) const override;
    LayoutElementData GetNextLayoutElement(const Vector3Int& currentIndex) override;

    // Computes the cells from the transform as it is now; later moves do not move them.
    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<GridAssemblyLayoutGroup>& t);

private:
    bool HasCells() const { return m_GridSize.x >= 1 && m_GridSize.y >= 1 && m_GridSize.z >= 1; }
    void BuildGrid();

    glm::vec3 m_CellSize{1.0f};
    glm::vec3 m_CellSpacing{0.0f};
    Vector3Int m_GridSize{1, 1, 1};
    glm::vec3 m_StartCorner{0.0f};
    // [x][y][z] flattened, x fastest.
    std::vector<glm::vec3> m_GridPositions;
    bool m_built = false;
};
