// The vertex-format table and the format under construction, and each format's device declaration.
#include "Files/Graphics_API/VertexFormat.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/MemoryManager.h"

namespace
{
VertexFormat** g_Formats = nullptr;
int32_t g_FormatCount = 0;

VertexFormat* g_Building = nullptr;
uint32_t g_NextBit = 0;

BYTE DeclarationType(int32_t type)
{
    switch (type)
    {
    case VERTEX_TYPE_FLOAT2:
        return D3DDECLTYPE_FLOAT2;
    case VERTEX_TYPE_FLOAT3:
        return D3DDECLTYPE_FLOAT3;
    case VERTEX_TYPE_FLOAT4:
        return D3DDECLTYPE_FLOAT4;
    case VERTEX_TYPE_COLOUR:
        return D3DDECLTYPE_D3DCOLOR;
    case VERTEX_TYPE_UBYTE4:
        return D3DDECLTYPE_UBYTE4;
    default:
        return D3DDECLTYPE_FLOAT1;
    }
}

BYTE DeclarationUsage(int32_t usage)
{
    switch (usage)
    {
    case 2:
        return D3DDECLUSAGE_COLOR;
    case 3:
        return D3DDECLUSAGE_NORMAL;
    case 4:
        return D3DDECLUSAGE_TEXCOORD;
    case 5:
    case 6:
        return D3DDECLUSAGE_BLENDWEIGHT;
    case 7:
    case 8:
        return D3DDECLUSAGE_TANGENT;
    case 9:
        return D3DDECLUSAGE_BINORMAL;
    case 10:
        return D3DDECLUSAGE_TESSFACTOR;
    case 11:
        return D3DDECLUSAGE_POSITIONT;
    case 12:
        return D3DDECLUSAGE_FOG;
    case 13:
        return D3DDECLUSAGE_DEPTH;
    case 14:
        return D3DDECLUSAGE_SAMPLE;
    default:
        return D3DDECLUSAGE_POSITION;
    }
}

// A format in an open batch is drawn before it goes, and neither the batcher's pool nor any vertex buffer
// keeps it.
void Forget(const VertexFormat* format)
{
    if (g_pD3DDevice != nullptr) Batch_ForgetFormat(static_cast<uint32_t>(format->id));
    VertexBuffer_ForgetFormat(format);
}

void FreeFormat(VertexFormat* format)
{
    MemoryManager::Free(format->elements);
    MemoryManager::Free(format);
}
} // namespace

