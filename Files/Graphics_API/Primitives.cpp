// The draw colour and the 2D shapes. Every shape is one reservation in the batcher, so runs of shapes of
// one kind become one draw call.
#include "Files/Graphics_API/Primitives.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <cmath>
#include <utility>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
// Upper limit for g_Precision and, with one slot added, the size of the sine and cosine tables, so
// the two must be changed together.
constexpr int32_t kMaxPrecision = 64;
// Capacity of one user primitive; AppendUserVertex drops every vertex past this number without an
// error.
constexpr int32_t kMaxUserVertices = 1001;

// Held in device ARGB order with the current alpha already in the top byte, so shapes can copy it
// straight into their vertices.
uint32_t g_DrawColour = 0xFF000000u;
// The same alpha kept on its own, for colours passed in by the caller that still need it (see
// WithDrawAlpha). Draw_SetAlpha updates both.
uint32_t g_DrawAlpha = 255;
// Added to far edges or to whole shapes, depending on the shape; see FilledRectangle for the
// difference this makes to a rectangle's size.
float g_OffsetX = 1.0f;
float g_OffsetY = 1.0f;

// Segments in a full circle. Draw_SetCirclePrecision keeps it a multiple of 4 from 4 to 64, and
// rebuilds the tables whenever it changes.
int32_t g_Precision = 24;
// Points of the unit circle. Entries 0 to g_Precision are valid; the last repeats the angle of the
// first after a full turn, so loops may read entry i + 1 without wrapping.
float g_Cos[kMaxPrecision + 1];
float g_Sin[kMaxPrecision + 1];
bool g_TablesBuilt = false;

// A primitive being collected between begin and end. Nothing reaches the batcher until
// Draw_PrimitiveEnd, so the vertices wait here in their final 24-byte layout.
struct UserPrimitive
{
    // 0 stands for no primitive.
    int32_t kind = 0;
    int32_t texture = -1;
    // The serial of the texture in that slot at the begin: a texture freed before the end, and another made in
    // its slot, is not drawn in its place.
    uint64_t textureSerial = 0;
    // Set only when the primitive was begun with a texture-page handle; it makes AppendUserVertex
    // map coordinates into the entry's part of the page.
    TexturePageEntry* entry = nullptr;
    // Size of the page texture, used as the divisor for page coordinates. It is read only while
    // entry is set, so clearing a primitive need not reset it.
    float textureWidth = 1;
    float textureHeight = 1;
    int32_t count = 0;
    VertexPosColourUV vertices[kMaxUserVertices];
};
UserPrimitive g_User;
// Holds one primitive only: setting aside twice without taking back loses the first.
UserPrimitive g_SetAside;

// No primitive: vertices reach nothing until the next begin.
void ClearUserPrimitive(UserPrimitive* primitive)
{
    // A count of 0 is enough to drop the vertices; the array itself is left as it was.
    primitive->count = 0;
    primitive->kind = 0;
    primitive->entry = nullptr;
    primitive->texture = -1;
    primitive->textureSerial = 0;
}

// Must run after each change of g_Precision, since the entries are spaced by it. With 24 segments,
// entry 6 is a quarter turn: cosine 0, sine 1.
void BuildTables()
{
    for (int32_t i = 0; i <= g_Precision; ++i)
    {
        const double a = i * kTwoPi / g_Precision;
        g_Cos[i] = static_cast<float>(std::cos(a));
        g_Sin[i] = static_cast<float>(std::sin(a));
    }
    g_TablesBuilt = true;
}

// Covers shapes drawn before any precision has been set; the default of 24 is then used.
void EnsureTables()
{
    if (!g_TablesBuilt) BuildTables();
}

// For colours given by the caller: the draw alpha replaces whatever is in their top byte.
uint32_t WithDrawAlpha(uint32_t colour)
{
    return Colour_ToARGB(colour, g_DrawAlpha);
}

// Untextured vertices without texture coordinates. The vertex type must match the batch format
// named in the call, as the pointer is cast without a check. The result can be null, and each
// caller then skips the shape.
VertexPosColour* Reserve16(int32_t kind, int32_t count)
{
    return static_cast<VertexPosColour*>(AllocBatchVertices(kind, nullptr, BATCH_FORMAT_POS_COLOUR, count));
}

