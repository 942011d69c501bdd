// Surface pixels into and out of a buffer: 32-bit device words (bytes blue, green, red, alpha), row by row.
#include "Files/Buffer/IBuffer.h"

#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
DeviceTexture* SurfaceTexture(int32_t surface)
{
    return Texture_GetDeviceTexture(Surface_GetTexture(surface));
}
} // namespace

// mode is not used: every surface is read as it is.
void IBuffer::GetSurface(int32_t surface, int32_t, int32_t offset, int32_t modulo)
{
    if (!Surface_Exists(surface)) return;
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0) return;
    const int64_t rowBytes = int64_t(width) * 4;
    const int64_t step = rowBytes + modulo;
    // Every row must lie inside the buffer (a negative modulo can move a later row before the first).
    for (int32_t row = 0; row < height; ++row)
    {
        const int64_t start = int64_t(offset) + step * row;
        if (start < 0 || start + rowBytes > m_Size) return;
    }
    auto* pixels = static_cast<uint8_t*>(Graphics_ReadTexturePixels(SurfaceTexture(surface), 0, 0, width, height));
    if (pixels == nullptr) return;
    int64_t end = 0;
    for (int32_t row = 0; row < height; ++row)
    {
        const int64_t start = int64_t(offset) + step * row;
        std::memcpy(m_pData + start, pixels + rowBytes * row, size_t(rowBytes));
        end = std::max(end, start + rowBytes);
    }
    MemoryManager::Free(pixels);
    NoteUsed(int32_t(end));
}

// The rows are packed without gaps: modulo is not used.
void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t)
{
    if (!Surface_Exists(surface)) return;
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0 || offset < 0) return;
    if (int64_t(offset) + int64_t(width) * height * 4 > m_Size) return;
    Graphics_WriteTexturePixels(m_pData + offset, SurfaceTexture(surface), 0, 0, width, height);
}
