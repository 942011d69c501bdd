// Vector sprite data: shapes already triangulated into fill and line meshes with solid, gradient and
// bitmap styles, and frames of placed items, some of which clip the items above them.
#pragma once

#include "Files/Graphics/Graphics_Bitmap32.h"

#include <cstdint>
#include <vector>

struct VectorStyle
{
    int32_t kind = 0; // 1 solid, 2 gradient, 3 bitmap; 0 none
    uint32_t colour = 0; // ARGB
    int32_t gradientKind = 0; // 0 linear, 1 radial
    float matrix[6] = {}; // a, c, tx, b, d, ty
    std::vector<std::pair<int32_t, uint32_t>> stops; // position 0..255, ARGB
    int32_t texture = -1;     // gradient texture slot
    int32_t fillKind = 0;     // bitmap fills: 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapResource = -1;
};

struct VectorMesh
{
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillVertices; // x, y pairs
    std::vector<uint16_t> fillTriangles;
    std::vector<float> lineVertices;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges; // pairs of fill-vertex indices
    std::vector<float> fillFringeOffsets;  // one x, y pair per fill vertex
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct VectorSubShape
{
    std::vector<VectorStyle> styles;
    std::vector<uint32_t> lineColours; // ARGB
    std::vector<VectorMesh> meshes;
};

struct VectorResource
{
    int32_t type = 0; // 1 shape, 2 bitmap
    int32_t id = 0;
    std::vector<VectorSubShape> subShapes;
    int32_t texture = -1; // bitmap texture slot
    int32_t width = 0, height = 0;
};

struct VectorResources
{
    std::vector<VectorResource> list;
};

struct VectorItem
{
    int32_t flag, resource, depth, clipDepth;
    int32_t multiply[4]; // red, green, blue, alpha, ×256 fixed point
    int32_t offset[4];
    float unused[4];
    float matrix[6]; // a, c, tx, b, d, ty in twips
};

struct VectorFrame
{
    std::vector<VectorItem> items;
    float left, right, top, bottom;
};

struct VectorFrames
{
    std::vector<VectorFrame> frames;
    float left, right, top, bottom;
};

// The colour of a gradient style at a position 0..255, ARGB.
uint32_t VectorGradient_ColourAt(const VectorStyle* style, int32_t position);
void VectorGradient_CreateTexture(VectorStyle* style);
void Vector_OverallBounds(const VectorFrames* frames, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom);
void Vector_FrameBounds(const VectorFrames* frames, int32_t frame, BitmapRect* out);
// The distance from the origin to the farthest corner of a box, rooted in single precision and truncated.
int32_t Vector_CullRadius(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t xOrigin, int32_t yOrigin);
// Switches set by the drawing built-ins.
extern bool g_VectorAntiAlias;
extern float g_VectorAntiAliasLevel;
// A game started in the same process (a game change) begins with the switches as a new process does.
void Vector_ResetSettings();
