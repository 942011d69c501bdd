// The legacy 3D primitive being built: its vertices are collected in a fixed buffer and submitted in one batch
// reservation; long strips and fans are split at the buffer size without breaking the shape.
#include "Files/Graphics_API/D3D_Primitives.h"

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <cstdint>

namespace
{
constexpr int32_t kBufferVertices = 1000;

struct Primitive3D
{
    int32_t kind = 0;
    int32_t count = 0;
    int32_t capacity = kBufferVertices;
    int32_t texture = -1;
    // The serial of the texture in that slot at the begin: a texture freed before the primitive is submitted,
    // and another made in its slot, is not drawn in its place.
    uint64_t textureSerial = 0;
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 1;
    float pageHeight = 1;
    VertexPosNormalColourUV vertices[kBufferVertices];
};
Primitive3D g_Prim;
Primitive3D g_SetAside;

// A triangle list keeps whole triangles in the buffer, so that a split never cuts one apart.
int32_t CapacityFor(int32_t kind)
{
    return kind == PRIM_TRIANGLELIST ? 999 : kBufferVertices;
}

uint32_t DrawColourWord()
{
    return Draw_GetColourARGB() & ~D3D_OWN_COLOUR_BIT;
}

uint32_t OwnColourWord(uint32_t colour, float alpha)
{
    return Colour_ToARGB(colour, Colour_FloatToByte(alpha)) | D3D_OWN_COLOUR_BIT;
}

void Submit()
{
    const int32_t kind = g_Prim.kind;
    if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return;
    if (g_pCurrentRecorder != nullptr)
    {
        GraphicsRecorder_AddPrimitive(kind, g_Prim.count, g_Prim.vertices);
        return;
    }
    // Lists are reserved in whole primitives: consecutive lists share one batch, and a spare vertex would
    // shift every primitive that follows it.
    int32_t reserve = g_Prim.count;
    if (kind == PRIM_LINELIST) reserve -= reserve % 2;
    if (kind == PRIM_TRIANGLELIST) reserve -= reserve % 3;
    if (Batch_PrimitiveCount(kind, reserve) < 1) return;
    if (g_Prim.texture != -1 && Texture_GetSerial(g_Prim.texture) != g_Prim.textureSerial) return;
    // A texture the device holds no picture of draws nothing, as a sprite on it does.
    if (g_Prim.texture != -1 && Texture_GetDrawableSlot(g_Prim.texture) == nullptr) return;
    auto* v = static_cast<VertexPosNormalColourUV*>(
        AllocBatchVertices(kind, Texture_GetDeviceTexture(g_Prim.texture), BATCH_FORMAT_POS_NORMAL_COLOUR_UV, reserve));
    if (v == nullptr) return;
    for (int32_t i = 0; i < reserve; ++i)
        v[i] = g_Prim.vertices[i];
}

// Submits a full buffer and starts the next one with the vertices the primitive continues from.
void D3D_FlushVertices()
{
    const int32_t n = g_Prim.count;
    const VertexPosNormalColourUV first = g_Prim.vertices[0];
    const VertexPosNormalColourUV a = g_Prim.vertices[n >= 2 ? n - 2 : 0];
    const VertexPosNormalColourUV b = g_Prim.vertices[n - 1];
    Submit();
    VertexPosNormalColourUV* v = g_Prim.vertices;
    switch (g_Prim.kind)
    {
    case PRIM_LINESTRIP:
        v[0] = b;
        g_Prim.count = 1;
        break;
    case PRIM_TRIANGLESTRIP:
        // After an odd count the next triangle is a flipped one: a repeated vertex keeps the winding.
        if (n % 2 != 0)
        {
            v[0] = a;
            v[1] = a;
            v[2] = b;
            g_Prim.count = 3;
        }
        else
        {
            v[0] = a;
            v[1] = b;
            g_Prim.count = 2;
        }
        break;
    case PRIM_TRIANGLEFAN:
        v[0] = first;
        v[1] = b;
        g_Prim.count = 2;
        break;
    default:
        g_Prim.count = 0;
        break;
    }
}

void AddVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    if (g_Prim.count >= g_Prim.capacity) D3D_FlushVertices();
    VertexPosNormalColourUV& out = g_Prim.vertices[g_Prim.count++];
    out.x = x;
    out.y = y;
    out.z = z;
    out.nx = nx;
    out.ny = ny;
    out.nz = nz;
    out.colour = colour;
    out.u = u;
    out.v = v;
}

