// Device-independent bitmaps in memory and the one-frame loader over decoded pixels.
#include "Files/Graphics/TBitmap.h"

#include "Files/Graphics/ImageLimits.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
void WriteU16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

int32_t FormatOfBits(int32_t bits)
{
    switch (bits)
    {
    case 1: return BITMAP_FORMAT_1;
    case 4: return BITMAP_FORMAT_4;
    case 8: return BITMAP_FORMAT_8;
    case 15: return BITMAP_FORMAT_15;
    case 16: return BITMAP_FORMAT_16;
    case 24: return BITMAP_FORMAT_24;
    default: return BITMAP_FORMAT_32;
    }
}

int32_t BitsOfFormat(int32_t format)
{
    static const int32_t bits[] = {32, 1, 4, 8, 15, 16, 24, 32};
    return format >= 1 && format <= 7 ? bits[format] : 32;
}

void WriteHeader(uint8_t* block, int32_t size, int32_t width, int32_t height, int32_t bits)
{
    std::memset(block, 0, BITMAP_HEADER_SIZE);
    WriteU32(block + 0, uint32_t(size + 2));
    WriteU32(block + 8, BITMAP_HEADER_SIZE);
    WriteU32(block + 12, 40);
    WriteU32(block + 16, uint32_t(width));
    WriteU32(block + 20, uint32_t(height));
    WriteU16(block + 24, 1);
    WriteU16(block + 26, uint16_t(bits));
}
} // namespace

int32_t Bitmap_Stride(int32_t format, int32_t width)
{
    switch (format)
    {
    // Partial bytes at the end of a row still hold pixels: round up so that none is lost.
    case BITMAP_FORMAT_1: return (width + 7) / 8;
    case BITMAP_FORMAT_4: return (width + 1) / 2;
    case BITMAP_FORMAT_8: return width;
    case BITMAP_FORMAT_15:
    case BITMAP_FORMAT_16: return 2 * width;
    case BITMAP_FORMAT_24: return 3 * width;
    default: return 4 * width;
    }
}

TBitmap* TBitmap_New()
{
    return new TBitmap();
}

TBitmap::~TBitmap()
{
    Clear();
}

void TBitmap::UpdateStride()
{
    m_Stride = Bitmap_Stride(m_Format, m_Width);
    ++m_ChangeCount;
}

void TBitmap::SetWidth(int32_t width)
{
    m_Width = width;
    UpdateStride();
}

void TBitmap::SetHeight(int32_t height)
{
    m_Height = height;
    UpdateStride();
}

void TBitmap::SetPixelFormat(int32_t format)
{
    m_Format = format;
    UpdateStride();
}

void TBitmap::Clear()
{
    MemoryManager::Free(m_pBlock);
    m_pBlock = nullptr;
    m_pBits = nullptr;
    m_BlockSize = 0;
}

uint8_t* TBitmap::GetRows(int32_t row, uint8_t** rowPointer, int32_t* stride)
{
    if (m_pBlock == nullptr)
    {
        if (!Image_SizeAcceptable(m_Width, m_Height)) return nullptr;
        const int64_t size = int64_t(m_Stride) * m_Height + BITMAP_HEADER_SIZE;
        m_pBlock = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
        m_BlockSize = int32_t(size);
        WriteHeader(m_pBlock, m_BlockSize, m_Width, m_Height, BitsOfFormat(m_Format));
        m_pBits = m_pBlock + BITMAP_HEADER_SIZE;
        ++m_ChangeCount;
    }
    if (stride != nullptr) *stride = m_Stride;
    if (rowPointer != nullptr) *rowPointer = m_pBits + int64_t(m_Stride) * row;
    return m_pBits;
}

void TBitmap::Assign(const IBitmap* other)
{
    // Assigning a bitmap to itself keeps it; clearing first would lose the pixels it was to copy.
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    m_Width = other->GetWidth();
    m_Height = other->GetHeight();
    const auto* source = dynamic_cast<const TBitmap*>(other);
    if (source != nullptr && source->m_pBlock != nullptr)
    {
        m_pBlock = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(source->m_BlockSize), __FILE__, __LINE__, false));
        std::memcpy(m_pBlock, source->m_pBlock, size_t(source->m_BlockSize));
        m_BlockSize = source->m_BlockSize;
        m_pBits = m_pBlock + (source->m_pBits - source->m_pBlock);
        // The copied header describes the rows the block holds, even when the source's format has changed since.
        m_Format = FormatOfBits(m_pBlock[26] | m_pBlock[27] << 8);
    }
    UpdateStride();
}

void TBitmap::Adopt(uint8_t* block, int32_t size)
{
    Clear();
    m_pBlock = block;
    m_BlockSize = size;
    m_Width = int32_t(ReadU32(block + 16));
    m_Height = int32_t(ReadU32(block + 20));
    m_Format = BITMAP_FORMAT_32;
    m_pBits = block + ReadU32(block + 8);
    UpdateStride();
}

