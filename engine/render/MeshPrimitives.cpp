/*
 * Generates positions, normals, UVs and triangle indices for simple shapes from formulas. Each
 * shape function fills a local Builder, mostly by handing Grid a callback that turns a (u, v) pair
 * into a position and a normal, and ends with Finish, which moves the arrays into a Mesh. Grid
 * picks the winding from the callback's normals, so these must point outward, while the order of
 * the points is free. Caps and the single quad are added vertex by vertex, and there the calling
 * code chooses the winding itself.
 */
#include "engine/render/MeshPrimitives.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

namespace engine::MeshPrimitives {

namespace {

// The three vertex arrays grow together, one entry each per Vertex call, so an index means the
// same vertex in all of them. Parts of a shape are appended one after another and share one
// triangle list.
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;

    uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    // a, b, c in front-facing order (cross(b - a, c - a) outward).
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); }
    // Corners in order around the quad, front-facing.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Adds a (columns + 1) x (rows + 1) vertex grid from `at(u, v)` (u, v in [0, 1]) and joins it,
    // flipping the winding when the grid's natural orientation faces inward.
    template <class At> void Grid(int columns, int rows, At at) {
        // Where this grid's vertices start; without the offset, the second face of a box would be
        // joined to the vertices of the first.
        uint32_t first = static_cast<uint32_t>(positions.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                // Both counts are divisors and must be at least 1. On a closed surface the last
                // column repeats the first one's positions with u = 1 instead of 0, so the texture
                // does not run backwards across the seam.
                glm::vec2 uv(static_cast<float>(c) / columns, static_cast<float>(r) / rows);
                glm::vec3 p, n;
                at(uv.x, uv.y, p, n);
                Vertex(p, n, uv);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // A row is columns + 1 vertices long: with 2 columns, row 1 starts at first + 3.
                uint32_t i00 = first + static_cast<uint32_t>(r * (columns + 1) + c);
                uint32_t i10 = i00 + 1, i01 = i00 + static_cast<uint32_t>(columns + 1), i11 = i01 + 1;
                // Both triangles of the first winding, so a quad that collapses at a pole still tells.
                const glm::vec3& p00 = positions[i00];
                glm::vec3 faceNormal = glm::cross(positions[i01] - p00, positions[i11] - p00) +
                                       glm::cross(positions[i11] - p00, positions[i10] - p00);
                glm::vec3 outward = normals[i00] + normals[i11];
                // On the +X face of a box u runs along Y and v along Z, so the first winding
                // points to -X, the dot product is negative and the other order is used.
                if (glm::dot(faceNormal, outward) >= 0.0f)
                    Quad(i00, i01, i11, i10);
                else
                    Quad(i00, i10, i11, i01);
            }
    }
    // Moves the arrays out, so it must be the last call on a Builder. Vertices are set before
    // triangles because SetTriangles checks the indices against the vertex count; tangents and
    // bounds follow once the data is complete.
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUVs(std::move(uvs));
        mesh->SetTriangles(std::move(triangles));
        mesh->RecalculateTangents();
        mesh->RecalculateBounds();
        return mesh;
    }
};

// A unit vector in the XZ plane: angle 0 is +X, a quarter turn is +Z.
glm::vec3 Ring(float angle) {
    return glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
}

// Six faces of a box; each face a grid so rounded boxes can bend it.
template <class Shape> void BoxFaces(Builder& b, int cells, Shape shape) {
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // The other two axes in cyclic order: axis 1 (Y) gives u = Z and v = X. Both sides use
            // the same pair, so their natural windings are opposite and Grid turns one of them.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            b.Grid(cells, cells, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
                glm::vec3 cube(0.0f);
                // The face's own coordinate stays exactly -1 or 1, so a shape can use it directly
                // as the sign of the normal.
                cube[axis] = side;
                cube[u] = s * 2.0f - 1.0f;
                cube[v] = t * 2.0f - 1.0f;
                shape(cube, axis, p, n);
            });
        }
}

} // namespace

std::shared_ptr<Mesh> Box(const glm::vec3& size) {
    Builder b;
    glm::vec3 half = glm::abs(size) * 0.5f;
    // One cell per face means four vertices per face, 24 in all; corners are not shared between
    // faces, which keeps the edges hard.
    BoxFaces(b, 1, [&](const glm::vec3& cube, int axis, glm::vec3& p, glm::vec3& n) {
        p = cube * half;
        n = glm::vec3(0.0f);
        n[axis] = cube[axis];
    });
    return b.Finish("Box");
}