// No primitive: vertices reach nothing until the next begin.
void Clear(Primitive3D* prim)
{
    prim->kind = 0;
    prim->count = 0;
    prim->capacity = kBufferVertices;
    prim->texture = -1;
    prim->textureSerial = 0;
    prim->entry = nullptr;
    prim->pageWidth = 1;
    prim->pageHeight = 1;
}

void AddMappedVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    if (const TexturePageEntry* e = g_Prim.entry; e != nullptr)
    {
        u = (u * e->drawnW + e->x) / g_Prim.pageWidth;
        v = (v * e->drawnH + e->y) / g_Prim.pageHeight;
    }
    AddVertex(x, y, z, nx, ny, nz, colour, u, v);
}
} // namespace

void D3D_PrimitiveBegin(int32_t kind, int64_t texture)
{
    g_Prim.count = 0;
    g_Prim.kind = kind;
    g_Prim.capacity = CapacityFor(kind);
    g_Prim.texture = -1;
    g_Prim.textureSerial = 0;
    g_Prim.entry = nullptr;
    g_Prim.pageWidth = 1;
    g_Prim.pageHeight = 1;
    if (texture >= 0 && texture < INT32_MAX && Texture_Exists(static_cast<int32_t>(texture)))
    {
        g_Prim.texture = static_cast<int32_t>(texture);
        g_Prim.textureSerial = Texture_GetSerial(g_Prim.texture);
        return;
    }
    // Only the handle of a listed entry is followed; no number is ever taken for an address.
    const TexturePageEntry* entry = TPage_FromHandle(texture);
    if (entry == nullptr || !Texture_Exists(TexturePage_Slot(entry))) return;
    g_Prim.entry = entry;
    g_Prim.texture = TexturePage_Slot(entry);
    g_Prim.textureSerial = Texture_GetSerial(g_Prim.texture);
    if (const DeviceTexture* device = Texture_GetDeviceTexture(TexturePage_Slot(entry)); device != nullptr)
    {
        g_Prim.pageWidth = static_cast<float>(device->Width());
        g_Prim.pageHeight = static_cast<float>(device->Height());
    }
}

// An end finishes the primitive: a second end, or vertices given before the next begin, draw nothing again.
void D3D_PrimitiveEnd()
{
    Submit();
    Clear(&g_Prim);
}

void D3D_PrimitiveSetAside()
{
    g_SetAside = g_Prim;
    Clear(&g_Prim);
}

void D3D_PrimitiveTakeBack()
{
    g_Prim = g_SetAside;
}

void D3D_PrimitiveDiscard()
{
    Clear(&g_Prim);
    Clear(&g_SetAside);
}

void D3D_Vertex(float x, float y, float z)
{
    AddVertex(x, y, z, 0, 0, 0, DrawColourWord(), 0, 0);
}

void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha)
{
    AddVertex(x, y, z, 0, 0, 0, OwnColourWord(colour, alpha), 0, 0);
}

void D3D_VertexTexture(float x, float y, float z, float u, float v)
{
    AddMappedVertex(x, y, z, 0, 0, 0, DrawColourWord(), u, v);
}

void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha)
{
    AddMappedVertex(x, y, z, 0, 0, 0, OwnColourWord(colour, alpha), u, v);
}

void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz)
{
    AddVertex(x, y, z, nx, ny, nz, DrawColourWord(), 0, 0);
}

void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha)
{
    AddVertex(x, y, z, nx, ny, nz, OwnColourWord(colour, alpha), 0, 0);
}

void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    AddMappedVertex(x, y, z, nx, ny, nz, DrawColourWord(), u, v);
}

void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   uint32_t colour, float alpha)
{
    AddMappedVertex(x, y, z, nx, ny, nz, OwnColourWord(colour, alpha), u, v);
}
