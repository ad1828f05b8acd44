/*
 * Turns the scene's box sources into a Detour navigation mesh and finds the authored floor height
 * under a point. CollectSources gathers enabled sources into one triangle soup, and both halves
 * work from it: BuildNavMesh voxelises it with Recast and packs the result as a single Detour
 * tile, while FloorTriangles keeps its upward faces for FloorHeightAt to search. Both rely on
 * AddBox making each face point outward, since a face counts as floor by the direction of its
 * normal. The Recast steps must run in the order written, each reading what the one before
 * produced.
 */
#include "engine/navigation/detail/NavMeshBuild.h"

#include "engine/core/Scene.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <cmath>

namespace engine::detail {

namespace {

// Detour's default query filter passes a polygon only if it shares a flag bit with the filter, so
// a polygon with flags 0 is never entered.
constexpr unsigned short kWalkableFlag = 1;
// Six is also the most vertices Detour accepts per polygon; a larger value makes
// dtCreateNavMeshData fail.
constexpr int kVerticesPerPolygon = 6;

// Recast objects must go back through their own free functions, not delete. The overloads let one
// deleter type serve them all.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, RecastDeleter>;

} // namespace

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

void NavMeshGeometry::AddBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size,
                             bool isWalkable) {
    // Taken before the corners are appended, so the face indices below stay right when earlier
    // boxes already fill the arrays.
    const int first = static_cast<int>(vertices.size() / 3);
    const glm::vec3 half = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner =
            center + half * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        const glm::vec3 world = glm::vec3(localToWorld * glm::vec4(corner, 1.0f));
        vertices.insert(vertices.end(), {world.x, world.y, world.z});
    }
    const glm::vec3 worldCenter = glm::vec3(localToWorld * glm::vec4(center, 1.0f));
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z; two triangles per face.
    static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                                          {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    auto at = [&](int index) {
        return glm::vec3(vertices[size_t(index) * 3], vertices[size_t(index) * 3 + 1],
                         vertices[size_t(index) * 3 + 2]);
    };
    for (const auto& face : kFaces) {
        int a = first + face[0], b = first + face[1], c = first + face[2];
        // Recast takes a face as walkable by its normal (b - a) x (c - a); make every normal point
        // out of the box, whatever the transform did to the winding.
        const glm::vec3 normal = glm::cross(at(b) - at(a), at(c) - at(a));
        // A mirroring transform, such as a scale of -1 on x, turns the normals inward. The dot
        // product with the direction from box centre to face centre is then negative, and swapping
        // two corners flips the face back.
        if (glm::dot(normal, (at(a) + at(b) + at(c)) / 3.0f - worldCenter) < 0.0f)
            std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
        // One entry per triangle, in step with triangles; the size of this array serves as the
        // triangle count later.
        walkable.push_back(isWalkable ? 1 : 0);
    }
    (isWalkable ? surfaces : obstacles) += 1;
}

NavMeshGeometry CollectSources(const Scene& scene) {
    NavMeshGeometry geometry;
    std::vector<NavMeshSource*> sources;
    scene.FindObjectsOfType(sources, true);
    for (NavMeshSource* source : sources)
        if (source->enabled())
            geometry.AddBox(source->transform().localToWorldMatrix(), source->center, source->size,
                            source->isWalkable());
    return geometry;
}

std::vector<glm::vec3> FloorTriangles(const NavMeshGeometry& geometry) {
    std::vector<glm::vec3> floor;
    auto at = [&](int index) {
        return glm::vec3(geometry.vertices[size_t(index) * 3], geometry.vertices[size_t(index) * 3 + 1],
                         geometry.vertices[size_t(index) * 3 + 2]);
    };
    for (size_t t = 0; t < geometry.walkable.size(); ++t) {
        if (!geometry.walkable[t])
            continue;
        const glm::vec3 a = at(geometry.triangles[t * 3]), b = at(geometry.triangles[t * 3 + 1]),
                        c = at(geometry.triangles[t * 3 + 2]);
        const glm::vec3 normal = glm::cross(b - a, c - a);
        // Keeps faces tilted less than 60 degrees from level (cosine 0.5), whatever the agent's
        // slope limit. Scaling by the length avoids a division, and a triangle of no area drops
        // out because 0 > 0 is false.
        if (normal.y > 0.5f * glm::length(normal))
            floor.insert(floor.end(), {a, b, c});
    }
    return floor;
}