// The same for the larger vertex with texture coordinates. No texture is bound here, so Set fills
// u and v with 0.
VertexPosColourUV* Reserve24(int32_t kind, int32_t count)
{
    return static_cast<VertexPosColourUV*>(AllocBatchVertices(kind, nullptr, BATCH_FORMAT_POS_COLOUR_UV, count));
}

void Set(VertexPosColour* v, float x, float y, float z, uint32_t colour)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->colour = colour;
}

void Set(VertexPosColourUV* v, float x, float y, float z, uint32_t colour)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->colour = colour;
    v->u = 0;
    v->v = 0;
}

bool IsWhole(float v)
{
    return std::floor(v) == v;
}

// The offsets go onto the far corner before the ordering, so a negative width is compared with the
// offset included. Colours belong to positions after ordering: colours[0] lands on the smallest x
// and y even when the corners were given reversed.
void RectangleColour(float x1, float y1, float x2, float y2, const uint32_t colours[4], bool outline)
{
    float right = x2 + g_OffsetX, bottom = y2 + g_OffsetY;
    if (x1 > right) std::swap(x1, right);
    if (y1 > bottom) std::swap(y1, bottom);
    // A far edge on a whole coordinate is pushed slightly past it: x2 = 10 with offset 1 gives 11,
    // then 11.01. A fractional edge is left alone.
    if (IsWhole(right)) right += 0.01f;
    if (IsWhole(bottom)) bottom += 0.01f;
    // The same five vertices serve both kinds. For the outline the fifth returns to the start; in
    // the fan it only adds a triangle of no area.
    VertexPosColourUV* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, 5);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    Set(v + 0, x1, y1, z, colours[0]);
    Set(v + 1, right, y1, z, colours[1]);
    Set(v + 2, right, bottom, z, colours[2]);
    Set(v + 3, x1, bottom, z, colours[3]);
    Set(v + 4, x1, y1, z, colours[0]);
}

// Expects ordered corners. Only the far edges take the offset, so the near ones stay put and the
// far coordinates are included: x1 = 0, x2 = 9 with offset 1 spans 0 to 10, ten units wide.
void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour)
{
    VertexPosColourUV* v = Reserve24(PRIM_TRIANGLELIST, 6);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    Set(v + 0, x1, y1, z, colour);
    Set(v + 1, x2 + g_OffsetX, y1, z, colour);
    Set(v + 2, x2 + g_OffsetX, y2 + g_OffsetY, z, colour);
    Set(v + 3, x2 + g_OffsetX, y2 + g_OffsetY, z, colour);
    Set(v + 4, x1, y2 + g_OffsetY, z, colour);
    Set(v + 5, x1, y1, z, colour);
}

// Ordering comes first, so that the nudge is applied to the larger coordinate. Corners 20 and 10
// become 10 and 20.01.
void OrderAndNudge(float* x1, float* y1, float* x2, float* y2)
{
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
    if (IsWhole(*x2)) *x2 += 0.01f;
    if (IsWhole(*y2)) *y2 += 0.01f;
}

// The depth is read for each vertex as it is added, not at the end, so a depth change between two
// vertices shows in the primitive.
void AppendUserVertex(float x, float y, uint32_t colour, float u, float v)
{
    if (g_User.count >= kMaxUserVertices) return;
    VertexPosColourUV& vertex = g_User.vertices[g_User.count++];
    vertex.x = x;
    vertex.y = y;
    vertex.z = Graphics_GetDepth();
    vertex.colour = colour;
    if (g_User.entry != nullptr)
    {
        // Maps 0 to 1 across the entry's rectangle, then to the whole page. With entry x 64,
        // drawnW 32 and a page 256 wide, u = 0.5 gives (64 + 16) / 256 = 0.3125.
        vertex.u = (g_User.entry->x + u * g_User.entry->drawnW) / g_User.textureWidth;
        vertex.v = (g_User.entry->y + v * g_User.entry->drawnH) / g_User.textureHeight;
    }
    else
    {
        vertex.u = u;
        vertex.v = v;
    }
}
} // namespace

