// The engine's general in-memory image: a device-independent bitmap held as one block (a BMP file without
// its two-byte signature), and the loader that hands out 32-bit frames made from decoded pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixel formats: 1, 4, 8, 15, 16, 24 and 32 bits per pixel.
constexpr int32_t BITMAP_FORMAT_1 = 1;
constexpr int32_t BITMAP_FORMAT_4 = 2;
constexpr int32_t BITMAP_FORMAT_8 = 3;
constexpr int32_t BITMAP_FORMAT_15 = 4;
constexpr int32_t BITMAP_FORMAT_16 = 5;
constexpr int32_t BITMAP_FORMAT_24 = 6;
constexpr int32_t BITMAP_FORMAT_32 = 7;
constexpr int32_t BITMAP_HEADER_SIZE = 52;

class IBitmap
{
public:
    virtual ~IBitmap() = default;
    // False, leaving the bitmap empty, when the bytes are not a BMP the reader can hold.
    virtual bool LoadFromStream(const uint8_t* data, size_t size) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetPixelFormat(int32_t format) = 0;
    virtual int32_t GetPixelFormat() const = 0;
    // Allocates the block on first use; null when the size cannot be held.
    virtual uint8_t* GetRows(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void ReleaseRows(void* token) = 0;
    virtual void Assign(const IBitmap* other) = 0;
    virtual void Clear() = 0;
    virtual int32_t GetExtraWord() const = 0;
    // Takes a 32-bit block (header and bits) of the given size.
    virtual void Adopt(uint8_t* block, int32_t size) = 0;
};

class TBitmap : public IBitmap
{
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool LoadFromStream(const uint8_t* data, size_t size) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_Width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_Height; }
    void SetPixelFormat(int32_t format) override;
    int32_t GetPixelFormat() const override { return m_Format; }
    uint8_t* GetRows(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void ReleaseRows(void*) override {}
    void Assign(const IBitmap* other) override;
    void Clear() override;
    int32_t GetExtraWord() const override { return 0; }
    void Adopt(uint8_t* block, int32_t size) override;

    const uint8_t* Block() const { return m_pBlock; }
    int32_t BlockSize() const { return m_BlockSize; }
    int32_t Stride() const { return m_Stride; }
    int32_t ChangeCount() const { return m_ChangeCount; }

private:
    void UpdateStride();

    uint8_t* m_pBlock = nullptr;
    uint8_t* m_pBits = nullptr;
    int32_t m_BlockSize = 0;
    int32_t m_Format = BITMAP_FORMAT_32;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Stride = 0;
    int32_t m_ChangeCount = -1;
};

// Row stride in bytes of a format; rows are not padded in memory.
int32_t Bitmap_Stride(int32_t format, int32_t width);
TBitmap* TBitmap_New();

class IBitmapLoader
{
public:
    virtual ~IBitmapLoader() = default;
    virtual bool GetFlag() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual TBitmap* CreateFrame(int32_t index) = 0;
};

class BitmapLoader : public IBitmapLoader
{
public:
    ~BitmapLoader() override;
    bool GetFlag() const override { return false; }
    int32_t GetFrameCount() const override { return m_FrameCount; }
    // Null for an index past the frames.
    TBitmap* CreateFrame(int32_t index) override;

    uint8_t* m_pBlock = nullptr;
    int32_t m_BlockSize = 0;
    int32_t m_FrameCount = 0;
};

// A loader of one 32-bit frame copied from width × height pixels; null for a size that cannot be held.
BitmapLoader* BitmapLoader_FromPixels(const void* pixels, int32_t width, int32_t height);
