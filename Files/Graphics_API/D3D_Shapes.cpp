// The legacy 3D shapes. Each one draws with texture repetition on, so that repeats above 1 tile the texture,
// and puts the game's repetition setting back afterwards.
#include "Files/Graphics_API/D3D_Shapes.h"

#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Turns shapes into vertices with normals and texture coordinates and hands them to the 3D
// primitives. Round shapes first tabulate one turn of the circle, scale it by the half extents of
// the corner box, and walk it in strips and fans. A ShapeScope declared before the first begin
// surrounds each shape, so the batch is flushed on entry and on exit, and the game's vertices and
// the shape's are each drawn under their own repeat setting.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr int32_t kMaxSteps = 128;

// Points of the unit circle at equal angles. The entry at index steps lies a full turn after entry
// 0, so a loop up to and including steps closes the shape; this is why the arrays hold one element
// more than kMaxSteps.
struct Ring
{
    int32_t steps;
    float c[kMaxSteps + 1];
    float s[kMaxSteps + 1];
};

void BuildRing(Ring* ring, int32_t steps)
{
    // Fewer than 3 steps enclose no area, and more than kMaxSteps would overrun the arrays: 0
    // becomes 3 and 500 becomes 128.
    ring->steps = std::clamp(steps, 3, kMaxSteps);
    for (int32_t i = 0; i <= ring->steps; ++i)
    {
        const double a = i * kTwoPi / ring->steps;
        ring->c[i] = static_cast<float>(std::cos(a));
        ring->s[i] = static_cast<float>(std::sin(a));
    }
}

// Brackets every shape: its own batches, drawn with repetition on; each stage gets its own setting back.
class ShapeScope
{
public:
    ShapeScope()
    {
        // The settings are saved before repetition is switched on, and the flush comes before the
        // switch too, so that vertices batched earlier are not drawn with the shape's setting.
        std::copy(std::begin(g_StageRepeat), std::end(g_StageRepeat), std::begin(m_Repeat));
        FlushVertexBatch();
        Graphics_SetTextureRepeat(true);
    }
    ~ShapeScope()
    {
        // The shape's vertices must leave the batch while repetition is still on; restoring first
        // would draw them with the game's setting.
        FlushVertexBatch();
        for (int32_t stage = 0; stage < kStages; ++stage)
            Graphics_SetTextureRepeatExt(stage, m_Repeat[stage]);
    }
    // A copy would flush and restore a second time when it is destroyed.
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    static constexpr int32_t kStages = static_cast<int32_t>(std::size(g_StageRepeat));
    bool m_Repeat[kStages];
};

// Centre and half extents of the box between two corners.
struct Box
{
    float cx, cy, cz, rx, ry, rz;
};

Box MakeBox(float x1, float y1, float z1, float x2, float y2, float z2)
{
    // For x1 = 2 and x2 = 10 the centre is 6 and the half extent 4. The half extent keeps its
    // sign, so swapped corners give -4.
    return {(x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2, (x2 - x1) / 2, (y2 - y1) / 2, (z2 - z1) / 2};
}

// The closing disc of cylinders and cones, facing down: the ring runs backwards so that it winds the other
// way round from the top.
void BottomFan(const Box& b, const Ring& ring, float z1, int64_t texture)
{
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, texture);
    // The centre and the rim share texture coordinate (0, 0), so the disc takes its colour from a
    // single point of the texture.
    D3D_VertexNormalTexture(b.cx, b.cy, z1, 0, 0, -1, 0, 0);
    for (int32_t i = ring.steps; i >= 0; --i)
        D3D_VertexNormalTexture(b.cx + ring.c[i] * b.rx, b.cy + ring.s[i] * b.ry, z1, 0, 0, -1, 0, 0);
    D3D_PrimitiveEnd();
}