// Red goes in the low byte and blue in the third. Each component is masked, not clamped: 256
// becomes 0 and -1 becomes 255.
uint32_t Draw_MakeColour(int32_t r, int32_t g, int32_t b)
{
    return (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
           (static_cast<uint32_t>(b) & 0xFF) << 16;
}

void Draw_SetColour(uint32_t colour)
{
    g_DrawColour = Colour_ToARGB(colour, g_DrawAlpha);
}

// Replaces the top byte of the stored colour and leaves its other three bytes, so alpha and colour
// can be set in either order.
void Draw_SetAlpha(double alpha)
{
    g_DrawAlpha = Colour_FloatToByte(alpha);
    g_DrawColour = (g_DrawColour & 0x00FFFFFFu) | g_DrawAlpha << 24;
}

// Swaps the first and third bytes back to the caller's order and leaves the alpha in the top byte:
// 0xFF112233 is returned as 0xFF332211.
uint32_t Draw_GetColour()
{
    return (g_DrawColour & 0xFF00FF00u) | (g_DrawColour & 0xFFu) << 16 | (g_DrawColour >> 16 & 0xFFu);
}

// Only a byte is stored, so the value read back is a multiple of 1/255 and may differ slightly
// from the one set.
double Draw_GetAlpha()
{
    return g_DrawAlpha / 255.0;
}
uint32_t Draw_GetColourARGB()
{
    return g_DrawColour;
}
uint32_t Draw_GetAlphaByte()
{
    return g_DrawAlpha;
}

void Draw_Clear(uint32_t colour)
{
    // Shapes still waiting in the batch were drawn before the clear and must go out first;
    // otherwise they would appear on top of the cleared surface.
    FlushVertexBatch();
    Graphics_Clear(colour, 1.0f, 0, 7);
}

void Draw_ClearAlpha(uint32_t colour, double alpha)
{
    FlushVertexBatch();
    // Unlike Draw_Clear, this puts the given alpha in the colour's top byte; the draw alpha plays
    // no part.
    Graphics_Clear((colour & 0x00FFFFFFu) | Colour_FloatToByte(alpha) << 24, 1.0f, 0, 7);
}

void Draw_SetPrimitiveOffsets(float x, float y)
{
    g_OffsetX = x;
    g_OffsetY = y;
}
float Draw_GetPrimitiveOffsetX()
{
    return g_OffsetX;
}
float Draw_GetPrimitiveOffsetY()
{
    return g_OffsetY;
}

void Draw_PointColour(float x, float y, uint32_t colour)
{
    VertexPosColour* v = Reserve16(PRIM_POINTLIST, 1);
    if (v != nullptr) Set(v, x + g_OffsetX, y + g_OffsetY, Graphics_GetDepth(), WithDrawAlpha(colour));
}

void Draw_Point(float x, float y)
{
    VertexPosColour* v = Reserve16(PRIM_POINTLIST, 1);
    if (v != nullptr) Set(v, x + g_OffsetX, y + g_OffsetY, Graphics_GetDepth(), g_DrawColour);
}

void Draw_Line(float x1, float y1, float x2, float y2)
{
    VertexPosColour* v = Reserve16(PRIM_LINELIST, 2);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    Set(v + 0, x1 + g_OffsetX, y1 + g_OffsetY, z, g_DrawColour);
    Set(v + 1, x2 + g_OffsetX, y2 + g_OffsetY, z, g_DrawColour);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    VertexPosColour* v = Reserve16(PRIM_LINELIST, 2);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    Set(v + 0, x1 + g_OffsetX, y1 + g_OffsetY, z, WithDrawAlpha(colour1));
    Set(v + 1, x2 + g_OffsetX, y2 + g_OffsetY, z, WithDrawAlpha(colour2));
}

namespace
{
// Builds a four-cornered fan by moving both ends sideways by half the width. From (0,0) to (10,0)
// with width 4, h is 2, t is 0 and u is 2, so the corners lie at y + 2 and y - 2.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2)
{
    const float length = std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
    // A line of no length has no direction, and the divisions by length below would fail.
    if (length == 0) return;
    x1 += g_OffsetX;
    y1 += g_OffsetY;
    x2 += g_OffsetX;
    y2 += g_OffsetY;
    const float h = width / 2;
    const float t = (y2 - y1) * h / length, u = (x2 - x1) * h / length;
    VertexPosColour* v = Reserve16(PRIM_TRIANGLEFAN, 4);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    // The corners go round the outline in order, as a fan needs, and each end's colour is used on
    // both of its corners.
    Set(v + 0, x1 - t, y1 + u, z, c1);
    Set(v + 1, x2 - t, y2 + u, z, c2);
    Set(v + 2, x2 + t, y2 - u, z, c2);
    Set(v + 3, x1 + t, y1 - u, z, c1);
}
} // namespace

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    WideLine(x1, y1, x2, y2, width, g_DrawColour, g_DrawColour);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    WideLine(x1, y1, x2, y2, width, WithDrawAlpha(colour1), WithDrawAlpha(colour2));
}

