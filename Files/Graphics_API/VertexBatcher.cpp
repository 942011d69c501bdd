// The vertex batcher over dynamic device vertex buffers (one shared wrapping buffer, or a pool per
// format) or over plain memory drawn directly.
#include "Files/Graphics_API/VertexBatcher.h"

#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
// Gathers the vertices of consecutive compatible draws into one open batch, held in g_Batch, and
// issues it as a single device draw. AllocBatchVertices extends that batch, or flushes it and
// opens another; the caller writes through the returned pointer and may hand spare vertices back
// with ReturnBatchVertices. FlushVertexBatch binds the texture, draws, and then applies the
// pending render state. Batch_ResetFrame stamps the buffers used in the frame and advances the
// frame counter, which decides when a pooled buffer may be written again. It drops an open batch
// without drawing it, so the flush has to come first.
constexpr int32_t kMaxBatchVertices = 65536;
constexpr int32_t kInitialCapacityBytes = 294912;

VertexBatchNode* g_PoolHead = nullptr;
VertexBatchNode* g_PoolTail = nullptr;
// This node is linked into the pool list as well, so list walks reach it and have to skip it where
// only per-format buffers are meant.
VertexBatchNode* g_SingleNode = nullptr;
// Capacity in bytes, grown by doubling. 65536 vertices of 36 bytes need 2359296 bytes, which
// 294912 reaches in exactly three doublings.
int32_t g_SingleCapacity = kInitialCapacityBytes;

uint8_t* g_MemoryBuffer = nullptr;
int32_t g_MemoryCapacity = kInitialCapacityBytes;
// Counts vertices, while g_MemoryCapacity counts bytes; comparing the two needs the batch's
// stride.
int32_t g_MemoryCount = 0;

// Starting above 7 keeps the "g_FrameCounter - 7" stamp of a new node from wrapping below zero in
// unsigned arithmetic.
uint64_t g_FrameCounter = 10;
int32_t g_MinPoolCapacity = 16384;
int32_t g_BuffersCreated = 0;
int64_t g_BufferBytes = 0;

struct OpenBatch
{
    // -1 means that no batch is open, and a flush then draws nothing.
    int32_t kind = -1;
    DeviceTexture* texture = nullptr;
    uint32_t format = 0;
    uint32_t code = 0;
    int32_t stride = 0;
    // Address of the batch's first vertex, not of the buffer's start.
    uint8_t* base = nullptr;
    // Null while kind is 0 or more means that the vertices lie in g_MemoryBuffer.
    VertexBatchNode* node = nullptr;
    // A closed batch can still be waiting to be drawn; it only takes no further vertices.
    bool closed = true;
};
OpenBatch g_Batch;

int32_t g_DrawCalls = 0;
int32_t g_Triangles = 0;

// Leaves node, stride, code and base as they were. Whoever frees or abandons the node has to clear
// g_Batch.node too, since ReturnBatchVertices still follows it after a flush.
void Batch_Close()
{
    g_Batch.kind = -1;
    g_Batch.closed = true;
    g_Batch.texture = nullptr;
    g_Batch.format = 0;
}

// New nodes go to the tail, so the search from the head tries the older buffers first.
void Pool_Append(VertexBatchNode* node)
{
    node->prev = g_PoolTail;
    node->next = nullptr;
    if (g_PoolTail != nullptr)
        g_PoolTail->next = node;
    else
        g_PoolHead = node;
    g_PoolTail = node;
}

void Pool_Unlink(VertexBatchNode* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        g_PoolHead = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        g_PoolTail = node->prev;
    node->prev = node->next = nullptr;
}

void Batch_SetVertexFormat(uint32_t code)
{
    if ((code & VERTEX_FORMAT_ID_BIT) == 0)
    {
        g_pD3DDevice->SetFVF(code);
        return;
    }
    // A format without a declaration (the device refused it) draws nothing.
    g_pD3DDevice->SetFVF(0);
    const VertexFormat* format = VertexFormat_Find(code);
    g_pD3DDevice->SetVertexDeclaration(format != nullptr ? format->declaration : nullptr);
}

