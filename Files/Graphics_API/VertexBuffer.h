// Vertex buffers: growable blocks of vertices that the game writes element by element in a vertex format and
// submits as often as it likes; a frozen buffer lives only in a static device buffer.
#pragma once

#include <cstdint>

struct VertexFormat;
struct VertexBatchNode;

struct CVertexBuffer
{
    uint8_t* m_pData; // zero-filled when allocated; null once frozen
    int32_t m_Capacity;
    int32_t m_Reserved;
    int32_t m_WritePosition; // start of the vertex being written
    int32_t m_ElementCounter; // elements of the current vertex written by the unchecked writers
    int32_t m_ElementCount;
    int32_t m_WrittenMask; // bits of the elements of the current vertex written by the checked writers
    int32_t m_VertexCount;
    bool m_Frozen;
    VertexFormat* m_pWritingFormat; // between vertex_begin and vertex_end
    VertexFormat* m_pContentsFormat;
    VertexBatchNode* m_pDeviceBuffer; // null until frozen
};

constexpr int32_t VERTEX_BUFFER_DEFAULT_SIZE = 32768;
constexpr int32_t VERTEX_BUFFER_MIN_SIZE = 256;

// The index of a new buffer of that many zero bytes.
int32_t VertexBuffer_Create(int32_t size);
CVertexBuffer* VertexBuffer_Find(int32_t index);
int32_t VertexBuffer_SlotCount();
// Starts writing in the format from the start of the buffer.
void VertexBuffer_Begin(CVertexBuffer* buffer, VertexFormat* format);
// Grows the block, when needed, so that a whole vertex of the writing format fits at the write position;
// false when it cannot.
bool VertexBuffer_EnsureVertexRoom(CVertexBuffer* buffer);
// Where the checked writers store an element: the first unwritten element of the usage and type (any usage
// for FindElementOfType) in the current vertex, marked written; null after reporting why there is none.
uint8_t* VertexBuffer_FindElement(CVertexBuffer* buffer, int32_t usage, int32_t type);
uint8_t* VertexBuffer_FindElementOfType(CVertexBuffer* buffer, int32_t type);
// The unchecked writers' slot: size bytes appended at the write position of the buffer with that index,
// counted as one element of the current vertex; null (nothing written) for a buffer not being written.
uint8_t* VertexBuffer_AppendElement(int32_t index, int32_t size);
void VertexBuffer_Freeze(CVertexBuffer* buffer);
// Texture: -1 none, a texture slot in use, or a texture-page handle; anything else draws untextured.
void VertexBuffer_Submit(int32_t index, int32_t kind, int64_t texture);
bool VertexBuffer_Delete(int32_t index);
// Releases every frozen buffer's device buffer (graphics shut-down); a later submit freezes it again.
void VertexBuffer_FreeDeviceBuffers();
// Deletes every buffer and empties the table (tests and the end of the process).
void VertexBuffer_DeleteAll();
// A new buffer holding size bytes of vertices in the format (their count given; zeros when data is null) in a
// block of at least capacity bytes, ready to submit; its index.
int32_t VertexBuffer_CreateFromMemory(VertexFormat* format, const uint8_t* data, int32_t size, int32_t capacity,
                                      int32_t vertexCount);
// A format that is going away is no longer the writing or contents format of any buffer.
void VertexBuffer_ForgetFormat(const VertexFormat* format);

void VertexBuffer_InitFunctions();
// Registers the writer, submit and freeze built-ins again as their checked or unchecked variants.
void VertexBuffer_SetWriterMode(bool checked);
