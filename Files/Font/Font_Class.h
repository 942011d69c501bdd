// One font: a table of glyph records sorted by character, the image the glyphs are cut from, and the
// operations that measure and draw one line of 16-bit text. Four kinds: container fonts (texture-page
// entry), the built-in font (fixed 256 x 128 sheet), sprite fonts (a frame per glyph) and TrueType fonts
// (glyphs rendered on demand into a cache texture).
#pragma once

#include <algorithm>
#include <cstdint>

class ContainerAllowance;
struct TexturePageEntry;
struct DeviceTexture;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// The container's glyph record; container fonts point into the container, the other kinds own theirs.
struct FontGlyph
{
    uint16_t character;
    int16_t x, y; // TrueType: the cache cell's position, -1 while not cached; sprite fonts: 0
    int16_t width; // sprite fonts: the frame index
    int16_t height;
    int16_t advance;
    int16_t offset;
    int16_t kerningCount;
};
static_assert(sizeof(FontGlyph) == 16, "a glyph record is 16 bytes in the container");

// The built-in font's glyph rectangle: {x, y, width, height} in texture pixels.
using BuiltinGlyphRect = uint8_t[4];

struct GlyphCell
{
    GlyphCell* next;
    GlyphCell* previous;
    FontGlyph* glyph;
    int32_t x, y;
    int32_t lastUsedFrame;
};

// TrueType glyph cache: cells of one line height on a square texture, reused in the order they were filled.
struct GlyphCache
{
    GlyphCell* head = nullptr;
    GlyphCell* tail = nullptr;
    DeviceTexture* texture = nullptr;
    int32_t textureSlot = -1;
    int32_t cellCount = 0;
    FT_FaceRec_* face = nullptr;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t gapX = 2, gapY = 2;

    bool Init(int32_t width, int32_t height, FT_FaceRec_* face);
    // Gives the glyph the least recently filled cell, rendering it there; null when there are no cells.
    GlyphCell* Insert(FontGlyph* glyph, int32_t frame);
    void Free();
};