// Draws count vertices of the open batch. A node is unlocked even when nothing is drawn, so that its
// next lock starts a fresh batch after the unused vertices.
void Batch_DrawPrimitive(int32_t kind, int32_t count, VertexBatchNode* node, uint32_t code, int32_t stride)
{
    if (node != nullptr) node->Unlock();
    const int32_t primitives = Batch_PrimitiveCount(kind, count);
    // Triangles are counted before the device check, so a batch adds to the total even when there
    // is no device to draw it.
    if (kind >= PRIM_TRIANGLELIST && kind <= PRIM_TRIANGLEFAN && primitives > 0) g_Triangles += primitives;
    if (primitives < 1 || g_pD3DDevice == nullptr) return;
    const D3DPRIMITIVETYPE type = static_cast<D3DPRIMITIVETYPE>(kind >= 1 && kind <= 6 ? kind : 1);
    if (node == nullptr)
    {
        Batch_SetVertexFormat(code);
        g_pD3DDevice->DrawPrimitiveUP(type, static_cast<UINT>(primitives), g_MemoryBuffer, static_cast<UINT>(stride));
    }
    else
    {
        // The shared buffer is created with format 0 and holds mixed layouts, so the format has to
        // come from the batch; a pooled buffer has one format for life.
        Batch_SetVertexFormat(node == g_SingleNode ? code : node->formatCode);
        // The stream offset is in bytes: a vertex-counted batch starting at vertex 100 with stride
        // 24 begins at byte 2400, while a byte-addressed node already stores 2400.
        const int32_t startBytes = (node->flags & BATCHNODE_BYTES) != 0 ? node->batchStart : node->batchStart * stride;
        g_pD3DDevice->SetStreamSource(0, node->buffer, static_cast<UINT>(startBytes), static_cast<UINT>(stride));
        g_pD3DDevice->DrawPrimitive(type, 0, static_cast<UINT>(primitives));
    }
    ++g_DrawCalls;
}

// Hands out the next count vertices of the locked node and moves position past them. The lock
// begins at batchStart, so the distance is taken from there: with batchStart 2400 and position
// 2472 in bytes, the result is base + 72. The caller must have checked that the vertices fit.
uint8_t* Batch_ResultPointer(int32_t count)
{
    VertexBatchNode* node = g_Batch.node;
    uint8_t* result;
    if ((node->flags & BATCHNODE_BYTES) != 0)
    {
        result = g_Batch.base + (node->position - node->batchStart);
        node->position += count * g_Batch.stride;
    }
    else
    {
        result = g_Batch.base + static_cast<size_t>(g_Batch.stride) * (node->position - node->batchStart);
        node->position += count;
    }
    return result;
}
} // namespace

// The three batch layouts are numbered by their vertex size, so Batch_VertexSize gives the same
// number back for the translated code: position 12, colour 4 and texture coordinates 8 make 24.
// Other values pass through unchanged.
uint32_t Batch_FormatCode(uint32_t format)
{
    switch (format)
    {
    case BATCH_FORMAT_POS_COLOUR:
        return D3DFVF_XYZ | D3DFVF_DIFFUSE;
    case BATCH_FORMAT_POS_COLOUR_UV:
        return D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    case BATCH_FORMAT_POS_NORMAL_COLOUR_UV:
        return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    default:
        return format;
    }
}