namespace
{
// Takes colours that are already ARGB. The coordinates are used as given, without the primitive
// offsets.
void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline)
{
    // The outline needs a fourth vertex that repeats the first to close the strip.
    VertexPosColourUV* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLELIST, outline ? 4 : 3);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    Set(v + 0, x1, y1, z, c1);
    Set(v + 1, x2, y2, z, c2);
    Set(v + 2, x3, y3, z, c3);
    if (outline) Set(v + 3, x1, y1, z, c1);
}
} // namespace

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, g_DrawColour, g_DrawColour, g_DrawColour, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, bool outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(colour1), WithDrawAlpha(colour2), WithDrawAlpha(colour3), outline);
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    const FrameStatsItem item("(rectangles)");
    // FilledRectangle relies on this order, because it adds the offset to the second corner only.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!outline)
    {
        FilledRectangle(x1, y1, x2, y2, g_DrawColour);
        return;
    }
    VertexPosColourUV* v = Reserve24(PRIM_LINESTRIP, 5);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    // The outline is shifted as a whole by the offsets, while the filled form moves only its far
    // edges.
    const float l = x1 + g_OffsetX, t = y1 + g_OffsetY, r = x2 + g_OffsetX, b = y2 + g_OffsetY;
    Set(v + 0, l, t, z, g_DrawColour);
    Set(v + 1, r, t, z, g_DrawColour);
    Set(v + 2, r, b, z, g_DrawColour);
    Set(v + 3, l, b, z, g_DrawColour);
    Set(v + 4, l, t, z, g_DrawColour);
    // The strip leaves its corners to the line rules; the points light them for certain.
    VertexPosColourUV* p = Reserve24(PRIM_POINTLIST, 4);
    if (p == nullptr) return;
    Set(p + 0, l, t, z, g_DrawColour);
    Set(p + 1, r, t, z, g_DrawColour);
    Set(p + 2, r, b, z, g_DrawColour);
    Set(p + 3, l, b, z, g_DrawColour);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colourTopLeft, uint32_t colourTopRight,
                          uint32_t colourBottomRight, uint32_t colourBottomLeft, bool outline)
{
    const FrameStatsItem item("(rectangles)");
    const uint32_t colours[4] = {WithDrawAlpha(colourTopLeft), WithDrawAlpha(colourTopRight),
                                 WithDrawAlpha(colourBottomRight), WithDrawAlpha(colourBottomLeft)};
    RectangleColour(x1, y1, x2, y2, colours, outline);
}

// Clamps first, then rounds down to a multiple of 4: 3 becomes 4, 30 becomes 28 and 100 becomes
// 64. Draw_RoundRectBox needs the multiple of 4 to give each corner exactly a quarter of the
// table.
void Draw_SetCirclePrecision(int32_t precision)
{
    if (precision < 4) precision = 4;
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    g_Precision = precision & ~3;
    BuildTables();
}

void Draw_InitCirclePrecision()
{
    Draw_SetCirclePrecision(24);
}
int32_t Draw_GetCirclePrecision()
{
    return g_Precision;
}