class CFontVT
{
public:
    CFontVT();
    // The built-in font over a texture slot holding the 256 x 128 glyph sheet.
    CFontVT(const BuiltinGlyphRect* glyphs, int32_t first, int32_t last, int32_t textureSlot);
    // A TrueType font read from a file of the save area or the bundle.
    CFontVT(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
    // A sprite font: frame i draws the i-th character of the UTF-8 map.
    CFontVT(int32_t sprite, const char* map, bool proportional, int32_t separation);
    virtual ~CFontVT();
    CFontVT(const CFontVT&) = delete;
    CFontVT& operator=(const CFontVT&) = delete;

    void Clear();
    // Fills the font from its FONT record, which may use the bytes up to 'limit'; false when the record or
    // anything it points at lies outside the container, or when what it reads runs the chunk's allowance out.
    bool LoadFromChunk(const uint8_t* record, const uint8_t* limit, ContainerAllowance* allowance);
    void LoadTrueType();
    // The face from a file's bytes (engine memory, which the font takes over).
    void LoadTrueTypeBytes(uint8_t* data, int32_t size);

    FontGlyph* FindGlyph(uint16_t character);
    int32_t GlyphAdvance(uint16_t character);
    int32_t TextWidth(const uint16_t* text);
    int32_t GetHeight(const uint16_t* text) const { return m_LineHeight; }

    const char* GetName() const { return m_pName; }
    int32_t GetSize() const { return m_Size; }
    bool GetBold() const { return m_Bold != 0; }
    bool GetItalic() const { return m_Italic != 0; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetLast() const { return m_Last; }
    // Texture value: the texture-page handle when the font has an entry, else the own slot (-1 for none).
    int64_t GetTexture() const;
    TexturePageEntry* GetTexturePageEntry() const { return m_pTPE; }
    bool IsSpriteFont() const { return m_Sprite >= 0; }
    bool IsTrueType() const { return m_ppCells != nullptr; }
    int32_t GetGlyphCount() const { return m_GlyphCount; }
    FontGlyph* GetGlyph(int32_t index) const { return index >= 0 && index < m_GlyphCount ? m_ppGlyphs[index] : nullptr; }
    // The frame a sprite font draws for one of its glyphs: the record's place, as the records are made one per
    // frame in frame order; the glyph's 16-bit width field holds no more than the low bits of a frame past 32767.
    int32_t SpriteFrame(const FontGlyph* glyph) const { return int32_t(glyph - m_pOwnGlyphs); }
    const GlyphCache& GetCache() const { return m_Cache; }

    void InitTexture();
    void FreeTexture();

    // Colours are engine colours (red in the low byte); the four corners run top-left, top-right,
    // bottom-right, bottom-left. Angles in degrees.
    void DrawLine(float x, float y, const uint16_t* text, uint32_t colour, float alpha);
    void DrawLineTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha);
    void DrawLineColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
    void DrawLineTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    char* m_pName = nullptr;
    int32_t m_Size = 12;
    uint8_t m_Bold = 0, m_Italic = 0;
    uint32_t m_Charset = 0;
    uint32_t m_AntiAlias = 0;
    int32_t m_First = 32, m_Last = 128;
    int32_t m_Sprite = -1;
    int32_t m_SheetWidth = 0, m_SheetHeight = 0;
    int32_t m_LineHeight = 0;
    int32_t m_OwnSheetSize = 0;
    uint8_t* m_pOwnSheet = nullptr;
    int32_t m_OwnTexture = -1;
    TexturePageEntry* m_pTPE = nullptr;
    int32_t m_GlyphCount = 0;
    FontGlyph** m_ppGlyphs = nullptr;
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
    float m_Pad = 0.0f;
    uint8_t* m_pFileData = nullptr;
    int32_t m_FileSize = 0;
    GlyphCache m_Cache;
    GlyphCell** m_ppCells = nullptr;

private:
    // Where the glyphs of the first 256 characters sit in m_ppGlyphs (kGlyphUnknown: not looked up yet, -1:
    // none), for the glyph array and count it was filled from; forgotten whenever the glyphs change.
    static constexpr int32_t kGlyphUnknown = -2;
    int32_t SearchGlyph(uint16_t character) const;
    void ForgetGlyphIndex()
    {
        m_pIndexedGlyphs = nullptr;
        m_IndexedCount = -1;
    }
    int32_t m_GlyphIndex[256];
    FontGlyph** m_pIndexedGlyphs = nullptr;
    int32_t m_IndexedCount = -1;

    void ReleaseGlyphs();
    FontGlyph* AllocOwnGlyphs(int32_t count);
    bool TextureFor(DeviceTexture** texture, float* texelWidth, float* texelHeight) const;
    // The size a glyph is drawn at: a TrueType glyph reaching past its cell (a mark hanging below the line) is cut
    // at the cell's edge, where the gap and the next cell begin; one whose image ends above the line's top (its
    // height below 0) has nothing in its cell and is drawn with none, not from the rows above the cell.
    int32_t CellWidth(const FontGlyph* g) const
    {
        return m_ppCells != nullptr && g->width > m_Cache.cellWidth ? m_Cache.cellWidth : g->width;
    }
    int32_t CellHeight(const FontGlyph* g) const
    {
        if (m_ppCells == nullptr) return g->height;
        return std::max<int32_t>(0, std::min<int32_t>(g->height, m_Cache.cellHeight));
    }
    void DrawSpriteLine(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha);

    FontGlyph* m_pOwnGlyphs = nullptr; // the records of every kind but container fonts
    TexturePageEntry* m_pOwnTPE = nullptr; // the built-in font's entry over its slot
};

// One character of a text to draw or of a sprite font's map, from the bytes at p before end: a sequence of one to
// three bytes as the engine encodes text; a character beyond 16 bits, an overlong form, and a byte that starts no
// character or whose sequence another byte breaks give U+FFFD, the byte that broke it beginning the next character.
// Gives the bytes taken, or 0 when the end cuts the sequence.
int32_t Font_DecodeChar(const uint8_t* p, const uint8_t* end, uint16_t* character);

// FreeType is started once per process, at the first container load; faces live as long as their fonts.
bool Font_StartFreeType();
// Null when FreeType did not start.
FT_LibraryRec_* Font_FreeTypeLibrary();
// Stamped on TrueType cache cells: the number of frames presented so far.
int32_t Font_CurrentFrame();
