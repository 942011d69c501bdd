// The working image of sprites and backgrounds made or changed at run time: 32-bit ARGB pixels, rows from
// the top, with the operations image loading needs and the gradients of created backgrounds.
#pragma once

#include <cstdint>

class IBitmap;
class TBitmap;

// Inclusive pixel bounds.
struct BitmapRect
{
    int32_t left, top, right, bottom;
};

class CBitmap32
{
public:
    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // Each leaves an invalid, empty bitmap when its source is unusable.
    static CBitmap32* FromCopy(const CBitmap32* other);
    static CBitmap32* FromPart(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    static CBitmap32* FromColour(int32_t width, int32_t height, uint32_t colour);
    // Formats 6 and 7, alpha made opaque.
    static CBitmap32* FromBitmap(const IBitmap* bitmap, bool removeBackground, bool smoothEdges);
    // Format 7 only, alpha kept.
    static CBitmap32* FromBitmap32(const IBitmap* bitmap, bool removeBackground, bool smoothEdges);
    static CBitmap32* FromTBitmap(const IBitmap* bitmap, bool removeBackground, bool smoothEdges);
    static CBitmap32* FromTBitmapMode(const IBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    // Kinds 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 and 5 two-sided; others stay black.
    static CBitmap32* FromGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);
    // Width × height pixels as given (ARGB words); invalid for a size that cannot be held.
    static CBitmap32* FromPixels(const uint32_t* pixels, int32_t width, int32_t height);

    void Assign(const CBitmap32* other);
    bool IsValid() const { return m_Valid; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t* GetBits(int32_t* byteSize) const;
    uint32_t* Pixels() const { return m_pPixels; }
    uint32_t At(int32_t x, int32_t y) const { return m_pPixels[int64_t(y) * m_Width + x]; }

    void RemoveBackground();
    void SmoothEdges();
    void BleedTransparent();
    void AlphaFromIntensity(const CBitmap32* other);
    void Stretch(int32_t width, int32_t height);
    // A new rectangle in engine memory, owned by the caller; {width - 1, height - 1, 0, 0} when nothing is
    // opaque.
    BitmapRect* GetBoundingBox() const;
    // Format 7 with bytes red, green, blue, alpha per pixel; null when invalid.
    TBitmap* ToTBitmap() const;

private:
    bool Allocate(int32_t width, int32_t height);
    void Free();

    bool m_Valid = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_ByteSize = 0;
    uint32_t* m_pPixels = nullptr;
};

// Per channel of two engine colours, rounded to the nearest integer.
uint32_t CBitmap32_Blend(uint32_t colour1, uint32_t colour2, double t);
