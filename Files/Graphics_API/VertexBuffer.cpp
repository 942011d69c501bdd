// The vertex-buffer table, element placement for the checked writers, freezing into static device buffers and
// submitting through the batcher.
#include "Files/Graphics_API/VertexBuffer.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
CVertexBuffer** g_Buffers = nullptr;
int32_t g_SlotCount = 0;

// A whole device buffer for the contents, filled from the memory copy while there still is one.
VertexBatchNode* MakeDeviceBuffer(CVertexBuffer* buffer)
{
    VertexFormat* format = buffer->m_pContentsFormat;
    VertexBatchNode* node = VertexBatchNode::Create(static_cast<uint32_t>(format->id), buffer->m_VertexCount, 0);
    if (buffer->m_pData != nullptr)
    {
        const int64_t size = int64_t{buffer->m_VertexCount} * format->stride;
        node->Upload(buffer->m_pData, static_cast<int32_t>(std::min<int64_t>(buffer->m_WritePosition, size)));
    }
    return node;
}

void ReleaseDeviceBuffer(CVertexBuffer* buffer)
{
    if (buffer->m_pDeviceBuffer == nullptr) return;
    buffer->m_pDeviceBuffer->Release();
    MemoryManager::Free(buffer->m_pDeviceBuffer);
    buffer->m_pDeviceBuffer = nullptr;
}

DeviceTexture* SubmitTexture(int64_t texture)
{
    if (texture == -1) return nullptr;
    const int32_t count = Texture_GetCount();
    if (texture >= 0 && texture < count)
        return Texture_Exists(static_cast<int32_t>(texture)) ? Texture_GetDeviceTexture(static_cast<int32_t>(texture))
                                                              : nullptr;
    if (texture < count) return nullptr;
    // Only a handle of a listed texture-page entry is followed; no number is ever taken for an address.
    const TexturePageEntry* entry = TPage_FromHandle(texture);
    if (entry == nullptr || !Texture_Exists(TexturePage_Slot(entry))) return nullptr;
    return Texture_GetDeviceTexture(TexturePage_Slot(entry));
}

// A fan longer than one request: each piece is the hub followed by the rim from the last rim vertex the piece
// before drew, so that every triangle of the fan is drawn once.
void SubmitFan(DeviceTexture* texture, uint32_t formatId, int32_t stride, const uint8_t* data, int32_t count)
{
    const size_t size = static_cast<size_t>(stride);
    const int32_t rimMost = Batch_GetMaxVertices() - 1;
    for (int32_t first = 1; first + 1 < count;)
    {
        const int32_t rim = std::min(rimMost, count - first);
        auto* room = static_cast<uint8_t*>(AllocBatchVertices(PRIM_TRIANGLEFAN, texture, formatId, rim + 1));
        if (room == nullptr) return;
        std::memcpy(room, data, size);
        std::memcpy(room + size, data + static_cast<size_t>(first) * size, static_cast<size_t>(rim) * size);
        first += rim - 1;
    }
}

// The batcher takes at most Batch_GetMaxVertices vertices a request, so a larger buffer goes in pieces that
// keep its primitives whole: lists in multiples of six vertices, strips overlapping by their shared vertices
// (an even step, so that a triangle strip keeps its winding), fans repeating their hub.
void SubmitVertices(int32_t kind, DeviceTexture* texture, uint32_t formatId, int32_t stride, const uint8_t* data,
                    int32_t count)
{
    const int32_t most = Batch_GetMaxVertices();
    int32_t chunk = most - most % 6;
    int32_t overlap = 0;
    if (kind == PRIM_LINESTRIP)
    {
        chunk = most;
        overlap = 1;
    }
    else if (kind == PRIM_TRIANGLESTRIP)
    {
        chunk = most;
        overlap = 2;
    }
    else if (kind == PRIM_TRIANGLEFAN)
    {
        if (count > most)
        {
            SubmitFan(texture, formatId, stride, data, count);
            return;
        }
        chunk = most;
    }
    // Vertices after a list's last whole primitive draw nothing; handed to the batch they would start a
    // primitive that the next request of the same kind finishes.
    if (kind == PRIM_LINELIST) count -= count % 2;
    if (kind == PRIM_TRIANGLELIST) count -= count % 3;
    int32_t first = 0;
    while (first < count)
    {
        const int32_t n = std::min(chunk, count - first);
        void* room = AllocBatchVertices(kind, texture, formatId, n);
        if (room == nullptr) return;
        std::memcpy(room, data + static_cast<size_t>(first) * static_cast<size_t>(stride),
                    static_cast<size_t>(n) * static_cast<size_t>(stride));
        if (first + n >= count) break;
        first += n - overlap;
    }
}
} // namespace