float FloorHeightAt(const std::vector<glm::vec3>& floor, const glm::vec3& position, float climb) {
    float best = -INFINITY;
    for (size_t t = 0; t + 2 < floor.size(); t += 3) {
        const glm::vec3 &a = floor[t], &b = floor[t + 1], &c = floor[t + 2];
        // Barycentric weights in the horizontal plane.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // d is twice the triangle's signed area seen from above. Near zero the triangle is
        // vertical or degenerate, and dividing by it would give useless weights.
        if (std::fabs(d) < 1e-12f)
            continue;
        // Dividing by the signed d makes either winding work. For a, b, c at (x, z) = (0, 0), (0,
        // 2), (2, 0) and position (0.5, 0.5), d is -4 and the weights are u = 0.5, v = 0.25, w =
        // 0.25.
        const float u = ((b.z - c.z) * (position.x - c.x) + (c.x - b.x) * (position.z - c.z)) / d;
        const float v = ((c.z - a.z) * (position.x - c.x) + (a.x - c.x) * (position.z - c.z)) / d;
        const float w = 1.0f - u - v;
        // Slightly below zero, so rounding cannot make a point on the edge shared by two triangles
        // miss both.
        constexpr float kEdge = -1e-5f;
        if (u < kEdge || v < kEdge || w < kEdge)
            continue;
        const float height = u * a.y + v * b.y + w * c.y;
        // With position.y 0 and climb 0.3, floors at -1, 0.2 and 3 give 0.2: 3 is out of reach
        // above, and 0.2 beats -1. There is no limit downwards.
        if (height <= position.y + climb && height > best)
            best = height;
    }
    return std::isfinite(best) ? best : position.y;
}

NavMeshPtr BuildNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                        std::string& error) {
    // Obstacles alone leave nothing to walk on. Past this check the vertex array is not empty,
    // which rcCalcBounds needs since it reads the first vertex.
    if (geometry.surfaces == 0) {
        error = "no NavMeshSurface in the scene";
        return nullptr;
    }
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!(settings.cellSize > 0.0f) || !(settings.cellHeight > 0.0f) || !(settings.agentHeight > 0.0f) ||
        settings.agentRadius < 0.0f || settings.agentMaxClimb < 0.0f) {
        error = "cell sizes and agent height must be above 0, agent radius and climb not below 0";
        return nullptr;
    }
    rcContext context(false);
    const float* verts = geometry.vertices.data();
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.walkable.size());

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.agentMaxSlope;
    // Recast counts in voxels, so each limit is rounded to the strict side: height and radius up,
    // climb down. A radius of 0.25 with cells of 0.1 keeps 3 cells clear; a climb of 0.25 with a
    // cell height of 0.1 allows 2.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Areas in cells, so their real size changes with cellSize: at 0.1 m, isolated regions under
    // 0.64 square metres are dropped, and those under 4 are merged into a neighbour where
    // possible.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = kVerticesPerPolygon;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    rcCalcBounds(verts, vertexCount, config.bmin, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

    // Surfaces keep the faces flat enough to walk on; obstacles rasterise as solid, unwalkable volume.
    std::vector<unsigned char> areas(size_t(triangleCount), RC_NULL_AREA);
    // Triangles are marked one at a time because the call only sets those flat enough and leaves
    // the others alone; obstacle triangles thus keep RC_NULL_AREA.
    for (int t = 0; t < triangleCount; ++t)
        if (geometry.walkable[size_t(t)])
            rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, verts, vertexCount,
                                    &geometry.triangles[size_t(t) * 3], 1, &areas[size_t(t)]);

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    RecastPtr<rcPolyMesh> polygons(rcAllocPolyMesh());
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    auto fail = [&error](const char* step) {
        error = std::string("Recast failed to ") + step;
        return nullptr;
    };
    if (!solid || !compact || !contours || !polygons || !detail)
        return fail("allocate its buffers");
    if (!rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                             config.cs, config.ch))
        return fail("create the height field");
    // Overlapping spans whose tops lie within the climb of each other merge, and the walkable area
    // wins.
    if (!rcRasterizeTriangles(&context, verts, vertexCount, geometry.triangles.data(), areas.data(),
                              triangleCount, *solid, config.walkableClimb))
        return fail("rasterise the sources");
    // Must come before the other two filters: it makes low steps walkable again, and the ledge and
    // head room checks then have the last word.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        return fail("compact the height field");
    // Shrinks the walkable area by the agent's radius, so a route can treat the agent as a point.
    // It has to precede the regions, which are grown from what is left.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact))
        return fail("erode the walkable area");
    if (!rcBuildDistanceField(&context, *compact))
        return fail("build the distance field");
    if (!rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea))
        return fail("build regions");
    if (!rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        return fail("build contours");
    if (!rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons))
        return fail("build polygons");
    if (!rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
                               config.detailSampleMaxError, *detail))
        return fail("build the detail mesh");
    // Every step can succeed and still leave nothing, for instance when all surfaces are narrower
    // than twice the radius.
    if (polygons->npolys == 0) {
        error = "no walkable area is left once the agent radius is kept clear of obstacles";
        return nullptr;
    }
    for (int i = 0; i < polygons->npolys; ++i)
        polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in metres, unlike the voxel counts given to Recast above.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Copies everything into one block, so the Recast buffers may be freed on return.
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return fail("pack the mesh (too many vertices for one tile)");
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return fail("allocate the Detour mesh");
    }
    // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds; until then each failing
    // path frees it here.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("initialise the Detour mesh");
    }
    return mesh;
}

} // namespace engine::detail
