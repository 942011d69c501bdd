// Least stand-ins for the batcher, device textures, texture slots and primitives beside the device layer,
// until their module lands: drawing goes from memory, one batch at a time. Their owner deletes this file.
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/RenderStateCache.h"

#include <cstddef>
#include <vector>

namespace
{
// Keeps one batch of vertices in memory and draws it from there with DrawPrimitiveUP.
// AllocBatchVertices hands out zeroed space for the caller to fill, and the draw waits for the
// next FlushVertexBatch, which the next allocation also calls. A negative s_Kind means no batch is
// waiting. The texture and render target functions give fixed empty answers.
std::vector<uint8_t> s_Batch;
int32_t s_Kind = -1;
uint32_t s_Format;
int32_t s_Stride;
int32_t s_Count;
float s_OffsetX = 1.0f, s_OffsetY = 1.0f;

// Six vertices make 3 lines, 5 strip segments, 2 triangles, or 4 triangles in a strip or fan. Too
// few wrap round: one vertex of kind 5 gives -1 as a UINT.
UINT Primitives(int32_t kind, int32_t n)
{
    switch (kind)
    {
    case 2:
        return static_cast<UINT>(n / 2);
    case 3:
        return static_cast<UINT>(n - 1);
    case 4:
        return static_cast<UINT>(n / 3);
    case 5:
    case 6:
        return static_cast<UINT>(n - 2);
    default:
        return static_cast<UINT>(n);
    }
}
} // namespace

void* AllocBatchVertices(int32_t kind, DeviceTexture*, uint32_t format, int32_t count)
{
    // The buffer is reused, so the waiting batch must be drawn before assign overwrites it.
    FlushVertexBatch();
    s_Kind = kind;
    // The FVF codes match the vertex sizes: 0x42 is position and diffuse (12 + 4 = 16 bytes),
    // 0x142 adds one texture coordinate pair (24), and 0x152 adds a normal as well (36).
    s_Format = format == 16 ? 0x42 : format == 24 ? 0x142 : format == 36 ? 0x152 : format;
    s_Stride = format == 16 || format == 24 || format == 36 ? static_cast<int32_t>(format) : 16;
    s_Count = count;
    s_Batch.assign(static_cast<size_t>(s_Stride) * static_cast<size_t>(count), 0);
    return s_Batch.data();
}

void FlushVertexBatch()
{
    // The signed cast turns a wrapped count back into a negative one, so a batch too short for one
    // primitive is dropped.
    if (s_Kind >= 0 && g_pD3DDevice && s_Count > 0 && static_cast<int32_t>(Primitives(s_Kind, s_Count)) > 0)
    {
        g_pD3DDevice->SetTexture(0, nullptr);
        g_pD3DDevice->SetFVF(s_Format);
        g_pD3DDevice->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(s_Kind), Primitives(s_Kind, s_Count),
                                      s_Batch.data(), static_cast<UINT>(s_Stride));
    }
    s_Kind = -1;
    s_Count = 0;
    RenderStateCache::Flush();
}

void Batch_ResetFrame()
{
    // Drops the waiting batch undrawn, as a flush skips a negative kind.
    s_Kind = -1;
}
void Batch_FreePool()
{
    s_Batch.clear();
}

void Graphics_SetTexture(int32_t stage, DeviceTexture*)
{
    if (g_pD3DDevice && stage >= 0 && stage <= 8) g_pD3DDevice->SetTexture(static_cast<DWORD>(stage), nullptr);
}

void Graphics_SetTextureStageBlend(bool modulate)
{
    if (!g_pD3DDevice) return;
    // Modulate multiplies texture by diffuse; SELECTARG1 takes the texture alone and ignores the
    // second argument.
    DWORD op = modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, op);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

bool RenderTarget_Pop()
{
    return false;
}
void RenderTarget_PopAll() {}
int32_t RenderTarget_StackDepth()
{
    return 0;
}

void Texture_ClearTable() {}
int32_t Texture_CreateFromPixels(int32_t, int32_t, const void*, int32_t)
{
    return -1;
}
void Texture_Free(int32_t) {}
DeviceTexture* Texture_GetDeviceTexture(int32_t)
{
    return nullptr;
}

void Draw_SetPrimitiveOffsets(float x, float y)
{
    s_OffsetX = x;
    s_OffsetY = y;
}
float Draw_GetPrimitiveOffsetX()
{
    return s_OffsetX;
}
float Draw_GetPrimitiveOffsetY()
{
    return s_OffsetY;
}

uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte)
{
    // Swaps the lowest and third bytes and puts alpha on top: colour 0x0000FF with alpha 0x80
    // gives 0x80FF0000. The top byte of the colour is discarded.
    return (alphaByte << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