int32_t VertexBuffer_Create(int32_t size)
{
    if (size < 0) size = 0;
    int32_t index = 0;
    while (index < g_SlotCount && g_Buffers[index] != nullptr)
        ++index;
    if (index == g_SlotCount)
    {
        const int32_t slots = g_SlotCount == 0 ? 32 : g_SlotCount * 2;
        MemoryManager::SetLength(&g_Buffers, sizeof(CVertexBuffer*) * size_t(slots), __FILE__, __LINE__);
        g_SlotCount = slots;
    }
    auto* buffer = static_cast<CVertexBuffer*>(MemoryManager::Alloc(sizeof(CVertexBuffer), __FILE__, __LINE__, true));
    buffer->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
    buffer->m_Capacity = size;
    g_Buffers[index] = buffer;
    return index;
}

CVertexBuffer* VertexBuffer_Find(int32_t index)
{
    if (index < 0 || index >= g_SlotCount) return nullptr;
    return g_Buffers[index];
}

int32_t VertexBuffer_SlotCount()
{
    return g_SlotCount;
}

void VertexBuffer_Begin(CVertexBuffer* buffer, VertexFormat* format)
{
    buffer->m_WrittenMask = 0;
    buffer->m_Reserved = 0;
    buffer->m_WritePosition = 0;
    buffer->m_VertexCount = 0;
    buffer->m_ElementCounter = 0;
    buffer->m_pWritingFormat = format;
    buffer->m_ElementCount = format->elementCount;
}

namespace
{
// Room for need bytes at the write position; false when the block cannot hold them.
bool Grow(CVertexBuffer* buffer, int32_t need)
{
    const int32_t stride = buffer->m_pWritingFormat != nullptr ? buffer->m_pWritingFormat->stride : 0;
    const int64_t wanted = int64_t{buffer->m_WritePosition} + need;
    // Only a frozen buffer has no block to grow; one made empty has none yet.
    if (buffer->m_Frozen || wanted > INT32_MAX) return false;
    if (wanted <= buffer->m_Capacity) return true;
    int64_t capacity = int64_t{buffer->m_Capacity} + buffer->m_Capacity / 2 + stride;
    // An element larger than the vertex, or an empty block, would not fit after one step.
    if (capacity < wanted) capacity = wanted;
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    buffer->m_pData = static_cast<uint8_t*>(
        MemoryManager::Realloc(buffer->m_pData, size_t(capacity), __FILE__, __LINE__, true));
    buffer->m_Capacity = static_cast<int32_t>(capacity);
    return true;
}
} // namespace

bool VertexBuffer_EnsureVertexRoom(CVertexBuffer* buffer)
{
    return buffer->m_pWritingFormat != nullptr && Grow(buffer, buffer->m_pWritingFormat->stride);
}

namespace
{
// Marks the element written; the vertex is complete when every element is.
uint8_t* PlaceElement(CVertexBuffer* buffer, const VertexFormatElement& element)
{
    const VertexFormat* format = buffer->m_pWritingFormat;
    uint8_t* at = buffer->m_pData + buffer->m_WritePosition + element.offset;
    buffer->m_WrittenMask |= element.bit;
    if (buffer->m_WrittenMask == format->elementMask)
    {
        buffer->m_WrittenMask = 0;
        ++buffer->m_VertexCount;
        buffer->m_WritePosition += format->stride;
    }
    return at;
}

uint8_t* FindElement(CVertexBuffer* buffer, bool anyUsage, int32_t usage, int32_t type)
{
    const VertexFormat* format = buffer->m_pWritingFormat;
    bool present = false;
    for (int32_t i = 0; i < format->elementCount; ++i)
    {
        const VertexFormatElement& e = format->elements[i];
        if (e.type != type || (!anyUsage && e.usage != usage)) continue;
        present = true;
        if ((buffer->m_WrittenMask & e.bit) == 0) return PlaceElement(buffer, e);
    }
    Error_ShowAction(present ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                             : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n",
                     true);
    return nullptr;
}
} // namespace

uint8_t* VertexBuffer_AppendElement(int32_t index, int32_t size)
{
    if (uint32_t(index) >= uint32_t(g_SlotCount)) return nullptr;
    CVertexBuffer* buffer = g_Buffers[index];
    if (buffer == nullptr || buffer->m_pWritingFormat == nullptr) return nullptr;
    const int32_t stride = buffer->m_pWritingFormat->stride;
    if (int64_t{buffer->m_WritePosition} + std::max(stride, size) > buffer->m_Capacity &&
        !Grow(buffer, std::max(stride, size))) [[unlikely]]
        return nullptr;
    uint8_t* at = buffer->m_pData + buffer->m_WritePosition;
    buffer->m_WritePosition += size;
    if (++buffer->m_ElementCounter >= buffer->m_ElementCount)
    {
        ++buffer->m_VertexCount;
        buffer->m_ElementCounter = 0;
    }
    return at;
}

uint8_t* VertexBuffer_FindElement(CVertexBuffer* buffer, int32_t usage, int32_t type)
{
    return FindElement(buffer, false, usage, type);
}