// The ellipse fills the box between the two corners, which may come in any order because the radii
// use absolute differences. Circles and plain ellipses all end up here.
void Draw_EllipseBox(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    EnsureTables();
    x1 += g_OffsetX;
    x2 += g_OffsetX;
    y1 += g_OffsetY;
    y2 += g_OffsetY;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
    const int32_t n = g_Precision;
    const float z = Graphics_GetDepth();
    if (outline)
    {
        // One vertex more than there are segments; the last one closes the curve.
        VertexPosColour* v = Reserve16(PRIM_LINESTRIP, n + 1);
        if (v == nullptr) return;
        for (int32_t i = 0; i <= n; ++i)
            Set(v + i, g_Cos[i] * rx + cx, g_Sin[i] * ry + cy, z, edgeColour);
        return;
    }
    // Separate triangles, each with its own copy of the centre, so that several ellipses can share
    // a batch. At 24 segments this is 72 vertices.
    VertexPosColour* v = Reserve16(PRIM_TRIANGLELIST, 3 * n);
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i)
    {
        Set(v + 3 * i, cx, cy, z, centreColour);
        Set(v + 3 * i + 1, g_Cos[i] * rx + cx, g_Sin[i] * ry + cy, z, edgeColour);
        Set(v + 3 * i + 2, g_Cos[i + 1] * rx + cx, g_Sin[i + 1] * ry + cy, z, edgeColour);
    }
}

void Draw_Circle(float x, float y, float r, bool outline)
{
    Draw_EllipseBox(x - r, y - r, x + r, y + r, g_DrawColour, g_DrawColour, outline);
}

