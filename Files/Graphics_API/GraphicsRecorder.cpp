// The graphics recorder. Strips and fans are unrolled into lists so that everything a model draws fits three
// draw calls; the vertices stay in memory as well, so that a change of draw colour can re-colour them.
#include "Files/Graphics_API/GraphicsRecorder.h"

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Host/D3D9/RecorderBuffer.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Collects vertices in plain memory while g_pCurrentRecorder points at a recording, and plays them
// back later at an offset. GraphicsRecorder_AddPrimitive sorts what it is given into triangles,
// lines and points, with GraphicsRecorder_Grow making the room. The first GraphicsRecorder_Draw
// copies a filled list into a device buffer, which later draws reuse. GraphicsRecorder_ApplyColour
// edits the copy in memory and releases the buffers, so that the next draw builds them anew.
// GraphicsRecorder_Free gives up both copies.
GraphicsRecorder* g_pCurrentRecorder = nullptr;

namespace
{
constexpr const char* kRecorderFile = "Graphics_API/GraphicsRecorder";
// Keeps a list's size in bytes within a signed 32-bit number, so the UINT product in MakeBuffer
// cannot wrap. At the 36 bytes a vertex of this layout takes, that is 59,652,323 vertices.
constexpr int64_t kMaxListVertices = INT32_MAX / static_cast<int64_t>(sizeof(RecorderVertex));

// When Grow has no room to give, or n is 0, nothing is copied and the list stays as it was.
void Append(RecorderVertexList* list, const RecorderVertex* vertices, int32_t n)
{
    if (RecorderVertex* out = GraphicsRecorder_Grow(list, n); out != nullptr)
        std::memcpy(out, vertices, sizeof(RecorderVertex) * static_cast<size_t>(n));
}

void ReleaseList(RecorderVertexList* list)
{
    if (list->buffer != nullptr) list->buffer->Release();
    list->buffer = nullptr;
}

void FreeList(RecorderVertexList* list)
{
    ReleaseList(list);
    MemoryManager::Free(list->vertices);
    *list = {};
}

// Only vertices whose colour equals the old draw colour change; those given a colour of their own
// keep it.
void Recolour(RecorderVertexList* list, uint32_t from, uint32_t to)
{
    for (int32_t i = 0; i < list->count; ++i)
        if (list->vertices[i].colour == from) list->vertices[i].colour = to;
}

// The buffer goes into the list only once it is filled. After a failure list->buffer is still
// null, so the next draw tries again.
bool MakeBuffer(RecorderVertexList* list)
{
    // Recording leaves spare room from doubling; it is trimmed here, when the list is about to be
    // drawn.
    GraphicsRecorder_Grow(list, -1);
    const UINT bytes = static_cast<UINT>(list->count) * static_cast<UINT>(sizeof(RecorderVertex));
    IDirect3DVertexBuffer9* buffer = nullptr;
    HRESULT hr = D3D9Host_CreateRecorderBuffer(g_pD3DDevice, bytes, RECORDER_VERTEX_CODE, &buffer);
    if (FAILED(hr) || buffer == nullptr)
    {
        RunnerConsole.Output("CreateVertexBuffer failed - %08x\n", static_cast<uint32_t>(hr));
        return false;
    }
    void* target = nullptr;
    hr = buffer->Lock(0, bytes, &target, 0);
    if (FAILED(hr) || target == nullptr)
    {
        RunnerConsole.Output("Lock failed - %08x\n", static_cast<uint32_t>(hr));
        buffer->Release();
        return false;
    }
    std::memcpy(target, list->vertices, bytes);
    buffer->Unlock();
    list->buffer = buffer;
    return true;
}

// The buffer is made at the first draw and kept until ReleaseList clears it, so it holds the
// vertices as they stood when it was made.
void DrawList(RecorderVertexList* list, D3DPRIMITIVETYPE type, UINT perPrimitive)
{
    if (list->count == 0) return;
    if (list->buffer == nullptr && !MakeBuffer(list)) return;
    const UINT primitives = static_cast<UINT>(list->count) / perPrimitive;
    if (primitives == 0) return;
    g_pD3DDevice->SetFVF(RECORDER_VERTEX_CODE);
    D3D9Host_DrawRecorderBuffer(g_pD3DDevice, list->buffer, sizeof(RecorderVertex), type, primitives);
}
} // namespace

// Sets only the colour and the texture. The lists and links are left alone, so they depend on the
// memory arriving zeroed: Grow reads count and capacity, and DrawList tests buffer.
GraphicsRecorder* GraphicsRecorder_Create(uint32_t colourMarker, int64_t textureValue)
{
    auto* recorder =
        static_cast<GraphicsRecorder*>(MemoryManager::Alloc(sizeof(GraphicsRecorder), kRecorderFile, __LINE__, true));
    recorder->colourMarker = colourMarker;
    recorder->textureValue = textureValue;
    recorder->texture = GraphicsRecorder_ResolveTexture(textureValue);
    return recorder;
}