uint8_t* VertexBuffer_FindElementOfType(CVertexBuffer* buffer, int32_t type)
{
    return FindElement(buffer, true, 0, type);
}

void VertexBuffer_Freeze(CVertexBuffer* buffer)
{
    if (buffer == nullptr || buffer->m_Frozen || buffer->m_pContentsFormat == nullptr) return;
    // Frozen while being written again: the block holds vertices of the format being written, which the frozen
    // contents keep.
    if (buffer->m_pWritingFormat != nullptr) buffer->m_pContentsFormat = buffer->m_pWritingFormat;
    // No device buffer can hold nothing: an empty buffer freezes without one and draws nothing.
    if (int64_t{buffer->m_VertexCount} * buffer->m_pContentsFormat->stride > 0)
        buffer->m_pDeviceBuffer = MakeDeviceBuffer(buffer);
    buffer->m_Frozen = true;
    buffer->m_pWritingFormat = nullptr;
    MemoryManager::Free(buffer->m_pData);
    buffer->m_pData = nullptr;
}

void VertexBuffer_Submit(int32_t index, int32_t kind, int64_t texture)
{
    CVertexBuffer* buffer = VertexBuffer_Find(index);
    if (buffer == nullptr || buffer->m_pContentsFormat == nullptr) return;
    VertexFormat* format = buffer->m_pContentsFormat;
    DeviceTexture* device = SubmitTexture(texture);
    // A texture the device holds no picture of draws nothing, as the primitives and sprites drawn on it do.
    if (device != nullptr && !DeviceTexture_Drawable(device)) return;
    if (buffer->m_Frozen)
    {
        if (buffer->m_VertexCount <= 0 || format->stride <= 0) return;
        if (buffer->m_pDeviceBuffer == nullptr) buffer->m_pDeviceBuffer = MakeDeviceBuffer(buffer);
        Batch_DrawBuffer(kind, buffer->m_VertexCount, device, buffer->m_pDeviceBuffer);
        return;
    }
    // Begun again and not yet ended: the block holds the vertices written since, in the format being written.
    if (buffer->m_pWritingFormat != nullptr) format = buffer->m_pWritingFormat;
    if (format->stride <= 0 || buffer->m_pData == nullptr) return;
    // Elements written out of the format's order can count more vertices than the block holds.
    const int32_t count = std::min(buffer->m_VertexCount, buffer->m_Capacity / format->stride);
    if (count <= 0) return;
    SubmitVertices(kind, device, static_cast<uint32_t>(format->id), format->stride, buffer->m_pData, count);
}

bool VertexBuffer_Delete(int32_t index)
{
    CVertexBuffer* buffer = VertexBuffer_Find(index);
    if (buffer == nullptr) return false;
    ReleaseDeviceBuffer(buffer);
    MemoryManager::Free(buffer->m_pData);
    MemoryManager::Free(buffer);
    g_Buffers[index] = nullptr;
    return true;
}

void VertexBuffer_FreeDeviceBuffers()
{
    for (int32_t i = 0; i < g_SlotCount; ++i)
        if (g_Buffers[i] != nullptr) ReleaseDeviceBuffer(g_Buffers[i]);
}

void VertexBuffer_DeleteAll()
{
    for (int32_t i = 0; i < g_SlotCount; ++i)
        VertexBuffer_Delete(i);
    MemoryManager::Free(g_Buffers);
    g_Buffers = nullptr;
    g_SlotCount = 0;
}

int32_t VertexBuffer_CreateFromMemory(VertexFormat* format, const uint8_t* data, int32_t size, int32_t capacity,
                                      int32_t vertexCount)
{
    const int32_t index = VertexBuffer_Create(std::max(capacity, size));
    CVertexBuffer* buffer = g_Buffers[index];
    if (data != nullptr && size > 0) std::memcpy(buffer->m_pData, data, size_t(size));
    buffer->m_pContentsFormat = format;
    buffer->m_WritePosition = size;
    buffer->m_VertexCount = vertexCount;
    buffer->m_ElementCount = format->elementCount;
    return index;
}

void VertexBuffer_ForgetFormat(const VertexFormat* format)
{
    for (int32_t i = 0; i < g_SlotCount; ++i)
    {
        CVertexBuffer* buffer = g_Buffers[i];
        if (buffer == nullptr) continue;
        if (buffer->m_pWritingFormat == format)
        {
            buffer->m_pWritingFormat = nullptr;
            buffer->m_WrittenMask = 0;
            buffer->m_ElementCounter = 0;
            // The block holds vertices of the format that goes, whatever the earlier contents were.
            buffer->m_pContentsFormat = nullptr;
        }
        if (buffer->m_pContentsFormat == format)
        {
            buffer->m_pContentsFormat = nullptr;
            // Its device buffer is drawn in the format's declaration, which goes with it.
            ReleaseDeviceBuffer(buffer);
        }
    }
}
