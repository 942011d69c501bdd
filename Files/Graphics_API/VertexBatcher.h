// The vertex batcher: every primitive asks here for room for its vertices; compatible requests share one
// draw call, drawn when something incompatible arrives, when device state changes and at frame end.
#pragma once

#include <cstdint>

class IDirect3DVertexBuffer9;
struct DeviceTexture;

struct VertexPosColour
{
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(VertexPosColour) == 16);

struct VertexPosColourUV
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexPosColourUV) == 24);

struct VertexPosNormalColourUV
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexPosNormalColourUV) == 36);

// Format arguments of the three batch layouts; anything else is a fixed-function code or a vertex-format id.
constexpr uint32_t BATCH_FORMAT_POS_COLOUR = 16;
constexpr uint32_t BATCH_FORMAT_POS_COLOUR_UV = 24;
constexpr uint32_t BATCH_FORMAT_POS_NORMAL_COLOUR_UV = 36;
constexpr uint32_t VERTEX_FORMAT_ID_BIT = 0x1000000;

// Primitive kinds (the device's numbering).
constexpr int32_t PRIM_POINTLIST = 1;
constexpr int32_t PRIM_LINELIST = 2;
constexpr int32_t PRIM_LINESTRIP = 3;
constexpr int32_t PRIM_TRIANGLELIST = 4;
constexpr int32_t PRIM_TRIANGLESTRIP = 5;
constexpr int32_t PRIM_TRIANGLEFAN = 6;

constexpr uint32_t BATCHNODE_LOCKED = 1u << 0;
constexpr uint32_t BATCHNODE_DYNAMIC = 1u << 1;
constexpr uint32_t BATCHNODE_USED = 1u << 2;
constexpr uint32_t BATCHNODE_BYTES = 1u << 3;

// One device vertex buffer; positions and capacity count vertices, or bytes when byte-addressed.
struct VertexBatchNode
{
    VertexBatchNode* prev;
    VertexBatchNode* next;
    uint32_t flags;
    IDirect3DVertexBuffer9* buffer;
    uint32_t formatCode;
    int32_t stride;
    int32_t batchStart;
    int32_t position;
    int32_t capacity;
    uint8_t* locked;
    uint64_t frameStamp;

    static VertexBatchNode* Create(uint32_t formatCode, int32_t capacity, uint32_t flags);
    bool Lock();
    void Unlock();
    bool Upload(const void* data, int32_t size);
    void Release();
};

// Room for count vertices of the format's stride, valid until the next call that flushes; null when no
// room can be had (the caller then draws nothing).
void* AllocBatchVertices(int32_t kind, DeviceTexture* texture, uint32_t format, int32_t count);
void FlushVertexBatch();
void ReturnBatchVertices(int32_t count);
int32_t Batch_GetMaxVertices();
void Batch_ResetFrame();
void Batch_DrawBuffer(int32_t kind, int32_t count, DeviceTexture* texture, VertexBatchNode* node);
void Batch_FreePool();

uint32_t Batch_FormatCode(uint32_t format);
int32_t Batch_VertexSize(uint32_t code);
int32_t Batch_PrimitiveCount(int32_t kind, int32_t vertexCount);

// 0 one shared buffer that wraps, 1 a pool of buffers per format, 2 drawing from memory. The batch is
// flushed first.
void Batch_SetMethod(int32_t method);
int32_t Batch_GetMethod();

// Forgets a device texture that is about to go, should it be the open batch's texture.
void Batch_ForgetTexture(const DeviceTexture* texture);
// Releases the pooled buffers sized for a vertex-format id that is about to go, so that a format later given
// the same id and another stride never writes into them.
void Batch_ForgetFormat(uint32_t format);

// Statistics: draw calls since the last reset (the debug overlay reads and resets them each frame) and
// triangles since the last frame reset.
int32_t Batch_GetDrawCalls();
void Batch_ResetDrawCalls();
int32_t Batch_GetTriangles();
// The device's statistics: draw calls, triangles and texture changes back to 0.
void Graphics_ResetCounters();