int32_t VertexFormat_TypeSize(int32_t type)
{
    switch (type)
    {
    case VERTEX_TYPE_FLOAT1:
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4:
        return 4;
    case VERTEX_TYPE_FLOAT2:
        return 8;
    case VERTEX_TYPE_FLOAT3:
        return 12;
    case VERTEX_TYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

VertexFormat* VertexFormat_Find(int64_t id)
{
    if (id < VERTEX_FORMAT_ID_FLAG) return nullptr;
    const int64_t slot = id & ~int64_t{VERTEX_FORMAT_ID_FLAG};
    if (slot >= g_FormatCount) return nullptr;
    return g_Formats[slot];
}

int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, int32_t bit)
{
    int32_t offset = 0;
    for (int32_t i = 0; i < format->elementCount; ++i)
        offset += VertexFormat_TypeSize(format->elements[i].type);
    format->elements = static_cast<VertexFormatElement*>(
        MemoryManager::Realloc(format->elements, sizeof(VertexFormatElement) * size_t(format->elementCount + 1),
                               __FILE__, __LINE__, true));
    format->elements[format->elementCount++] = {offset, type, usage, bit};
    format->elementMask |= bit;
    format->stride = offset + VertexFormat_TypeSize(type);
    return format->stride;
}

void VertexFormat_Register(VertexFormat* format)
{
    int32_t slot = 0;
    while (slot < g_FormatCount && g_Formats[slot] != nullptr)
        ++slot;
    if (slot == g_FormatCount)
    {
        MemoryManager::SetLength(&g_Formats, sizeof(VertexFormat*) * size_t(g_FormatCount + 1), __FILE__, __LINE__);
        ++g_FormatCount;
    }
    g_Formats[slot] = format;
    format->id = slot | VERTEX_FORMAT_ID_FLAG;
}

void VertexFormat_DescribeDeclaration(const VertexFormat* format, D3DVERTEXELEMENT9* out)
{
    for (int32_t i = 0; i < format->elementCount; ++i)
    {
        const VertexFormatElement& e = format->elements[i];
        // Usage indices count the game's usage numbers, so two numbers that share a device usage both start at 0.
        BYTE index = 0;
        for (int32_t j = 0; j < i; ++j)
            if (format->elements[j].usage == e.usage) ++index;
        out[i] = {0, static_cast<WORD>(e.offset), DeclarationType(e.type), D3DDECLMETHOD_DEFAULT,
                  DeclarationUsage(e.usage), index};
    }
    out[format->elementCount] = D3DDECL_END();
}

void VertexFormat_BuildDeclaration(VertexFormat* format)
{
    VertexFormat_ReleaseDeclaration(format);
    auto* elements = static_cast<D3DVERTEXELEMENT9*>(MemoryManager::Alloc(
        sizeof(D3DVERTEXELEMENT9) * size_t(format->elementCount + 1), __FILE__, __LINE__, true));
    VertexFormat_DescribeDeclaration(format, elements);
    if (g_pD3DDevice != nullptr && FAILED(g_pD3DDevice->CreateVertexDeclaration(elements, &format->declaration)))
        format->declaration = nullptr;
    MemoryManager::Free(elements);
}

void VertexFormat_ReleaseDeclaration(VertexFormat* format)
{
    if (format->declaration == nullptr) return;
    // A batch still open in the format is drawn with the declaration it was written for.
    if (g_pD3DDevice != nullptr) FlushVertexBatch();
    format->declaration->Release();
    format->declaration = nullptr;
}

void VertexFormat_Delete(VertexFormat* format)
{
    for (int32_t i = 0; i < g_FormatCount; ++i)
        if (g_Formats[i] == format) g_Formats[i] = nullptr;
    Forget(format);
    FreeFormat(format);
}

void VertexFormat_FreeAll()
{
    for (int32_t i = 0; i < g_FormatCount; ++i)
    {
        if (g_Formats[i] == nullptr) continue;
        Forget(g_Formats[i]);
        VertexFormat_ReleaseDeclaration(g_Formats[i]);
        FreeFormat(g_Formats[i]);
        g_Formats[i] = nullptr;
    }
    MemoryManager::Free(g_Formats);
    g_Formats = nullptr;
    g_FormatCount = 0;
}

void VertexFormat_Reset()
{
    VertexFormat_FreeAll();
    VertexFormat_FreeScratch();
    g_NextBit = 0;
}

void VertexFormat_FreeScratch()
{
    if (g_Building != nullptr) FreeFormat(g_Building);
    g_Building = nullptr;
}

int32_t VertexFormat_Count()
{
    return g_FormatCount;
}

bool VertexFormat_IsBuilding()
{
    return g_Building != nullptr;
}

bool VertexFormat_BuildingIsFull()
{
    return g_Building != nullptr && g_Building->elementCount >= VERTEX_FORMAT_MAX_ELEMENTS;
}

void VertexFormat_BeginBuild()
{
    g_Building = static_cast<VertexFormat*>(MemoryManager::Alloc(sizeof(VertexFormat), __FILE__, __LINE__, true));
    g_NextBit = 1;
}

void VertexFormat_AddBuildElement(int32_t type, int32_t usage)
{
    VertexFormat_AddElement(g_Building, type, usage, static_cast<int32_t>(g_NextBit));
    g_NextBit <<= 1;
}

int32_t VertexFormat_EndBuild()
{
    VertexFormat* format = g_Building;
    g_Building = nullptr;
    VertexFormat_Register(format);
    VertexFormat_BuildDeclaration(format);
    return format->id;
}
