// One background: a rectangle of a texture page from the container, or an image made or loaded at run
// time with its own pixels and texture slot.
#pragma once

#include <cstdint>

class CBitmap32;
class TBitmap;
struct TexturePageEntry;

class CBackground
{
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetTransparent() const { return m_Transparent != 0; }
    bool GetSmooth() const { return m_Smooth != 0; }
    bool GetPreload() const { return m_Preload != 0; }
    // Texture value: a texture-page handle, else the texture slot (-1 for none).
    int64_t GetTexture() const;

    void Clear();
    // From a BGND record; false when its entry does not lie in the container.
    bool LoadFromChunk(const uint8_t* record);
    void InitTexture();
    void FreeTexture();
    void Assign(const CBackground* other);
    bool MakeBitmapFromTexture();
    void CreateFromBitmap(const TBitmap* image, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    void CreateFromColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    void CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                        bool preload);
    void SetAlphaFromBackground(const CBackground* other);
    // False when nothing could be read or decoded.
    bool LoadFromFile(const char* path, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    // Decodes JPEG, GIF or PNG bytes by their signature; false when none decodes.
    bool LoadFromBytes(const uint8_t* bytes, int32_t size, bool removeBackground, bool smooth, bool preload,
                       bool keepAlpha);

    // Angles in degrees; colours are engine colours.
    void Draw(float x, float y);
    void DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha);
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
    void DrawTiled(float x, float y, float xscale, float yscale, bool tileH, bool tileV, float left, float top,
                   float right, float bottom, uint32_t colour, float alpha);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t m_Transparent = 0;
    uint8_t m_Smooth = 0;
    uint8_t m_Preload = 0;
    int32_t m_Texture = -1;
    CBitmap32* m_pBitmap = nullptr;
    TexturePageEntry* m_pEntry = nullptr;
};