int32_t Batch_VertexSize(uint32_t code)
{
    if ((code & VERTEX_FORMAT_ID_BIT) != 0)
    {
        const VertexFormat* format = VertexFormat_Find(code);
        // An unknown id gives 0, which AllocBatchVertices turns into a null result before any
        // buffer is looked for.
        return format != nullptr ? format->stride : 0;
    }
    int32_t size = 0;
    if ((code & D3DFVF_XYZ) != 0) size += 12;
    if ((code & D3DFVF_XYZRHW) != 0) size += 16;
    if ((code & D3DFVF_NORMAL) != 0) size += 12;
    if ((code & D3DFVF_DIFFUSE) != 0) size += 4;
    if ((code & D3DFVF_TEX1) != 0) size += 8;
    return size;
}

// Vertices that complete no primitive are dropped: 7 vertices of a triangle list give 2 triangles.
// Strips and fans that are too short give 0 or less (one fan vertex gives -1), so callers test for
// less than 1.
int32_t Batch_PrimitiveCount(int32_t kind, int32_t n)
{
    switch (kind)
    {
    case PRIM_LINELIST:
        return n / 2;
    case PRIM_LINESTRIP:
        return n - 1;
    case PRIM_TRIANGLELIST:
        return n / 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN:
        return n - 2;
    default:
        return n;
    }
}

// Makes a node that is not yet in the pool list; the caller links it. On failure, or without a
// device, the node is still returned with a null buffer, and Lock then reports false.
VertexBatchNode* VertexBatchNode::Create(uint32_t formatCode, int32_t capacity, uint32_t flags)
{
    auto* node = static_cast<VertexBatchNode*>(MemoryManager::Alloc(sizeof(VertexBatchNode), __FILE__, __LINE__, true));
    const bool isId = (formatCode & VERTEX_FORMAT_ID_BIT) != 0;
    node->formatCode = formatCode;
    node->stride = Batch_VertexSize(formatCode);
    node->capacity = capacity;
    node->flags = flags & (BATCHNODE_BYTES);
    const int64_t size = (flags & BATCHNODE_BYTES) != 0 ? int64_t{capacity} : int64_t{capacity} * node->stride;
    // A buffer whose layout comes from a vertex declaration is created with FVF 0.
    const DWORD fvf = isId ? 0 : formatCode;
    HRESULT hr = E_FAIL;
    if (g_pD3DDevice != nullptr)
    {
        if ((flags & BATCHNODE_DYNAMIC) != 0)
            hr = g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(size), D3DUSAGE_DYNAMIC, fvf, D3DPOOL_SYSTEMMEM,
                                                  &node->buffer, nullptr);
        else
            hr = g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(size), D3DUSAGE_WRITEONLY, fvf,
                                                  g_PlainD3D9 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT, &node->buffer,
                                                  nullptr);
        // The dynamic flag is recorded only when the first attempt succeeded. The fallback buffer
        // is made without dynamic usage, and Lock must not use the discard and no-overwrite flags
        // on it.
        if (SUCCEEDED(hr))
            node->flags |= flags & BATCHNODE_DYNAMIC;
        else
            hr = g_pD3DDevice->CreateVertexBuffer(static_cast<UINT>(size), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT,
                                                  &node->buffer, nullptr);
    }
    ++g_BuffersCreated;
    g_BufferBytes += size;
    if (FAILED(hr))
    {
        node->buffer = nullptr;
        ZVError("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with total "
                "size of %d KB\n",
                static_cast<int>(size), g_BuffersCreated, static_cast<int>(g_BufferBytes / 1024));
    }
    return node;
}