bool TBitmap::LoadFromStream(const uint8_t* data, size_t size)
{
    Clear();
    if (data == nullptr || size < 2 + BITMAP_HEADER_SIZE || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* block = data + 2;
    const int64_t blockSize = int64_t(size) - 2;
    const int64_t bitsAt = int64_t(ReadU32(block + 8)) - 2;
    const int32_t width = int32_t(ReadU32(block + 16));
    const int32_t rawHeight = int32_t(ReadU32(block + 20));
    const int32_t bits = block[26] | block[27] << 8;
    const uint32_t compression = ReadU32(block + 28);
    // A negative height marks rows stored from the top.
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? (rawHeight == INT32_MIN ? 0 : -rawHeight) : rawHeight;
    // Bit fields only name the bits of a 16- or 32-bit pixel that hold each channel: the rows are stored plainly.
    const bool plainRows = compression == 0 || (compression == 3 && (bits == 16 || bits == 32));
    if (ReadU32(block + 12) < 40 || !plainRows || !Image_SizeAcceptable(width, height)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    // The file pads every row to four bytes; memory rows are not padded. A 15-bit pixel is stored in two bytes.
    const int64_t storedBits = bits == 15 ? 16 : bits;
    const int64_t fileStride = (int64_t(width) * storedBits + 31) / 32 * 4;
    if (bitsAt < BITMAP_HEADER_SIZE || bitsAt > blockSize || fileStride * height > blockSize - bitsAt) return false;
    // Thirty-two bits are read as blue, green, red and a fourth byte, so the masks must say just that; they follow
    // the 40 bytes of the info header, in front of the bits.
    if (compression == 3 && bits == 32 &&
        (bitsAt < BITMAP_HEADER_SIZE + 12 || ReadU32(block + 52) != 0x00FF0000u ||
         ReadU32(block + 56) != 0x0000FF00u || ReadU32(block + 60) != 0x000000FFu))
        return false;

    const int32_t format = FormatOfBits(bits);
    const bool toColour = format == BITMAP_FORMAT_8;
    const int32_t outFormat = toColour ? BITMAP_FORMAT_32 : format;
    const int32_t stride = Bitmap_Stride(outFormat, width);
    // What lies between the header and the bits (a palette, the rest of a longer header) stays in front of them;
    // an 8-bit image turned into colours has no use for its palette.
    const int64_t keptAt = toColour ? BITMAP_HEADER_SIZE : bitsAt;
    const int64_t outSize = keptAt + int64_t(stride) * height;
    if (outSize > INT32_MAX) return false;
    auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(outSize), __FILE__, __LINE__, true));
    std::memcpy(out, block, size_t(keptAt));
    WriteU32(out + 8, uint32_t(keptAt));
    WriteU32(out + 20, uint32_t(height));
    if (toColour) WriteU16(out + 26, 32);
    // The palette follows the info header, whatever its size: the longer headers of later versions (108, 124
    // bytes) hold channel masks and colour-space data where a 40-byte header's palette would begin.
    const int64_t paletteAt = 12 + int64_t(ReadU32(block + 12));
    const int64_t paletteEntries = bitsAt > paletteAt ? (bitsAt - paletteAt) / 4 : 0;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* source = block + bitsAt + fileStride * (topDown ? y : height - 1 - y);
        uint8_t* row = out + keptAt + int64_t(stride) * y;
        if (!toColour)
        {
            std::memcpy(row, source, size_t(Bitmap_Stride(format, width)));
            continue;
        }
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t index = source[x];
            uint8_t* pixel = row + 4 * x;
            if (index < paletteEntries)
                std::memcpy(pixel, block + paletteAt + 4 * index, 3);
            pixel[3] = 255;
        }
    }
    m_pBlock = out;
    m_BlockSize = int32_t(outSize);
    m_pBits = out + keptAt;
    m_Width = width;
    m_Height = height;
    m_Format = outFormat;
    UpdateStride();
    return true;
}

BitmapLoader::~BitmapLoader()
{
    MemoryManager::Free(m_pBlock);
}

TBitmap* BitmapLoader::CreateFrame(int32_t index)
{
    if (index < 0 || index >= m_FrameCount || m_pBlock == nullptr) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(m_BlockSize), __FILE__, __LINE__, false));
    std::memcpy(copy, m_pBlock, size_t(m_BlockSize));
    auto* bitmap = new TBitmap();
    bitmap->Adopt(copy, m_BlockSize);
    return bitmap;
}

BitmapLoader* BitmapLoader_FromPixels(const void* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || !Image_SizeAcceptable(width, height)) return nullptr;
    const int64_t size = BITMAP_HEADER_SIZE + int64_t(width) * height * 4;
    auto* loader = new BitmapLoader();
    loader->m_pBlock = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, false));
    loader->m_BlockSize = int32_t(size);
    loader->m_FrameCount = 1;
    WriteHeader(loader->m_pBlock, loader->m_BlockSize, width, height, 32);
    std::memcpy(loader->m_pBlock + BITMAP_HEADER_SIZE, pixels, size_t(size - BITMAP_HEADER_SIZE));
    return loader;
}
