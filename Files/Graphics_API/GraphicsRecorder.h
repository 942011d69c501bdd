// The graphics recorder: the legacy 3D primitives of one model drawn with one texture, turned into plain
// triangle, line and point lists that stay in static device vertex buffers and are drawn with three calls.
#pragma once

#include "Files/Graphics_API/VertexBatcher.h"

#include <cstdint>

class IDirect3DVertexBuffer9;
struct DeviceTexture;

using RecorderVertex = VertexPosNormalColourUV;
// XYZ | NORMAL | DIFFUSE | TEX1.
constexpr uint32_t RECORDER_VERTEX_CODE = 0x152;

struct RecorderVertexList
{
    RecorderVertex* vertices;
    IDirect3DVertexBuffer9* buffer;
    int32_t count;
    int32_t capacity;
};

struct GraphicsRecorder
{
    GraphicsRecorder* prev;
    GraphicsRecorder* next;
    // The draw colour the recording was made with (bit 0 clear), or 0 when no vertex took the draw colour.
    uint32_t colourMarker;
    int64_t textureValue;
    DeviceTexture* texture;
    RecorderVertexList triangles;
    RecorderVertexList lines;
    RecorderVertexList points;
};

// While set, the legacy 3D primitives are recorded into it instead of drawn.
extern GraphicsRecorder* g_pCurrentRecorder;

GraphicsRecorder* GraphicsRecorder_Create(uint32_t colourMarker, int64_t textureValue);
// The device texture a texture value names now: -1 none, a texture slot, else a texture-page handle; null for
// anything that names nothing.
DeviceTexture* GraphicsRecorder_ResolveTexture(int64_t textureValue);

void GraphicsRecorder_AddPrimitive(int32_t kind, int32_t count, const RecorderVertex* vertices);
// Room for n more vertices, counted in; the first of them, or null for n = 0. n = -1 shrinks the array to
// the count.
RecorderVertex* GraphicsRecorder_Grow(RecorderVertexList* list, int32_t n);
// colour: a device ARGB word.
void GraphicsRecorder_ApplyColour(GraphicsRecorder* recorder, uint32_t colour);
void GraphicsRecorder_Draw(GraphicsRecorder* recorder, float x, float y, float z);
void GraphicsRecorder_ReleaseBuffers(GraphicsRecorder* recorder);
void GraphicsRecorder_Free(GraphicsRecorder* recorder);