// A live slot wins over a page handle. The range is tested before the cast, because a 64-bit
// handle such as 0x100000005 would otherwise be cut down to slot 5.
DeviceTexture* GraphicsRecorder_ResolveTexture(int64_t textureValue)
{
    if (textureValue == -1) return nullptr;
    // A slot is told from a page handle as the primitives tell it: slots past the first 16,384 are slots too.
    if (textureValue >= 0 && textureValue < INT32_MAX && Texture_Exists(static_cast<int32_t>(textureValue)))
        return Texture_GetDeviceTexture(static_cast<int32_t>(textureValue));
    const TexturePageEntry* entry = TPage_FromHandle(textureValue);
    return entry != nullptr && Texture_Exists(TexturePage_Slot(entry))
               ? Texture_GetDeviceTexture(TexturePage_Slot(entry))
               : nullptr;
}

void GraphicsRecorder_AddPrimitive(int32_t kind, int32_t count, const RecorderVertex* vertices)
{
    GraphicsRecorder* r = g_pCurrentRecorder;
    if (r == nullptr || vertices == nullptr || count <= 0) return;
    switch (kind)
    {
    // Lists take whole primitives only: a spare vertex would shift everything recorded after it.
    case PRIM_LINELIST:
        Append(&r->lines, vertices, count - count % 2);
        break;
    case PRIM_LINESTRIP:
        if (RecorderVertex* out = GraphicsRecorder_Grow(&r->lines, 2 * count - 2); out != nullptr)
            for (int32_t k = 0; k + 1 < count; ++k)
            {
                *out++ = vertices[k];
                *out++ = vertices[k + 1];
            }
        break;
    case PRIM_TRIANGLELIST:
        // Seven vertices record two triangles, and the seventh is dropped.
        Append(&r->triangles, vertices, count - count % 3);
        break;
    case PRIM_TRIANGLESTRIP:
        if (count < 3) break;
        if (RecorderVertex* out = GraphicsRecorder_Grow(&r->triangles, 3 * count - 6); out != nullptr)
            for (int32_t k = 0; k + 2 < count; ++k)
            {
                // Every second triangle of a strip winds the other way, so its outer vertices are
                // swapped to keep culling the same for all. Five vertices give 0-1-2, 3-2-1 and
                // 2-3-4.
                const bool flipped = k % 2 != 0;
                *out++ = vertices[flipped ? k + 2 : k];
                *out++ = vertices[k + 1];
                *out++ = vertices[flipped ? k : k + 2];
            }
        break;
    case PRIM_TRIANGLEFAN:
        if (count < 3) break;
        // All triangles share vertex 0: five vertices give 0-1-2, 0-2-3 and 0-3-4, nine in all.
        if (RecorderVertex* out = GraphicsRecorder_Grow(&r->triangles, 3 * count - 6); out != nullptr)
            for (int32_t k = 0; k + 2 < count; ++k)
            {
                *out++ = vertices[0];
                *out++ = vertices[k + 1];
                *out++ = vertices[k + 2];
            }
        break;
    default:
        Append(&r->points, vertices, count);
        break;
    }
}

// The returned pointer is good only until the next call on the same list, which may move the
// array. The new vertices are already counted, so the caller has to fill all n of them.
RecorderVertex* GraphicsRecorder_Grow(RecorderVertexList* list, int32_t n)
{
    if (n == -1)
    {
        // An empty list gives its array back instead of asking for a block of zero bytes.
        if (list->count == 0)
        {
            MemoryManager::Free(list->vertices);
            list->vertices = nullptr;
            list->capacity = 0;
        }
        else if (list->capacity > list->count)
        {
            const size_t bytes = sizeof(RecorderVertex) * static_cast<size_t>(list->count);
            auto* fitted = static_cast<RecorderVertex*>(MemoryManager::Alloc(bytes, kRecorderFile, __LINE__, false));
            std::memcpy(fitted, list->vertices, bytes);
            MemoryManager::Free(list->vertices);
            list->vertices = fitted;
            list->capacity = list->count;
        }
        return nullptr;
    }
    if (n <= 0) return nullptr;
    // Added in 64 bits, so that two large 32-bit counts cannot wrap before the limit is tested.
    const int64_t needed = int64_t{list->count} + n;
    if (needed > kMaxListVertices) return nullptr;
    if (needed > list->capacity)
    {
        int64_t capacity = list->capacity == 0 ? n : list->capacity;
        // Doubling keeps the number of copies low: with 6 vertices in a capacity of 6, adding 9
        // needs 15, and the capacity goes 6, 12, 24.
        while (capacity < needed)
            capacity *= 2;
        // needed has already passed the limit test, so it still fits after this cut.
        if (capacity > kMaxListVertices) capacity = kMaxListVertices;
        auto* grown = static_cast<RecorderVertex*>(
            MemoryManager::Alloc(sizeof(RecorderVertex) * static_cast<size_t>(capacity), kRecorderFile, __LINE__, false));
        if (list->count > 0)
            std::memcpy(grown, list->vertices, sizeof(RecorderVertex) * static_cast<size_t>(list->count));
        MemoryManager::Free(list->vertices);
        list->vertices = grown;
        list->capacity = static_cast<int32_t>(capacity);
    }
    RecorderVertex* first = list->vertices + list->count;
    list->count = static_cast<int32_t>(needed);
    return first;
}