void Draw_CircleColour(float x, float y, float r, uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    Draw_EllipseBox(x - r, y - r, x + r, y + r, centreColour, edgeColour, outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    Draw_EllipseBox(x1, y1, x2, y2, g_DrawColour, g_DrawColour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                        bool outline)
{
    Draw_EllipseBox(x1, y1, x2, y2, centreColour, edgeColour, outline);
}

// Places a quarter ellipse at each corner; the straight sides come from joining the end of one arc
// to the start of the next.
void Draw_RoundRectBox(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                       uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    EnsureTables();
    x1 += g_OffsetX;
    x2 += g_OffsetX;
    y1 += g_OffsetY;
    y2 += g_OffsetY;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const float H = std::fabs(y2 - y1), W = std::fabs(x2 - x1);
    // The corner sizes are full widths and heights, not radii, and are held to the size of the
    // box. At the limit the four arc centres meet and the shape is an ellipse.
    const float ry = cornerHeight < H ? cornerHeight : H;
    const float rx = cornerWidth < W ? cornerWidth : W;
    // Distance from the middle to the arc centres. With W = 100 and rx = 20, E is 40, and the
    // arc's radius of 10 reaches the edge at 50.
    const float E = W / 2 - rx / 2, C = H / 2 - ry / 2;
    const int32_t n = g_Precision;
    // One centre or starting vertex, n / 4 + 1 points for each of four arcs, and one closing
    // vertex: n + 6, or 30 when n is 24. Any change to the loops below must keep this total.
    VertexPosColourUV* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, n + 6);
    if (v == nullptr) return;
    const float z = Graphics_GetDepth();
    int32_t k = 1;
    // Arc centres in the order the table's angles run, starting with larger x and larger y, so
    // that the outline never crosses itself.
    const float arcX[4] = {cx + E, cx - E, cx - E, cx + E};
    const float arcY[4] = {cy + C, cy + C, cy - C, cy - C};
    for (int32_t arc = 0; arc < 4; ++arc)
        for (int32_t i = arc * n / 4; i <= (arc + 1) * n / 4; ++i)
            Set(v + k++, g_Cos[i] * rx / 2 + arcX[arc], g_Sin[i] * ry / 2 + arcY[arc], z, edgeColour);
    // Closes the shape; k has moved past the last arc point, to index n + 5.
    v[k] = v[1];
    // The strip has no use for a centre, so the spare first vertex doubles the first arc point and
    // adds a segment of no length.
    if (outline)
        v[0] = v[1];
    else
        Set(v, cx, cy, z, centreColour);
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline)
{
    OrderAndNudge(&x1, &y1, &x2, &y2);
    Draw_RoundRectBox(x1, y1, x2, y2, cornerWidth, cornerHeight, g_DrawColour, g_DrawColour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    OrderAndNudge(&x1, &y1, &x2, &y2);
    Draw_RoundRectBox(x1, y1, x2, y2, cornerWidth, cornerHeight, centreColour, edgeColour, outline);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float length = std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
    if (length == 0) return;
    // Keeps the head from reaching back beyond the start of the line.
    if (size > length) size = length;
    const float z = Graphics_GetDepth();
    if (VertexPosColour* line = Reserve16(PRIM_LINELIST, 2); line != nullptr)
    {
        Set(line + 0, x1 + g_OffsetX, y1 + g_OffsetY, z, g_DrawColour);
        Set(line + 1, x2 + g_OffsetX, y2 + g_OffsetY, z, g_DrawColour);
    }
    // The vector from the head's base to its tip. For a line from (0,0) to (30,0) with size 9, dx
    // is 9 and dy is 0, so the head's corners are (21,3), (30,0) and (21,-3): its base is two
    // thirds of size wide.
    const float dx = size * (x2 - x1) / length, dy = size * (y2 - y1) / length;
    VertexPosColourUV* head = Reserve24(PRIM_TRIANGLELIST, 3);
    if (head == nullptr) return;
    Set(head + 0, x2 - dx - dy / 3, y2 - dy + dx / 3, z, g_DrawColour);
    Set(head + 1, x2, y2, z, g_DrawColour);
    Set(head + 2, x2 - dx + dy / 3, y2 - dy - dx / 3, z, g_DrawColour);
}

// Draws the whole button as two triangles in the edge colours, then covers all but a border with
// the face in the draw colour. The order matters, since the face must lie on top.
void Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const uint32_t light = g_DrawAlpha << 24 | 0x00FFFFFFu;
    const uint32_t dark = g_DrawAlpha << 24 | 0x00808080u;
    // Swapping the two shades is all that tells a pressed button from a raised one.
    const uint32_t topLeft = up ? light : dark, bottomRight = up ? dark : light;
    VertexPosColourUV* v = Reserve24(PRIM_TRIANGLELIST, 6);
    if (v != nullptr)
    {
        const float z = Graphics_GetDepth();
        Set(v + 0, x1, y1, z, topLeft);
        Set(v + 1, x2, y1, z, topLeft);
        Set(v + 2, x1, y2, z, topLeft);
        Set(v + 3, x1, y2, z, bottomRight);
        Set(v + 4, x2, y1, z, bottomRight);
        Set(v + 5, x2, y2, z, bottomRight);
    }
    float left = x1 + 2, right = x2 - 2, top = y1 + 2, bottom = y2 - 2;
    // A button less than 4 units across turns the inset inside out: from 0 to 3, left is 2 and
    // right is 1. The swap restores the order FilledRectangle expects.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    FilledRectangle(left, top, right, bottom, g_DrawColour);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack)
    {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    // The clamp also keeps the blend factors below within 0 to 1.
    if (amount < 0) amount = 0;
    if (amount > 100) amount = 100;
    // An empty bar shows just its background, if that was asked for.
    if (amount == 0) return;
    const float f = amount / 100;
    // One edge is moved so that the bar grows from the opposite one: 1 grows from x2, 2 from y1, 3
    // from y2, and other values from x1. From 0 to 200 at 75, the default case ends at 150.
    switch (direction)
    {
    case 1:
        x1 = x2 - (x2 - x1) * f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * f;
        break;
    default:
        x2 = x1 + (x2 - x1) * f;
        break;
    }
    // Two blends that meet at midColour when the amount is 50. An amount of 75 is halfway between
    // midColour and maxColour.
    const uint32_t colour = amount <= 50 ? Colour_Lerp(minColour, midColour, amount / 50.0)
                                         : Colour_Lerp(midColour, maxColour, (amount - 50) / 50.0);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    // This border goes round the filled part only; the full-size one is drawn with the background.
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// Drops any primitive still being collected. The texture is tried first as a slot index and then
// as a texture-page handle, and its serial is noted so that the end can tell whether it is still
// the same texture.
void Draw_PrimitiveBegin(int32_t kind, int64_t texture)
{
    g_User.count = 0;
    g_User.kind = kind;
    g_User.entry = nullptr;
    g_User.texture = -1;
    g_User.textureSerial = 0;
    if (texture == -1) return;
    // The upper bound makes the cast to 32 bits lossless.
    if (texture >= 0 && texture < INT32_MAX && Texture_Exists(static_cast<int32_t>(texture)))
    {
        g_User.texture = static_cast<int32_t>(texture);
        g_User.textureSerial = Texture_GetSerial(g_User.texture);
        return;
    }
    // Only a handle of a listed texture-page entry is accepted; no number is ever taken for an address.
    TexturePageEntry* entry = TPage_FromHandle(texture);
    if (entry == nullptr || !Texture_Exists(TexturePage_Slot(entry)))
    {
        // With the kind cleared, later vertices are still collected, but the end has nothing to
        // draw.
        g_User.kind = 0;
        Error_ShowAction("Illegal texture supplied.", true);
        return;
    }
    g_User.entry = entry;
    g_User.texture = TexturePage_Slot(entry);
    g_User.textureSerial = Texture_GetSerial(g_User.texture);
    const DeviceTexture* device = Texture_GetDeviceTexture(TexturePage_Slot(entry));
    // Without a device texture the size falls back to 1, so the coordinate division never divides
    // by zero.
    g_User.textureWidth = device != nullptr ? static_cast<float>(device->Width()) : 1.0f;
    g_User.textureHeight = device != nullptr ? static_cast<float>(device->Height()) : 1.0f;
}

void Draw_Vertex(float x, float y)
{
    AppendUserVertex(x, y, g_DrawColour, 0, 0);
}

// Uses its own alpha in place of the draw alpha.
void Draw_VertexColour(float x, float y, uint32_t colour, double alpha)
{
    AppendUserVertex(x, y, Colour_ToARGB(colour, Colour_FloatToByte(alpha)), 0, 0);
}

void Draw_VertexTexture(float x, float y, float u, float v)
{
    AppendUserVertex(x, y, g_DrawColour, u, v);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, double alpha)
{
    AppendUserVertex(x, y, Colour_ToARGB(colour, Colour_FloatToByte(alpha)), u, v);
}

// Copies the collected vertices into the batcher. The primitive is not cleared here; the next
// begin resets it.
void Draw_PrimitiveEnd()
{
    const int32_t n = g_User.count;
    int32_t reserve;
    switch (g_User.kind)
    {
    case PRIM_POINTLIST:
    case PRIM_LINESTRIP:
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN:
        reserve = n;
        break;
    // Lists take whole primitives only, so that no spare vertex is left for a later request to follow.
    case PRIM_LINELIST:
        // An odd last vertex is dropped: 7 become 6.
        reserve = n - n % 2;
        break;
    case PRIM_TRIANGLELIST:
        // One or two vertices left over are dropped: 8 become 6.
        reserve = n - n % 3;
        break;
    default:
        return;
    }
    // Too few vertices for a single primitive, so no batch space is asked for.
    if (Batch_PrimitiveCount(g_User.kind, reserve) < 1) return;
    // The texture it was begun with has been freed: nothing is drawn, neither without a texture nor with one
    // made since in the same slot.
    if (g_User.texture != -1 && Texture_GetSerial(g_User.texture) != g_User.textureSerial) return;
    // A texture the device holds no picture of draws nothing, as a sprite on it does.
    if (g_User.texture != -1 && Texture_GetDrawableSlot(g_User.texture) == nullptr) return;
    auto* v = static_cast<VertexPosColourUV*>(
        AllocBatchVertices(g_User.kind, Texture_GetDeviceTexture(g_User.texture), BATCH_FORMAT_POS_COLOUR_UV, reserve));
    if (v == nullptr) return;
    for (int32_t i = 0; i < reserve; ++i)
        v[i] = g_User.vertices[i];
}

// Clears the primitive set aside as well, so that a later take-back cannot bring an old texture or
// page entry back.
void Draw_PrimitiveDiscard()
{
    ClearUserPrimitive(&g_User);
    ClearUserPrimitive(&g_SetAside);
}

// Copies the whole structure, vertices included, so the primitive in progress keeps its count,
// texture and serial.
void Draw_PrimitiveSetAside()
{
    g_SetAside = g_User;
    ClearUserPrimitive(&g_User);
}

// Overwrites whatever is being collected, so the inner primitive must have ended first. Without an
// earlier set-aside this leaves no primitive.
void Draw_PrimitiveTakeBack()
{
    g_User = g_SetAside;
    ClearUserPrimitive(&g_SetAside);
}
