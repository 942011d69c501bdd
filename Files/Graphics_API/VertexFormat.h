// Vertex formats: element lists that the game builds, each with an id and a device vertex declaration, in
// which vertex buffers are written and drawn; the batcher takes a format id wherever it takes a vertex code.
#pragma once

#include <cstdint>

class IDirect3DVertexDeclaration9;
struct D3DVERTEXELEMENT9;

// Element types, by the numbers the game passes.
constexpr int32_t VERTEX_TYPE_FLOAT1 = 1;
constexpr int32_t VERTEX_TYPE_FLOAT2 = 2;
constexpr int32_t VERTEX_TYPE_FLOAT3 = 3;
constexpr int32_t VERTEX_TYPE_FLOAT4 = 4;
constexpr int32_t VERTEX_TYPE_COLOUR = 5;
constexpr int32_t VERTEX_TYPE_UBYTE4 = 6;

// Element usages of the fixed element built-ins; custom elements may use 1 to 14.
constexpr int32_t VERTEX_USAGE_POSITION = 1;
constexpr int32_t VERTEX_USAGE_COLOUR = 2;
constexpr int32_t VERTEX_USAGE_NORMAL = 3;
constexpr int32_t VERTEX_USAGE_TEXCOORD = 4;
constexpr int32_t VERTEX_USAGE_MAX = 14;

constexpr int32_t VERTEX_FORMAT_MAX_ELEMENTS = 32;
constexpr int32_t VERTEX_FORMAT_ID_FLAG = 0x1000000;

struct VertexFormatElement
{
    int32_t offset;
    int32_t type;
    int32_t usage;
    int32_t bit; // the element's single bit within its format
};

struct VertexFormat
{
    int32_t id; // table index | VERTEX_FORMAT_ID_FLAG
    int32_t elementCount;
    VertexFormatElement* elements;
    IDirect3DVertexDeclaration9* declaration; // null when the device could not make one
    int32_t elementMask;
    int32_t stride;
};

// Bytes of one element of the type; 0 for a number that is no type.
int32_t VertexFormat_TypeSize(int32_t type);

// Null for a fixed-function code (below the id flag), an id past the table or a deleted format.
VertexFormat* VertexFormat_Find(int64_t id);
// Appends an element after the others; the new stride.
int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, int32_t bit);
// Stores the format in the first empty slot (or a new one at the end) and gives it that slot's id.
void VertexFormat_Register(VertexFormat* format);
// The device elements of the format's declaration into out (element count + 1 entries, the end marker last).
void VertexFormat_DescribeDeclaration(const VertexFormat* format, D3DVERTEXELEMENT9* out);
void VertexFormat_BuildDeclaration(VertexFormat* format);
void VertexFormat_ReleaseDeclaration(VertexFormat* format);
// Empties every slot that holds the format and frees it (its declaration must be released already).
void VertexFormat_Delete(VertexFormat* format);
// Releases and frees every format and the table (run shut-down).
void VertexFormat_FreeAll();
// Every format and the one under construction are forgotten (the game ends or restarts).
void VertexFormat_Reset();
// Frees the format under construction, if any (run shut-down).
void VertexFormat_FreeScratch();
int32_t VertexFormat_Count();

// Building, as the built-ins drive it. Begin is refused while a format is under construction; an add is
// refused without one or when it already has VERTEX_FORMAT_MAX_ELEMENTS elements.
bool VertexFormat_IsBuilding();
bool VertexFormat_BuildingIsFull();
void VertexFormat_BeginBuild();
void VertexFormat_AddBuildElement(int32_t type, int32_t usage);
// Registers the format under construction with its declaration; its id.
int32_t VertexFormat_EndBuild();

void VertexFormat_InitFunctions();