// Opens a new batch at position and maps everything from there to the end of the buffer, so the
// batch can grow without another lock. A node that is already locked keeps its batchStart.
bool VertexBatchNode::Lock()
{
    if ((flags & BATCHNODE_LOCKED) != 0) return true;
    if (buffer == nullptr) return false;
    const bool bytes = (flags & BATCHNODE_BYTES) != 0;
    const bool dynamic = (flags & BATCHNODE_DYNAMIC) != 0;
    const UINT offset = static_cast<UINT>(bytes ? position : position * stride);
    const UINT size = static_cast<UINT>(bytes ? capacity - position : (capacity - position) * stride);
    batchStart = position;
    DWORD lockFlags = 0;
    // The first lock of a vertex-counted node in a frame marks it used, which makes
    // Batch_ResetFrame rewind and stamp it. Byte-addressed nodes don't get the mark here, so the
    // shared buffer keeps its position across frames.
    if (!bytes && (flags & BATCHNODE_USED) == 0)
    {
        flags |= BATCHNODE_USED;
        lockFlags = dynamic ? D3DLOCK_DISCARD : 0;
    }
    else if (dynamic)
    {
        // Discarding at offset 0 lets the driver supply fresh memory. Further in, no-overwrite
        // promises that vertices already given to earlier draws are left alone, which holds
        // because position only moves past them.
        lockFlags = offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    }
    void* data = nullptr;
    if (FAILED(buffer->Lock(offset, size, &data, lockFlags)) || data == nullptr) return false;
    locked = static_cast<uint8_t*>(data);
    flags |= BATCHNODE_LOCKED;
    return true;
}

void VertexBatchNode::Unlock()
{
    if ((flags & BATCHNODE_LOCKED) == 0) return;
    buffer->Unlock();
    flags &= ~BATCHNODE_LOCKED;
    locked = nullptr;
}

// Fills the buffer from its start, independently of batchStart and position, and cuts data that is
// too long to the buffer's size.
bool VertexBatchNode::Upload(const void* data, int32_t size)
{
    if ((flags & BATCHNODE_LOCKED) != 0 || data == nullptr || buffer == nullptr) return false;
    const int32_t byteSize = (flags & BATCHNODE_BYTES) != 0 ? capacity : capacity * stride;
    if (size > byteSize) size = byteSize;
    // Direct3D takes offset 0 with size 0 as a lock of the whole buffer, so an empty upload is
    // turned away here.
    if (size <= 0) return false;
    void* target = nullptr;
    if (FAILED(buffer->Lock(0, static_cast<UINT>(size), &target,
                            (flags & BATCHNODE_DYNAMIC) != 0 ? D3DLOCK_DISCARD : 0)) ||
        target == nullptr)
    {
        Error_ShowAction("Error: Could not update vertex buffer", false);
        return false;
    }
    std::memcpy(target, data, static_cast<size_t>(size));
    if (FAILED(buffer->Unlock()))
    {
        Error_ShowAction("Error: Could not unlock vertex buffer", false);
        return false;
    }
    return true;
}

// Gives up the device buffer only; unlinking the node and freeing its memory are left to the
// caller.
void VertexBatchNode::Release()
{
    Unlock();
    if (buffer != nullptr) buffer->Release();
    buffer = nullptr;
}