std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius, int segments) {
    Builder b;
    glm::vec3 half = glm::abs(size) * 0.5f;
    // The upper limit keeps the inner box from getting negative sides, which would put the bounds
    // of the later clamp in the wrong order.
    float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    segments = std::max(segments, 1);
    glm::vec3 inner = half - glm::vec3(r);
    // Face grids of 2 * segments + 1 cells, their coordinates gathered at the edges so the bends
    // get the segments and the flat middle one cell.
    const int cells = 2 * segments + 1;
    auto remap = [&](float c, float h, float innerHalf) {
        // Recovers the grid index, 0 to cells, from a coordinate in [-1, 1]; rounding absorbs the
        // float error of the round trip.
        int i = static_cast<int>(std::lround((c + 1.0f) * 0.5f * cells));
        // With 3 segments, indices 0 to 3 lie 0, 0.134r, 0.5r and r in from the edge, which are
        // equal steps of angle on the arc.
        if (i <= segments)
            return -h + r * (1.0f - std::cos(glm::half_pi<float>() * i / segments));
        if (i >= cells - segments)
            return h - r * (1.0f - std::cos(glm::half_pi<float>() * (cells - i) / segments));
        return -innerHalf + 2.0f * innerHalf * (static_cast<float>(i - segments) / (cells - 2 * segments));
    };
    BoxFaces(b, cells, [&](const glm::vec3& cube, int axis, glm::vec3& p, glm::vec3& n) {
        glm::vec3 q;
        for (int k = 0; k < 3; ++k)
            q[k] = k == axis ? cube[k] * half[k] : remap(cube[k], half[k], inner[k]);
        // The surface is every point at distance r from the inner box. With half = 1 and r = 0.25,
        // q = (1, 1, 0) has the core (0.75, 0.75, 0) and moves to about (0.927, 0.927, 0).
        // Neighbouring faces compute the same point and normal along a shared edge, so the shading
        // is continuous.
        glm::vec3 core = glm::clamp(q, -inner, inner);
        glm::vec3 out = q - core;
        float length = glm::length(out);
        // With radius 0 the core equals q and there is no direction to normalise, so the flat face
        // normal is used.
        if (length > 1e-6f) {
            n = out / length;
            p = core + n * r;
        } else {
            n = glm::vec3(0.0f);
            n[axis] = cube[axis];
            p = q;
        }
    });
    return b.Finish("RoundedBox");
}