// Emits the triangles 0 1 2 and 2 3 0, which share the diagonal from corner 0 to corner 2. The
// corners must follow the outline in order, and the caller must have begun a triangle list.
void Quad(const float p[4][3], float nx, float ny, float nz, const float uv[4][2])
{
    static constexpr int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (const int32_t k : kOrder)
        D3D_VertexNormalTexture(p[k][0], p[k][1], p[k][2], nx, ny, nz, uv[k][0], uv[k][1]);
}
} // namespace

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat)
{
    const ShapeScope scope;
    // In uv the first step round a face runs along v, in uvTop along u. The top face goes round
    // the other way from the bottom one, and its own table keeps u along x and v along y on both.
    const float uv[4][2] = {{0, 0}, {0, vrepeat}, {hrepeat, vrepeat}, {hrepeat, 0}};
    const float uvTop[4][2] = {{0, 0}, {hrepeat, 0}, {hrepeat, vrepeat}, {0, vrepeat}};
    struct Face
    {
        float corners[4][3];
        float normal[3];
        const float (*uv)[2];
    };
    // With x1 < x2, y1 < y2 and z1 < z2, the cross product of a face's first two edges points
    // along its listed normal. Reordering the corners of one row would flip the winding of that
    // face alone.
    const Face faces[6] = {
        {{{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}, {0, 0, -1}, uv},
        {{{x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}, {0, 0, 1}, uvTop},
        {{{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}, {0, 1, 0}, uv},
        {{{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}, {1, 0, 0}, uv},
        {{{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}, {0, -1, 0}, uv},
        {{{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}, {-1, 0, 0}, uv},
    };
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
    for (const Face& f : faces)
        Quad(f.corners, f.normal[0], f.normal[1], f.normal[2], f.uv);
    D3D_PrimitiveEnd();
}

void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat, bool closed, int32_t steps)
{
    const ShapeScope scope;
    Ring ring;
    BuildRing(&ring, steps);
    const Box b = MakeBox(x1, y1, z1, x2, y2, z2);
    // The caps and the side are separate primitives. With 24 steps a closed cylinder takes 26
    // vertices for the top, 50 for the side and 26 for the bottom.
    if (closed)
    {
        D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, texture);
        D3D_VertexNormalTexture(b.cx, b.cy, z2, 0, 0, 1, 0, vrepeat);
        for (int32_t i = 0; i <= ring.steps; ++i)
            D3D_VertexNormalTexture(b.cx + ring.c[i] * b.rx, b.cy + ring.s[i] * b.ry, z2, 0, 0, 1, 0, vrepeat);
        D3D_PrimitiveEnd();
    }
    D3D_PrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= ring.steps; ++i)
    {
        const float x = b.cx + ring.c[i] * b.rx, y = b.cy + ring.s[i] * b.ry;
        // The last pair of vertices lies where the first does but has u = hrepeat instead of 0, so
        // the texture does not run backwards over the last step. With hrepeat 2 and 8 steps, i = 4
        // gives u = 1.
        const float u = i * hrepeat / ring.steps;
        D3D_VertexNormalTexture(x, y, z2, ring.c[i], ring.s[i], 0, u, vrepeat);
        D3D_VertexNormalTexture(x, y, z1, ring.c[i], ring.s[i], 0, u, 0);
    }
    D3D_PrimitiveEnd();
    if (closed) BottomFan(b, ring, z1, texture);
}

void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat, bool closed, int32_t steps)
{
    const ShapeScope scope;
    Ring ring;
    BuildRing(&ring, steps);
    const Box b = MakeBox(x1, y1, z1, x2, y2, z2);
    D3D_PrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= ring.steps; ++i)
    {
        const float u = i * hrepeat / ring.steps;
        // The tip is repeated for each step with that step's u, so the texture columns run up to
        // it. Every second triangle of the strip therefore has two corners at the tip and covers
        // nothing.
        D3D_VertexNormalTexture(b.cx, b.cy, z2, 0, 0, 1, u, vrepeat);
        D3D_VertexNormalTexture(b.cx + ring.c[i] * b.rx, b.cy + ring.s[i] * b.ry, z1, ring.c[i], ring.s[i], 0, u, 0);
    }
    D3D_PrimitiveEnd();
    if (closed) BottomFan(b, ring, z1, texture);
}

void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                       float vrepeat, int32_t steps)
{
    const ShapeScope scope;
    Ring ring;
    BuildRing(&ring, steps);
    const Box b = MakeBox(x1, y1, z1, x2, y2, z2);
    // Half as many bands as steps, rounded up: 3 steps give 2 bands, 24 give 12.
    const int32_t bands = (ring.steps + 1) / 2;
    for (int32_t k = 0; k < bands; ++k)
    {
        // The angle runs from 0 at the z2 end to pi at the z1 end; its sine scales the ring and
        // its cosine gives the height. With 12 bands, k = 6 starts at the equator, with sine 1 and
        // cosine 0.
        const float sin0 = static_cast<float>(std::sin(k * kPi / bands));
        const float cos0 = static_cast<float>(std::cos(k * kPi / bands));
        const float sin1 = static_cast<float>(std::sin((k + 1) * kPi / bands));
        const float cos1 = static_cast<float>(std::cos((k + 1) * kPi / bands));
        // v grows from 0 at z2 to vrepeat at z1, the opposite direction to the side of a cylinder.
        const float v0 = k * vrepeat / bands, v1 = (k + 1) * vrepeat / bands;
        D3D_PrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
        for (int32_t i = 0; i <= ring.steps; ++i)
        {
            const float c = ring.c[i], s = ring.s[i];
            const float u = i * hrepeat / ring.steps;
            D3D_VertexNormalTexture(b.cx + c * sin0 * b.rx, b.cy + s * sin0 * b.ry, b.cz + cos0 * b.rz, c * sin0,
                                    s * sin0, cos0, u, v0);
            D3D_VertexNormalTexture(b.cx + c * sin1 * b.rx, b.cy + s * sin1 * b.ry, b.cz + cos1 * b.rz, c * sin1,
                                    s * sin1, cos1, u, v1);
        }
        D3D_PrimitiveEnd();
    }
}

void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat)
{
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A wall without length in x and y has no direction to take a normal from, and the division
    // below would be by zero.
    if (length == 0) return;
    const ShapeScope scope;
    // The wall's direction turned by a quarter: from (0, 0) to (4, 0) the normal is (0, -1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, texture);
    D3D_VertexNormalTexture(x1, y1, z1, nx, ny, 0, 0, 0);
    D3D_VertexNormalTexture(x2, y2, z1, nx, ny, 0, hrepeat, 0);
    D3D_VertexNormalTexture(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat);
    D3D_VertexNormalTexture(x1, y1, z2, nx, ny, 0, 0, vrepeat);
    D3D_PrimitiveEnd();
}

void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat)
{
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (length == 0) return;
    const ShapeScope scope;
    // The floor is level along y and slopes from z1 at x1 to z2 at x2. A run of 3 in x with a rise
    // of 4 in z has length 5 and the normal (-0.8, 0, 0.6).
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, texture);
    // The outline goes along y first, so that v follows y and u follows the slope.
    D3D_VertexNormalTexture(x1, y1, z1, nx, 0, nz, 0, 0);
    D3D_VertexNormalTexture(x1, y2, z1, nx, 0, nz, 0, vrepeat);
    D3D_VertexNormalTexture(x2, y2, z2, nx, 0, nz, hrepeat, vrepeat);
    D3D_VertexNormalTexture(x2, y1, z2, nx, 0, nz, hrepeat, 0);
    D3D_PrimitiveEnd();
}