// Tries to extend the open batch first; otherwise draws it and starts a new one in memory, in the
// shared buffer or in a pooled buffer. Null is returned for a count outside 1 to 65536, a format
// of size 0, a missing device when buffers are used, or a failed lock.
void* AllocBatchVertices(int32_t kind, DeviceTexture* texture, uint32_t format, int32_t count)
{
    if (count <= 0 || count > kMaxBatchVertices) return nullptr;
    // Any other kind is drawn as a point list, and is one: a negative kind would be taken for no batch at all,
    // never drawn, and its vertices left for the next batch in the buffer to draw as its own.
    if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) kind = PRIM_POINTLIST;

    // Pending render state rules out extending: the vertices already gathered belong to the old
    // state, and one draw can't use both.
    if (texture == g_Batch.texture && kind == g_Batch.kind && format == g_Batch.format && !g_Batch.closed &&
        RenderStateCache_PendingMask() == 0)
    {
        if (g_Batch.node == nullptr)
        {
            if ((g_MemoryCount + count) * g_Batch.stride <= g_MemoryCapacity)
            {
                uint8_t* result = g_Batch.base + static_cast<size_t>(g_Batch.stride) * g_MemoryCount;
                g_MemoryCount += count;
                return result;
            }
        }
        else if (VertexBatchNode* node = g_Batch.node; node != nullptr)
        {
            const bool bytes = (node->flags & BATCHNODE_BYTES) != 0;
            // A byte-addressed node compares bytes: with 100 bytes left and stride 24, 4 more
            // vertices fit and 5 do not.
            if (node->capacity >= node->position + count &&
                (!bytes || node->capacity >= node->position + count * g_Batch.stride))
                return Batch_ResultPointer(count);
        }
    }

    FlushVertexBatch();
    g_Batch.kind = kind;
    g_Batch.texture = texture;
    g_Batch.format = format;
    g_Batch.code = Batch_FormatCode(format);
    g_Batch.stride = Batch_VertexSize(g_Batch.code);
    // Computed in 64 bits, so that a large count and stride cannot overflow before the capacity
    // checks.
    const int64_t need = int64_t{count} * g_Batch.stride;
    if (need <= 0)
    {
        Batch_Close();
        return nullptr;
    }

    if (g_NoVertexBuffer)
    {
        if (g_MemoryCapacity < need)
        {
            // The old contents need no copy, because the flush above has already drawn them.
            MemoryManager::Free(g_MemoryBuffer);
            g_MemoryBuffer = nullptr;
            while (g_MemoryCapacity < need)
                g_MemoryCapacity *= 2;
        }
        if (g_MemoryBuffer == nullptr)
            g_MemoryBuffer = static_cast<uint8_t*>(
                MemoryManager::Alloc(static_cast<size_t>(g_MemoryCapacity), __FILE__, __LINE__, false));
        g_Batch.node = nullptr;
        g_Batch.base = g_MemoryBuffer;
        g_MemoryCount = count;
        // Strips and fans accept no further vertices, since a second one appended to the first
        // would be joined to it by unwanted primitives.
        g_Batch.closed = kind == PRIM_LINESTRIP || kind == PRIM_TRIANGLESTRIP || kind == PRIM_TRIANGLEFAN;
        return g_MemoryBuffer;
    }

    // Without a device there is nothing to draw into: the request draws nothing and asks for no buffer.
    if (g_pD3DDevice == nullptr)
    {
        Batch_Close();
        return nullptr;
    }

    VertexBatchNode* node = nullptr;
    if (g_SingleVertexBuffer)
    {
        if (g_SingleNode != nullptr && g_SingleCapacity < need)
        {
            // The node is in the pool list, so it has to be unlinked before it is freed, or later
            // walks would follow a dangling pointer.
            Pool_Unlink(g_SingleNode);
            g_SingleNode->Release();
            MemoryManager::Free(g_SingleNode);
            g_SingleNode = nullptr;
            while (g_SingleCapacity < need)
                g_SingleCapacity *= 2;
        }
        if (g_SingleNode == nullptr)
        {
            while (g_SingleCapacity < need)
                g_SingleCapacity *= 2;
            g_SingleNode = VertexBatchNode::Create(0, g_SingleCapacity, BATCHNODE_BYTES | BATCHNODE_DYNAMIC);
            Pool_Append(g_SingleNode);
            // Backdating by 7 frames lets a new node pass the age test at once: 3 + 4 is less than
            // 10.
            g_SingleNode->frameStamp = g_FrameCounter - 7;
        }
        node = g_SingleNode;
        // Wraps when the request does not fit in the rest: at position 294000 a need of 960 would
        // end at 294960, past 294912. The lock then starts at offset 0 and discards.
        if (node->position + need > node->capacity) node->position = 0;
    }
    else
    {
        for (VertexBatchNode* n = g_PoolHead; n != nullptr; n = n->next)
        {
            // The stamp is written at the frame's end, so a node can serve several batches within
            // one frame. After that it rests: stamped 20, it is taken again once the counter
            // reaches 25, which leaves the device time to finish with it.
            if (n != g_SingleNode && (n->flags & BATCHNODE_BYTES) == 0 && n->formatCode == g_Batch.code &&
                n->capacity - n->position >= count && n->frameStamp + 4 < g_FrameCounter)
            {
                node = n;
                break;
            }
        }
        if (node == nullptr)
        {
            // A request above the minimum gets a buffer of exactly its own size.
            node = VertexBatchNode::Create(g_Batch.code, count > g_MinPoolCapacity ? count : g_MinPoolCapacity,
                                           BATCHNODE_DYNAMIC);
            Pool_Append(node);
            node->frameStamp = g_FrameCounter - 7;
        }
    }

    // A buffer that cannot be locked gives nothing to write: the batch is closed and the caller skips its draw.
    g_Batch.node = node;
    if (!node->Lock())
    {
        g_Batch.node = nullptr;
        Batch_Close();
        return nullptr;
    }
    g_Batch.base = node->locked;
    g_Batch.closed = kind == PRIM_LINESTRIP || kind == PRIM_TRIANGLESTRIP || kind == PRIM_TRIANGLEFAN;
    return Batch_ResultPointer(count);
}