std::shared_ptr<Mesh> Plane(float width, float depth, int cells) {
    Builder b;
    cells = std::max(cells, 1);
    // The fixed normal makes Grid face the sheet to +Y even if a negative width or depth mirrors
    // the points.
    b.Grid(cells, cells, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        p = glm::vec3((s - 0.5f) * width, 0.0f, (t - 0.5f) * depth);
        n = glm::vec3(0.0f, 1.0f, 0.0f);
    });
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    Builder b;
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    b.Grid(segments, 1, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        n = Ring(s * glm::two_pi<float>());
        p = n * radius + glm::vec3(0.0f, (t - 0.5f) * height, 0.0f);
    });
    // The caps get their own rim vertices because the side's normals point outward, not along Y.
    for (float side : {-1.0f, 1.0f}) {
        glm::vec3 normal(0.0f, side, 0.0f);
        uint32_t centre = b.Vertex(glm::vec3(0.0f, side * h, 0.0f), normal, glm::vec2(0.5f));
        // Read after the centre was added, so it is the index of the first rim vertex.
        uint32_t first = static_cast<uint32_t>(b.positions.size());
        for (int i = 0; i <= segments; ++i) {
            glm::vec3 ring = Ring(glm::two_pi<float>() * i / segments);
            b.Vertex(ring * radius + glm::vec3(0.0f, side * h, 0.0f), normal,
                     glm::vec2(0.5f) + glm::vec2(ring.x, ring.z) * 0.5f);
        }
        for (int i = 0; i < segments; ++i) {
            uint32_t a = first + static_cast<uint32_t>(i), c = a + 1;
            // The rim runs from +X toward +Z, which seen from the centre winds toward -Y; the top
            // cap therefore swaps the two rim vertices.
            if (side > 0.0f)
                b.Triangle(centre, c, a);
            else
                b.Triangle(centre, a, c);
        }
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments) {
    Builder b;
    segments = std::max(segments, 4);
    // A height below 2 * radius leaves no straight part, and the result is a sphere.
    float cylinderHalf = std::max(height * 0.5f - radius, 0.0f);
    const int rings = segments / 2 * 2 + 1; // an odd count puts one band across the straight middle
    b.Grid(segments, rings, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        int ring = static_cast<int>(std::lround(t * rings));
        int half = rings / 2;
        float latitude; // -pi/2 at the bottom, pi/2 at the top
        float offset;
        // With 16 segments there are 17 bands and half is 8: rows 0 to 8 form the lower
        // hemisphere, rows 9 to 17 the upper. Rows 8 and 9 both lie at latitude 0 but with
        // opposite offsets, so the band between them is the straight side.
        if (ring <= half) {
            latitude = -glm::half_pi<float>() + glm::half_pi<float>() * ring / half;
            offset = -cylinderHalf;
        } else {
            latitude = glm::half_pi<float>() * (ring - half - 1) / half;
            offset = cylinderHalf;
        }
        glm::vec3 around = Ring(s * glm::two_pi<float>());
        n = around * std::cos(latitude) + glm::vec3(0.0f, std::sin(latitude), 0.0f);
        p = n * radius + glm::vec3(0.0f, offset, 0.0f);
    });
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments) {
    Builder b;
    segments = std::max(segments, 4);
    // Half as many bands as columns, since latitude spans half a turn: 16 segments give 8 bands of
    // 22.5 degrees.
    b.Grid(segments, segments / 2, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        float latitude = (t - 0.5f) * glm::pi<float>();
        n = Ring(s * glm::two_pi<float>()) * std::cos(latitude) + glm::vec3(0.0f, std::sin(latitude), 0.0f);
        p = n * radius;
    });
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
    Builder b;
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    // The side's normal rises by radius / height for each unit outward: radius 0.5 and height 1
    // give 0.5. A zero height would divide by zero.
    float slope = height != 0.0f ? radius / height : 0.0f;
    b.Grid(segments, 1, [&](float s, float t, glm::vec3& p, glm::vec3& n) {
        glm::vec3 ring = Ring(s * glm::two_pi<float>());
        n = glm::normalize(ring + glm::vec3(0.0f, slope, 0.0f));
        // The tip is a ring of radius almost 0, so every side triangle keeps its own normal.
        p = ring * (radius * (1.0f - t) + 1e-4f * t) + glm::vec3(0.0f, -h + t * height, 0.0f);
    });
    glm::vec3 down(0.0f, -1.0f, 0.0f);
    uint32_t centre = b.Vertex(glm::vec3(0.0f, -h, 0.0f), down, glm::vec2(0.5f));
    uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (int i = 0; i <= segments; ++i) {
        glm::vec3 ring = Ring(glm::two_pi<float>() * i / segments);
        b.Vertex(ring * radius + glm::vec3(0.0f, -h, 0.0f), down,
                 glm::vec2(0.5f) + glm::vec2(ring.x, ring.z) * 0.5f);
    }
    for (int i = 0; i < segments; ++i)
        b.Triangle(centre, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i) + 1);
    return b.Finish("Cone");
}

std::shared_ptr<Mesh> Quad(float width, float height) {
    Builder b;
    glm::vec3 n(0.0f, 0.0f, -1.0f);
    uint32_t a = b.Vertex(glm::vec3(-width * 0.5f, -height * 0.5f, 0.0f), n, glm::vec2(0, 0));
    uint32_t c = b.Vertex(glm::vec3(width * 0.5f, -height * 0.5f, 0.0f), n, glm::vec2(1, 0));
    uint32_t d = b.Vertex(glm::vec3(width * 0.5f, height * 0.5f, 0.0f), n, glm::vec2(1, 1));
    uint32_t e = b.Vertex(glm::vec3(-width * 0.5f, height * 0.5f, 0.0f), n, glm::vec2(0, 1));
    // Goes up the left edge first, so for positive sizes the cross product, Y x X, points to -Z
    // like the normal.
    b.Quad(a, e, d, c);
    return b.Finish("Quad");
}

} // namespace engine::MeshPrimitives