// A marker that carries the own-colour bit names no draw colour, so such a recording is left
// alone.
void GraphicsRecorder_ApplyColour(GraphicsRecorder* recorder, uint32_t colour)
{
    ZV_ASSERT(recorder != nullptr, "a model recolours a recording it holds");
    if ((recorder->colourMarker & D3D_OWN_COLOUR_BIT) != 0) return;
    const uint32_t to = colour & ~D3D_OWN_COLOUR_BIT;
    Recolour(&recorder->triangles, recorder->colourMarker, to);
    Recolour(&recorder->lines, recorder->colourMarker, to);
    Recolour(&recorder->points, recorder->colourMarker, to);
    GraphicsRecorder_ReleaseBuffers(recorder);
    // The marker has to follow the vertices, or the next recolouring would search for a colour
    // they no longer have.
    recorder->colourMarker = to;
}

void GraphicsRecorder_Draw(GraphicsRecorder* recorder, float x, float y, float z)
{
    ZV_ASSERT(recorder != nullptr, "a model draws a recording it found or has just made");
    if (g_pD3DDevice == nullptr) return;
    // The texture is looked up again at every draw: the one the recording was made with may have gone since.
    recorder->texture = GraphicsRecorder_ResolveTexture(recorder->textureValue);
    // A texture the device holds no picture of draws nothing, as the primitives drawn directly on it do.
    if (recorder->texture != nullptr && !DeviceTexture_Drawable(recorder->texture)) return;
    // Vertices already batched belong to the old transform and texture, so they are drawn before
    // either changes.
    FlushVertexBatch();
    D3DMATRIX world, translation, moved;
    GetTransformMatrix(MATRIX_WORLD, &world);
    Matrix_Identity(&translation);
    translation._41 = x;
    translation._42 = y;
    translation._43 = z;
    // The offset is applied before the world matrix, so the world acts on it too: under a world
    // scaling of 2, an x of 10 moves the model by 20.
    Matrix_Multiply(&moved, &translation, &world);
    SetTransformMatrix(MATRIX_WORLD, &moved);
    // Each stage's repetition comes back as it was, a further stage's set apart from the first's included.
    bool repeat[8];
    for (int32_t stage = 0; stage < 8; ++stage)
        repeat[stage] = g_StageRepeat[stage];
    // This overwrites g_StageRepeat for all eight stages, which is why the copy above is taken
    // first.
    Graphics_SetTextureRepeat(true);
    Graphics_SetTexture(g_BaseTextureStage, recorder->texture);
    Graphics_ResolveStageTextures();
    // The draws below bypass the batcher, so the states it would have sent go now.
    RenderStateCache_FlushPending();
    DrawList(&recorder->triangles, D3DPT_TRIANGLELIST, 3);
    DrawList(&recorder->lines, D3DPT_LINELIST, 2);
    DrawList(&recorder->points, D3DPT_POINTLIST, 1);
    for (int32_t stage = 0; stage < 8; ++stage)
        Graphics_SetTextureRepeatExt(stage, repeat[stage]);
    // The world matrix ends as it began, so g_TransformChanged needs no marking here.
    SetTransformMatrix(MATRIX_WORLD, &world);
}

// The vertices in memory stay, and the next draw makes new buffers from them.
void GraphicsRecorder_ReleaseBuffers(GraphicsRecorder* recorder)
{
    ZV_ASSERT(recorder != nullptr, "buffers are released from a recording being recoloured");
    ReleaseList(&recorder->triangles);
    ReleaseList(&recorder->lines);
    ReleaseList(&recorder->points);
}

// A recording being freed must not stay the current one, or later primitives would be written into
// freed memory. prev and next are not followed, so the owner of a linked list has to unlink the
// recording first.
void GraphicsRecorder_Free(GraphicsRecorder* recorder)
{
    if (recorder == nullptr) return;
    if (g_pCurrentRecorder == recorder) g_pCurrentRecorder = nullptr;
    FreeList(&recorder->triangles);
    FreeList(&recorder->lines);
    FreeList(&recorder->points);
    MemoryManager::Free(recorder);
}