// Draws the open batch, if there is one, and closes it. Pending render state is applied even when
// nothing was open, so a call with no batch still has an effect.
void FlushVertexBatch()
{
    Profiler::BeginMarker(6, 14);
    if (g_Batch.kind >= 0)
    {
        Graphics_SetTexture(g_BaseTextureStage, g_Batch.texture);
        Graphics_ResolveStageTextures();
        if (g_Batch.node == nullptr)
        {
            Batch_DrawPrimitive(g_Batch.kind, g_MemoryCount, nullptr, g_Batch.code, g_Batch.stride);
            g_MemoryCount = 0;
        }
        else if (VertexBatchNode* node = g_Batch.node; node != nullptr)
        {
            // Recovers the vertex count from the distance covered since the lock: bytes 2400 to
            // 2640 at stride 24 are 10 vertices.
            const int32_t written =
                (node->flags & BATCHNODE_BYTES) != 0
                    ? (g_Batch.stride > 0 ? (node->position - node->batchStart) / g_Batch.stride : 0)
                    : node->position - node->batchStart;
            Batch_DrawPrimitive(g_Batch.kind, written, node, g_Batch.code, g_Batch.stride);
            // With this switch each flush uses up the rest of its buffer: a pooled node has no
            // room left this frame, and the shared one wraps on its next request.
            if (g_ManualClear) node->position = node->capacity;
        }
    }
    Batch_Close();
    // Has to follow the draw, because the pending state is meant for the vertices that come next.
    RenderStateCache_FlushPending();
    Profiler::EndMarker();
}

// Takes back the last count vertices handed out, so they are neither drawn nor lost to the next
// request. With batchStart 100 and position 112, returning 4 leaves position 108 and a batch of 8.
// The clamp stops a larger count from reaching into the batch before.
void ReturnBatchVertices(int32_t count)
{
    if (g_Batch.kind >= 0 && g_Batch.node == nullptr)
    {
        g_MemoryCount -= count;
        if (g_MemoryCount < 0) g_MemoryCount = 0;
        return;
    }
    VertexBatchNode* node = g_Batch.node;
    if (node == nullptr) return;
    node->position -= (node->flags & BATCHNODE_BYTES) != 0 ? count * g_Batch.stride : count;
    if (node->position < node->batchStart) node->position = node->batchStart;
}

int32_t Batch_GetMaxVertices()
{
    return kMaxBatchVertices;
}

void Batch_ResetFrame()
{
    g_Triangles = 0;
    for (VertexBatchNode* node = g_PoolHead; node != nullptr; node = node->next)
    {
        node->Unlock();
        if ((node->flags & BATCHNODE_USED) != 0)
        {
            if ((node->flags & BATCHNODE_BYTES) == 0) node->position = 0;
            // Stamped with the frame that is ending, before the counter moves on; the pool search
            // measures a buffer's rest from here.
            node->frameStamp = g_FrameCounter;
            node->flags &= ~BATCHNODE_USED;
        }
    }
    ++g_FrameCounter;
    g_Batch.node = nullptr;
    Batch_Close();
    // Smaller buffers suit this switch, since every flush then consumes a whole one.
    if (g_ManualClear) g_MinPoolCapacity = 4096;
}

// Draws a buffer filled beforehand, from its batchStart. The open batch is flushed first to keep
// the drawing order, and the node is unlocked because the device must not draw from a mapped
// buffer.
void Batch_DrawBuffer(int32_t kind, int32_t count, DeviceTexture* texture, VertexBatchNode* node)
{
    if (node == nullptr || count <= 0 || g_pD3DDevice == nullptr) return;
    FlushVertexBatch();
    Graphics_SetTexture(g_BaseTextureStage, texture);
    Graphics_ResolveStageTextures();
    const int32_t primitives = Batch_PrimitiveCount(kind, count);
    if (primitives < 1) return;
    node->Unlock();
    Batch_SetVertexFormat(node->formatCode);
    g_pD3DDevice->SetStreamSource(0, node->buffer, static_cast<UINT>(node->stride * node->batchStart),
                                  static_cast<UINT>(node->stride));
    g_pD3DDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(kind >= 1 && kind <= 6 ? kind : 1), 0,
                                static_cast<UINT>(primitives));
    ++g_DrawCalls;
}

// The flush must come first, as the open batch may lie in a node about to be freed. The shared
// buffer is freed by the same walk, so its pointer is only cleared. The grown capacities are kept
// for the next allocation.
void Batch_FreePool()
{
    FlushVertexBatch();
    VertexBatchNode* node = g_PoolHead;
    while (node != nullptr)
    {
        VertexBatchNode* next = node->next;
        node->Release();
        MemoryManager::Free(node);
        node = next;
    }
    g_PoolHead = g_PoolTail = nullptr;
    g_SingleNode = nullptr;
    g_Batch.node = nullptr;
    MemoryManager::Free(g_MemoryBuffer);
    g_MemoryBuffer = nullptr;
    g_MemoryCount = 0;
}

void Batch_SetMethod(int32_t method)
{
    // The batch is drawn where it was gathered, before the method changes; clearing the node then
    // keeps a late ReturnBatchVertices away from the old buffer.
    FlushVertexBatch();
    g_Batch.node = nullptr;
    Run_SetVertexBufferMethod(method);
}

int32_t Batch_GetMethod()
{
    return Run_GetVertexBufferMethod();
}

// Must be called while the texture is still valid, because the flush binds it for the last draw.
// Null is ignored, so a batch without a texture stays open.
void Batch_ForgetTexture(const DeviceTexture* texture)
{
    if (texture != nullptr && g_Batch.texture == texture) FlushVertexBatch();
}

void Batch_ForgetFormat(uint32_t format)
{
    // This draw may still look the format up for its declaration, so the format has to be
    // registered until this call returns.
    FlushVertexBatch();
    VertexBatchNode* node = g_PoolHead;
    while (node != nullptr)
    {
        VertexBatchNode* next = node->next;
        if (node != g_SingleNode && node->formatCode == format)
        {
            // Closing the batch left this pointer set, and it would dangle once the node is freed.
            if (g_Batch.node == node) g_Batch.node = nullptr;
            Pool_Unlink(node);
            node->Release();
            MemoryManager::Free(node);
        }
        node = next;
    }
}

int32_t Batch_GetDrawCalls()
{
    return g_DrawCalls;
}
void Batch_ResetDrawCalls()
{
    g_DrawCalls = 0;
}
int32_t Batch_GetTriangles()
{
    return g_Triangles;
}

void Graphics_ResetCounters()
{
    g_DrawCalls = 0;
    g_Triangles = 0;
    DeviceTexture_ResetChangeCount();
}
