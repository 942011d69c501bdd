// CFontVT: glyph lookup, line measuring and drawing for the four kinds of font, and the TrueType glyph cache.
#include "Files/Font/Font_Class.h"

#include "Files/Animation/Skeleton.h"
#include "Files/Base/Container.h"
#include "Files/Base/FrameTimers.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace
{
// The character FindGlyph falls back to when a font has no record for the one asked for.
constexpr uint16_t kMissingGlyph = 9647;
// Bytes of a font record before its list of glyph offsets: eleven 32-bit words, the last of which,
// at 40, is the glyph count.
constexpr int32_t kRecordHeader = 44;

// The copy includes the ending zero and belongs to the caller, who releases it with
// MemoryManager::Free. Null in gives null out.
char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// FreeType measures in 64ths of a pixel; this rounds up to whole pixels. 64 gives 1, 65 gives (65
// + 63) >> 6 = 2, and -65 gives -1.
int32_t Ceil64(FT_Pos v)
{
    return static_cast<int32_t>((v + 63) >> 6);
}

// Glyph records hold 16-bit fields: a value such as 40000 is stored as 32767 instead of wrapping
// to a negative number.
int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool ByCharacter(const FontGlyph* a, const FontGlyph* b)
{
    return a->character < b->character;
}

// With corner ids on, bits 0 and 16 of the colour are replaced by the corner's number, bit 0
// holding its low bit and bit 16 its high bit. Corner 2 turns 0xFFFFFFFF into 0xFFFFFFFE. With
// them off the colour passes through unchanged.
uint32_t MarkCorner(uint32_t colour, int corner)
{
    static constexpr uint32_t marks[4] = {0x00000000u, 0x00000001u, 0x00010000u, 0x00010001u};
    return Texture_GetCornerId() ? (colour & ~0x00010001u) | marks[corner] : colour;
}

void PutVertex(VertexPosColourUV* v, float x, float y, float z, uint32_t colour, float u, float tv)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->colour = colour;
    v->u = u;
    v->v = tv;
}

// Two triangles (top-left, top-right, bottom-right) and (bottom-right, bottom-left, top-left).
void PutQuad(VertexPosColourUV* v, const float xs[4], const float ys[4], float z, const uint32_t colours[4], float u0,
             float v0, float u1, float v1)
{
    // Corners run top-left, top-right, bottom-right, bottom-left, the order that xs, ys and
    // colours must follow too.
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    static constexpr int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
    {
        const int k = order[i];
        PutVertex(v + i, xs[k], ys[k], z, colours[k], us[k], vs[k]);
    }
}

// A glyph's image is rendered whole before the part inside its cell is copied. An outline whose image would be
// larger than the whole cache texture (a face whose outlines dwarf the metrics its tables declare) is not rendered:
// its bitmap could take a gigabyte and seconds, each time its cell is taken again, to show the few pixels of a cell.
bool RendersWithin(const FT_GlyphSlotRec_* slot, int32_t width, int32_t height)
{
    // A glyph that is not an outline, such as an embedded bitmap, is not measured here.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    FT_BBox box;
    // The control box encloses all control points of the outline, so it may overstate the drawn
    // shape but does not understate it, and it is cheap to compute.
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The pixels the renderer covers: the box rounded outwards to whole pixels.
    const int64_t columns = ((int64_t(box.xMax) + 63) >> 6) - (int64_t(box.xMin) >> 6);
    // 64-bit sums keep extreme coordinates from overflowing. With yMin -10 and yMax 70 the rows
    // are 2 - (-1) = 3: the top is rounded up and the bottom down.
    const int64_t rows = ((int64_t(box.yMax) + 63) >> 6) - (int64_t(box.yMin) >> 6);
    return columns <= width && rows <= height;
}

// Shared by all fonts, so the message about a cache without cells appears once per process.
bool s_NoCellLogged = false;
constexpr int32_t kGlyphCacheMaxSide = 4096;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Glyph cache

bool GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* fontFace)
{
    // Drops the cells of an earlier use. This also clears the face, so the new one must be stored
    // after it.
    Free();
    face = fontFace;
    textureSlot = Texture_Create(width, height, false);
    texture = Texture_GetDeviceTexture(textureSlot);
    if (texture == nullptr || texture->pixels == nullptr)
    {
        // On failure the slot is given back here, because the font takes it over only after Init
        // succeeds. The face stays set, so that the font's Clear can still close it.
        Texture_Free(textureSlot);
        textureSlot = -1;
        texture = nullptr;
        return false;
    }
    textureWidth = texture->Width();
    textureHeight = texture->Height();
    // White with zero alpha: only the alpha differs between empty and covered texels, so filtering
    // at a glyph's edge does not darken it.
    std::fill(texture->pixels, texture->pixels + size_t(textureWidth) * size_t(textureHeight), 0x00FFFFFFu);
    DeviceTexture_UpdateRegion(texture, 0, 0, textureWidth, textureHeight);
    // A cell is as large as the face's widest advance and line height, so one cell size serves all
    // glyphs; what sticks out of it is cut off in Insert.
    cellWidth = Ceil64(face->size->metrics.max_advance);
    cellHeight = Ceil64(face->size->metrics.height);
    gapX = gapY = 2;
    cellCount = 0;
    // Without cells the cache still counts as ready: the font can be measured, and Insert answers
    // null.
    if (cellWidth <= 0 || cellHeight <= 0) return true;
    // Whole columns times whole rows inside a margin. A 512 by 512 texture with cells of 20 by 28
    // gives 508 / 22 = 23 columns and 508 / 30 = 16 rows, so 368 cells.
    cellCount = ((textureWidth - 4) / (cellWidth + gapX)) * ((textureHeight - 4) / (cellHeight + gapY));
    if (cellCount < 0) cellCount = 0;
    int32_t x = 2, y = 2;
    for (int32_t i = 0; i < cellCount; ++i)
    {
        auto* cell = static_cast<GlyphCell*>(MemoryManager::Alloc(sizeof(GlyphCell), __FILE__, __LINE__, true));
        cell->x = x;
        cell->y = y;
        cell->lastUsedFrame = -1;
        cell->previous = tail;
        if (tail != nullptr)
            tail->next = cell;
        else
            head = cell;
        tail = cell;
        x += cellWidth + gapX;
        // The next cell would pass the right edge, so it starts a new row. In the example above x
        // runs 2, 24 and so on up to 486; the next, 508, is beyond 512 - 20 = 492.
        if (x > textureWidth - cellWidth)
        {
            x = 2;
            y += cellHeight + gapY;
        }
    }
    return true;
}

// Releases the cells only. The face is closed by CFontVT::Clear, which must read it from here
// before calling this.
void GlyphCache::Free()
{
    for (GlyphCell* cell = head; cell != nullptr;)
    {
        GlyphCell* next = cell->next;
        MemoryManager::Free(cell);
        cell = next;
    }
    head = tail = nullptr;
    cellCount = 0;
    texture = nullptr;
    textureSlot = -1; // the font owns the slot
    face = nullptr;
}

// Gives the glyph the cell at the tail of the list, moves that cell to the head and draws the
// glyph into it. With cells A, B, C the first call takes C and leaves C, A, B, so the next takes
// B. Returns null when the cache has no cells or its texture has been detached.
GlyphCell* GlyphCache::Insert(FontGlyph* glyph, int32_t frame)
{
    GlyphCell* cell = tail;
    if (cell == nullptr || texture == nullptr) return nullptr;
    // Cells are reused in the order they were filled: using a glyph does not move its cell.
    if (cell != head)
    {
        tail = cell->previous;
        tail->next = nullptr;
        cell->previous = nullptr;
        cell->next = head;
        head->previous = cell;
        head = cell;
    }
    if (cell->glyph != nullptr)
    {
        // Vertices queued this frame may still sample the old glyph.
        if (cell->lastUsedFrame == frame) FlushVertexBatch();
        // A position of -1, -1 is what FindGlyph takes as having no cell, so the displaced glyph
        // is drawn anew when next asked for.
        cell->glyph->x = -1;
        cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    const int32_t right = std::min(cell->x + cellWidth, textureWidth);
    const int32_t bottom = std::min(cell->y + cellHeight, textureHeight);
    // The cell is wiped first, since the new glyph may cover less of it than the old one did.
    for (int32_t y = cell->y; y < bottom; ++y)
        std::fill(texture->pixels + size_t(y) * size_t(textureWidth) + size_t(cell->x),
                  texture->pixels + size_t(y) * size_t(textureWidth) + size_t(right), 0x00FFFFFFu);

    const FT_UInt index = FT_Get_Char_Index(face, glyph->character);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 && RendersWithin(face->glyph, textureWidth, textureHeight) &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Moves the image down by the space between the face's ascender and the glyph's top, so
        // all glyphs share a baseline when their cells are drawn at one height. An ascender of 768
        // and a bearing of 576 leave 192, so the image starts 3 rows down. The horizontal bearing
        // is not applied here; it is in the record's offset.
        const int32_t top = cell->y + Ceil64(face->size->metrics.ascender - face->glyph->metrics.horiBearingY);
        for (uint32_t row = 0; row < bitmap.rows; ++row)
        {
            const int32_t py = top + int32_t(row);
            // Rows outside the cell are skipped rather than ending the loop, because a glyph
            // taller than the ascender begins above its cell and enters it later.
            if (py < cell->y || py >= bottom) continue;
            // The row is made signed before multiplying, as FreeType's pitch can be negative.
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            for (uint32_t column = 0; column < bitmap.width; ++column)
            {
                const int32_t px = cell->x + int32_t(column);
                if (px >= right) break;
                // Full coverage is opaque at every depth: 2-bit 3 and 4-bit 15 become 255.
                uint32_t alpha;
                switch (bitmap.pixel_mode)
                {
                // The leftmost pixel is in the highest bit: column 10 is in byte 1, shifted right
                // by 5.
                case FT_PIXEL_MODE_MONO: alpha = (source[column >> 3] >> (7 - (column & 7)) & 1) != 0 ? 255 : 0; break;
                case FT_PIXEL_MODE_GRAY2:
                    // Four pixels to a byte, leftmost highest: column 5 is in byte 1, shifted
                    // right by 4.
                    alpha = (source[column >> 2] >> (6 - 2 * (column & 3)) & 3) * 85;
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    // Two pixels to a byte, the high half first: column 3 is in byte 1 with no
                    // shift.
                    alpha = (source[column >> 1] >> (4 - 4 * (column & 1)) & 15) * 17;
                    break;
                default: alpha = source[column]; break;
                }
                // Coverage goes into the alpha of a white texel, so the vertex colour alone
                // decides the colour of the text.
                texture->pixels[size_t(py) * size_t(textureWidth) + size_t(px)] = alpha << 24 | 0x00FFFFFFu;
            }
        }
    }
    // Uploaded even when the glyph could not be drawn, since the device texture must lose the old
    // glyph's picture too.
    DeviceTexture_UpdateRegion(texture, cell->x, cell->y, right - cell->x, bottom - cell->y);
    return cell;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

CFontVT::CFontVT()
{
    Clear();
}

// Builds a font from a table of x, y, width and height rectangles, one for each character from
// first to last. Each glyph advances by its own width, and the tallest gives the line height. The
// texture slot passes to the font, whose Clear frees it.
CFontVT::CFontVT(const BuiltinGlyphRect* glyphs, int32_t first, int32_t last, int32_t textureSlot)
{
    m_pName = CopyText("debug");
    m_Size = 10;
    m_Charset = 0;
    m_AntiAlias = 3;
    m_First = first;
    m_Last = last;
    m_Pad = 0.5f;
    m_OwnTexture = textureSlot;
    const int32_t count = last - first + 1;
    FontGlyph* records = AllocOwnGlyphs(count > 0 ? count : 0);
    for (int32_t i = 0; i < m_GlyphCount; ++i)
    {
        records[i] = {uint16_t(first + i), glyphs[i][0], glyphs[i][1], glyphs[i][2], glyphs[i][3], glyphs[i][2], 0, 0};
        m_LineHeight = std::max<int32_t>(m_LineHeight, glyphs[i][3]);
    }
    // Clear frees this block through m_pOwnTPE, which is the address of its entry member, so entry
    // has to stay the first member of the structure.
    auto* own =
        static_cast<OwnTexturePageEntry*>(MemoryManager::Alloc(sizeof(OwnTexturePageEntry), __FILE__, __LINE__, true));
    own->entry = {0, 0, 256, 128, 0, 0, 256, 128, 256, 128, -1};
    TexturePage_SetOwnSlot(own, textureSlot);
    m_pOwnTPE = &own->entry;
    m_pTPE = m_pOwnTPE;
}

// Loads a TrueType file with the glyph cache as texture. The range is limited to 0 to 255 but does
// not restrict the glyphs: LoadTrueTypeBytes makes records for all characters up to 0xFFFF that
// the face maps. When the file can't be used the font stays without glyphs.
CFontVT::CFontVT(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    Clear();
    m_pName = CopyText(fileName);
    m_Size = size;
    m_Bold = bold;
    m_Italic = italic;
    m_First = std::max(first, 0);
    m_Last = std::min(last, 255);
    m_Charset = 0;
    m_AntiAlias = 3;
    LoadTrueType();
    if (m_OwnTexture < 0) InitTexture();
}

// Makes a font of a sprite's frames: the n-th character of the map is drawn with frame n. Each
// record keeps its frame number in the field after x and y, so sorting by character does not lose
// the pairing. A missing sprite leaves the font empty.
CFontVT::CFontVT(int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    Clear();
    CSprite* data = Sprite_Data(sprite);
    if (data == nullptr) return;
    m_Sprite = sprite;
    const int32_t frames = data->m_NumFrames > 0 ? data->m_NumFrames : 0;
    // The map's characters, at most one per frame, then a space when the map has none.
    int32_t count = 0;
    bool hasSpace = false;
    // The map's characters are read as drawn text reads its own, so that each finds its frame.
    const auto* cursor = reinterpret_cast<const uint8_t*>(map != nullptr ? map : "");
    const uint8_t* end = cursor + std::strlen(reinterpret_cast<const char*>(cursor));
    // A character takes at least one byte, so the byte length also bounds the count. The buffer
    // has one place more, for the added space.
    const int32_t room = int32_t(std::min<int64_t>(frames, end - cursor));
    auto* characters = static_cast<uint16_t*>(MemoryManager::Alloc(sizeof(uint16_t) * size_t(room + 1), __FILE__,
                                                                   __LINE__, false));
    for (uint16_t c; count < room;)
    {
        const int32_t taken = Font_DecodeChar(cursor, end, &c);
        if (taken == 0) break;
        cursor += taken;
        hasSpace |= c == ' ';
        characters[count++] = c;
    }
    const int32_t mapped = count;
    if (!hasSpace) characters[count++] = ' ';
    FontGlyph* records = AllocOwnGlyphs(count);
    int32_t widest = 0;
    bool anyOther = false;
    for (int32_t j = 0; j < count; ++j)
    {
        int32_t left = 0, right = data->m_Width;
        if (proportional && j < frames)
        {
            BitmapRect* bounds = data->GetFrameBounds(j);
            // A frame with nothing opaque has no bounds (left past right): it takes the whole frame, as a
            // space drawn as a blank frame must move the pen forward.
            if (bounds->left <= bounds->right)
            {
                left = bounds->left;
                right = bounds->right;
            }
            // GetFrameBounds hands over a block that the caller must free.
            MemoryManager::Free(bounds);
        }
        // A proportional glyph starts at its bounds: with left 3, right 10 and separation 2 it
        // advances 9 and has offset -3, which pulls the frame left so that its visible part begins
        // at the pen.
        records[j] = {characters[j], 0, 0, int16_t(j), Clamp16(data->m_Height), Clamp16(int64_t(separation) + right - left),
                      Clamp16(-int64_t(left)), 0};
        if (j < mapped && characters[j] != ' ')
        {
            // The first advance is taken as it is, not compared with 0. With a strongly negative
            // separation, advances of -4 and -7 give -4.
            widest = anyOther ? std::max<int32_t>(widest, records[j].advance) : records[j].advance;
            anyOther = true;
        }
    }
    // An added space gets the widest advance of the mapped characters. This must come before the
    // sort, while the space is still the last record.
    if (!hasSpace && anyOther) records[count - 1].advance = Clamp16(widest);
    MemoryManager::Free(characters);
    std::stable_sort(m_ppGlyphs, m_ppGlyphs + m_GlyphCount, ByCharacter);
    // The sort changes places but neither the table's address nor its count, the two things
    // FindGlyph compares, so the kept places must be dropped explicitly.
    ForgetGlyphIndex();
    m_First = m_GlyphCount > 0 ? m_ppGlyphs[0]->character : 0;
    m_Last = m_First + m_GlyphCount;
    m_LineHeight = data->m_Height;
}

CFontVT::~CFontVT()
{
    Clear();
    m_Cache.Free();
}

// For a font from the container only the pointer table is freed: its records lie in the container
// and m_pOwnGlyphs is null.
void CFontVT::ReleaseGlyphs()
{
    MemoryManager::Free(m_ppGlyphs);
    MemoryManager::Free(m_pOwnGlyphs);
    m_ppGlyphs = nullptr;
    m_pOwnGlyphs = nullptr;
    m_GlyphCount = 0;
    ForgetGlyphIndex();
}

// Replaces the glyphs with count records for the caller to fill, and a table pointing at them in
// order. At least one element is allocated, so neither pointer depends on a zero-sized block.
FontGlyph* CFontVT::AllocOwnGlyphs(int32_t count)
{
    ReleaseGlyphs();
    m_GlyphCount = count;
    m_pOwnGlyphs = static_cast<FontGlyph*>(
        MemoryManager::Alloc(sizeof(FontGlyph) * size_t(count > 0 ? count : 1), __FILE__, __LINE__, true));
    m_ppGlyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * size_t(count > 0 ? count : 1), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < count; ++i)
        m_ppGlyphs[i] = &m_pOwnGlyphs[i];
    return m_pOwnGlyphs;
}

// Releases what the font owns and returns it to its defaults; constructors and LoadFromChunk start
// from here. It can run on a font whose loading stopped halfway, since each resource is stored in
// its member as soon as it exists.
void CFontVT::Clear()
{
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    m_Size = 12;
    m_Bold = m_Italic = 0;
    m_First = 32;
    m_Last = 128;
    m_ScaleX = m_ScaleY = 1.0f;
    m_Pad = 0.0f;
    m_Sprite = -1;
    // The face reads the file's bytes: it goes before them.
    FT_Face face = m_Cache.face;
    m_Cache.Free();
    if (face != nullptr) FT_Done_Face(face);
    MemoryManager::Free(m_pFileData);
    m_pFileData = nullptr;
    m_FileSize = 0;
    MemoryManager::Free(m_ppCells);
    m_ppCells = nullptr;
    // The glyph cache's texture is this same slot. GlyphCache::Free leaves it alone, so it is
    // freed once, here.
    if (m_OwnTexture >= 0) Texture_Free(m_OwnTexture);
    m_OwnTexture = -1;
    MemoryManager::Free(m_pOwnSheet);
    m_pOwnSheet = nullptr;
    m_OwnSheetSize = 0;
    MemoryManager::Free(m_pOwnTPE);
    m_pOwnTPE = nullptr;
    m_pTPE = nullptr;
    m_SheetWidth = m_SheetHeight = 0;
    ReleaseGlyphs();
    m_LineHeight = 0;
}

// Reads a font record of the container. The checks come first and the members are set only after
// the last one passes, so a refused record leaves the font cleared. Glyph records and the page
// entry are used where they lie, so the container must outlive the font.
bool CFontVT::LoadFromChunk(const uint8_t* record, const uint8_t* limit, ContainerAllowance* allowance)
{
    Clear();
    if (record == nullptr || limit < record || limit - record < kRecordHeader) return false;
    auto word = [&](int32_t at) { return Container_ReadU32(record + at); };
    const uint32_t displayName = word(4);
    const char* name = displayName != 0 ? Container_Text(displayName) : nullptr;
    if (displayName != 0 && name == nullptr) return false;
    if (name != nullptr && !allowance->Charge(std::strlen(name) + 1, "the font face names")) return false;
    const int32_t count = static_cast<int32_t>(word(40));
    // Computed in 64 bits so that a large count can't wrap. With 100 bytes left from the record's
    // start, 56 follow the header, so at most 14 offsets fit.
    if (count < 0 || uint64_t(count) * 4 > uint64_t(limit - record - kRecordHeader)) return false;
    if (!allowance->Charge(kRecordHeader + 4 * uint64_t(count), "the font records")) return false;
    TexturePageEntry* entry = nullptr;
    if (const uint32_t offset = word(28); offset != 0)
    {
        // Entries and glyphs are used in place as typed records: whole inside the container, on even bytes.
        uint8_t* at = Container_At(offset, sizeof(TexturePageEntry));
        if (at == nullptr || (reinterpret_cast<uintptr_t>(at) & 1) != 0) return false;
        entry = reinterpret_cast<TexturePageEntry*>(at);
    }
    auto** glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * size_t(count > 0 ? count : 1), __FILE__, __LINE__, true));
    int32_t tallest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* at = Container_At(word(kRecordHeader + 4 * i), sizeof(FontGlyph));
        if (at == nullptr || (reinterpret_cast<uintptr_t>(at) & 1) != 0)
        {
            // The table is not yet a member, so Clear would not find it.
            MemoryManager::Free(glyphs);
            return false;
        }
        glyphs[i] = reinterpret_cast<FontGlyph*>(at);
        tallest = std::max<int32_t>(tallest, glyphs[i]->height);
    }
    m_pName = CopyText(name);
    m_Size = static_cast<int32_t>(word(8));
    m_Bold = word(12) != 0;
    m_Italic = word(16) != 0;
    // Three values share this word. 0x03010020 gives first character 32, charset 1 and antialias 3
    // - 1 = 2. A zero charset or antialias byte leaves the member as it was.
    const uint32_t firstWord = word(20);
    m_First = static_cast<int32_t>(firstWord & 0xFFFF);
    if (((firstWord >> 16) & 0xFF) != 0) m_Charset = (firstWord >> 16) & 0xFF;
    if ((firstWord >> 24) != 0) m_AntiAlias = (firstWord >> 24) - 1;
    m_Last = static_cast<int32_t>(word(24));
    // Points into the container and is not owned; m_pOwnTPE stays null, which is how GetTexture
    // tells the two apart.
    m_pTPE = entry;
    if (entry != nullptr)
    {
        m_SheetWidth = entry->sourceW;
        m_SheetHeight = entry->sourceH;
    }
    m_ScaleX = Container_ReadF32(record + 32);
    m_ScaleY = Container_ReadF32(record + 36);
    m_ppGlyphs = glyphs;
    m_GlyphCount = count;
    ForgetGlyphIndex();
    m_LineHeight = tallest;
    return true;
}

// Reads the file named by m_pName and passes the bytes on. An unreadable file is reported and
// leaves the font without glyphs.
void CFontVT::LoadTrueType()
{
    int32_t size = 0;
    void* data = m_pName != nullptr ? LoadSave_ReadFile(m_pName, &size) : nullptr;
    if (data == nullptr)
    {
        RunnerConsole.Output("FreeType :: unable to find font file %s\n", m_pName != nullptr ? m_pName : "");
        return;
    }
    LoadTrueTypeBytes(static_cast<uint8_t*>(data), size);
}

// Takes ownership of the bytes, which Clear frees. It opens the face, sets the size, makes a
// sorted record for each character and creates the cache; images are drawn later, when FindGlyph
// first needs them. A failed step is logged and ends the loading, leaving what was made so far to
// Clear.
void CFontVT::LoadTrueTypeBytes(uint8_t* data, int32_t size)
{
    m_pFileData = data;
    m_FileSize = size;
    FT_Face face = nullptr;
    FT_Error error = Font_FreeTypeLibrary() != nullptr
                         ? FT_New_Memory_Face(Font_FreeTypeLibrary(), m_pFileData, m_FileSize, 0, &face)
                         : FT_Err_Invalid_Library_Handle;
    if (error != 0)
    {
        RunnerConsole.Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(error), error,
                             m_pName != nullptr ? m_pName : "");
        return;
    }
    // Stored before the next steps, so Clear closes the face even if one of them fails. The size
    // is then passed in 64ths of a point with zero resolution, which FreeType reads as 72 dots per
    // inch, so a size of 12 means 12 pixels.
    m_Cache.face = face;
    // Sizes beyond what a 16-bit glyph record can describe are refused as FreeType refuses its own.
    error = m_Size > 0 && m_Size <= 2048 ? FT_Set_Char_Size(face, 0, FT_F26Dot6(m_Size) * 64, 0, 0)
                                         : FT_Err_Invalid_Pixel_Size;
    if (error != 0)
    {
        RunnerConsole.Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(error), error);
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0)
    {
        RunnerConsole.Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                             unsigned(error), error);
        return;
    }
    // Characters are 16 bits wide here: codes beyond are left out rather than folded onto others.
    int32_t count = 0;
    FT_UInt index = 0;
    // The first pass only counts, so that the records can be allocated in one block. FreeType ends
    // the walk with index 0.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        if (code <= 0xFFFF) ++count;
    FontGlyph* records = AllocOwnGlyphs(1 + count);
    int32_t advance = 0;
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) advance = Ceil64(face->glyph->advance.x);
    // The space is made by hand. Its position 0, 0 differs from -1, -1, so it takes no cell. If
    // the face maps a space too, the stable sort keeps this record ahead and SearchGlyph finds
    // this one.
    records[0] = {' ', 0, 0, 0, 0, Clamp16(advance), 0, 0};
    int32_t n = 1;
    const FT_Pos ascender = face->size->metrics.ascender;
    // The bound on n keeps the second pass within the records counted by the first.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && n <= count;
         code = FT_Get_Next_Char(face, code, &index))
    {
        if (code > 0xFFFF) continue;
        FontGlyph& g = records[n++];
        g = {uint16_t(code), -1, -1, 0, 0, 0, 0, 0};
        // A glyph that doesn't load keeps its record with zero size and zero advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        g.width = Clamp16(Ceil64(m.width));
        // Counted from the ascender line, not from the glyph's top, to match how Insert places the
        // image: ascender 12, bearing 9 and height 9 pixels give 9 - 9 + 12 = 12.
        g.height = Clamp16(Ceil64(m.height - m.horiBearingY + ascender));
        g.advance = Clamp16(Ceil64(face->glyph->advance.x));
        g.offset = Clamp16(Ceil64(m.horiBearingX));
    }
    m_GlyphCount = n;
    std::stable_sort(m_ppGlyphs, m_ppGlyphs + m_GlyphCount, ByCharacter);
    ForgetGlyphIndex();
    m_LineHeight = Ceil64(face->size->metrics.height);

    // Line height times widest advance, each with a margin of 4 pixels, as a rough measure of one
    // cell.
    const int64_t area = int64_t(Ceil64(face->size->metrics.height) + 4) * (Ceil64(face->size->metrics.max_advance) + 4);
    // Twenty cells of the largest glyph a side; a font whose metrics claim more shares the 4096 side.
    const int32_t cap = std::min(DeviceTexture_GetMaxSize(), kGlyphCacheMaxSide);
    int32_t side = 512;
    // The comparison is of areas, so twenty cells are wanted in the whole texture. A height of 150
    // and an advance of 120 give 154 * 124 = 19096: 512 squared holds 13 and doubles, 1024 squared
    // holds 54 and stops.
    while (area > 0 && int64_t(side) * side / area < 20 && side * 2 <= cap)
        side *= 2;
    // Without a cache texture the records stay, so the text can still be measured.
    if (!m_Cache.Init(side, side, face)) return;
    // Runs parallel to m_ppGlyphs by index, so it is made after the sort; sorting again later
    // would pair glyphs with the wrong cells.
    m_ppCells = static_cast<GlyphCell**>(
        MemoryManager::Alloc(sizeof(GlyphCell*) * size_t(m_GlyphCount), __FILE__, __LINE__, true));
    m_OwnTexture = m_Cache.textureSlot;
    m_Pad = 0.0f;
}

int32_t CFontVT::SearchGlyph(uint16_t character) const
{
    // A character may have more than one record (a sprite font's map naming it twice, the byte-code table giving
    // many bytes one character): the first, which the sort keeps in map order, is the one found.
    int32_t low = 0, high = m_GlyphCount - 1, found = -1;
    while (low <= high)
    {
        const int32_t middle = low + (high - low) / 2;
        const FontGlyph* g = m_ppGlyphs[middle];
        if (character < g->character)
            high = middle - 1;
        else if (character > g->character)
            low = middle + 1;
        else
        {
            found = middle;
            // A match does not end the search: it goes on to the left for an earlier record. Among
            // 32, 65, 65, 65, 66 a search for 65 hits place 2 first, then place 1, and returns 1.
            high = middle - 1;
        }
    }
    return found;
}

// Returns the record for a character, the one for the missing glyph character, or null when the
// font has neither. In a TrueType font it also makes sure that the glyph has a cell, which may
// displace another glyph and flush the vertex batch.
FontGlyph* CFontVT::FindGlyph(uint16_t character)
{
    int32_t found;
    if (character < 256)
    {
        // Text is mostly the first 256 characters: their places are kept once searched.
        if (m_pIndexedGlyphs != m_ppGlyphs || m_IndexedCount != m_GlyphCount)
        {
            std::fill(std::begin(m_GlyphIndex), std::end(m_GlyphIndex), kGlyphUnknown);
            m_pIndexedGlyphs = m_ppGlyphs;
            m_IndexedCount = m_GlyphCount;
        }
        found = m_GlyphIndex[character];
        if (found == kGlyphUnknown) found = m_GlyphIndex[character] = SearchGlyph(character);
    }
    else
        found = SearchGlyph(character);
    if (found >= 0)
    {
        const int32_t middle = found;
        FontGlyph* g = m_ppGlyphs[middle];
        {
            // Only a TrueType font with a working cache has this table; other fonts have fixed
            // glyph positions.
            if (m_ppCells != nullptr)
            {
                const int32_t frame = Font_CurrentFrame();
                if (g->x == -1 && g->y == -1)
                {
                    m_ppCells[middle] = m_Cache.Insert(g, frame);
                    if (m_ppCells[middle] == nullptr && !s_NoCellLogged)
                    {
                        s_NoCellLogged = true;
                        RunnerConsole.Output("FreeType :: font %s is too large for its glyph cache\n",
                                             m_pName != nullptr ? m_pName : "");
                    }
                }
                // The entry may be null, as for the space made by hand, so it is checked before
                // the frame is stamped. The stamp tells Insert that vertices of this frame may use
                // the cell.
                if (m_ppCells[middle] != nullptr && m_ppCells[middle]->glyph == g)
                    m_ppCells[middle]->lastUsedFrame = frame;
            }
            return g;
        }
    }
    // The missing glyph character itself ends the search, so the call goes at most one level
    // deeper.
    return character == kMissingGlyph ? nullptr : FindGlyph(kMissingGlyph);
}

// Goes through FindGlyph, so measuring a TrueType text already draws its glyphs into the cache. A
// character without any glyph counts 0.
int32_t CFontVT::GlyphAdvance(uint16_t character)
{
    const FontGlyph* g = FindGlyph(character);
    return g != nullptr ? g->advance : 0;
}

// The sum of the advances before any scale; an empty line gives 0. It is added in 64 bits and
// limited at the end, so a long line can't overflow.
int32_t CFontVT::TextWidth(const uint16_t* text)
{
    ZV_ASSERT(text != nullptr, "a line to measure or draw is a buffer ending in 0, never null");
    int64_t width = 0;
    for (; *text != 0; ++text)
        width += GlyphAdvance(*text);
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// A page entry from the container answers with its page's handle; a font with its own entry or
// none answers with its own slot, -1 when there is no texture.
int64_t CFontVT::GetTexture() const
{
    if (m_pTPE != nullptr && m_pTPE != m_pOwnTPE) return TPage_GetHandle(m_pTPE);
    return m_OwnTexture;
}

// Makes the texture from the font's own sheet. Sprite fonts, unnamed fonts and fonts without a
// sheet end up with none, and an earlier texture is released in either case.
void CFontVT::InitTexture()
{
    FreeTexture();
    if (m_Sprite >= 0 || m_pName == nullptr || m_pName[0] == 0 || m_pOwnSheet == nullptr) return;
    m_OwnTexture = Texture_CreateForFont(m_SheetWidth, m_SheetHeight, m_pOwnSheet);
}

void CFontVT::FreeTexture()
{
    if (m_OwnTexture >= 0) Texture_Free(m_OwnTexture);
    // The cache must forget a slot it shares with the font. With its texture null, Insert refuses
    // instead of writing to freed pixels.
    if (m_Cache.textureSlot == m_OwnTexture)
    {
        m_Cache.textureSlot = -1;
        m_Cache.texture = nullptr;
    }
    // The entry names the freed slot, so it is taken out of use; its memory stays until Clear.
    if (m_pOwnTPE != nullptr && m_pTPE == m_pOwnTPE) m_pTPE = nullptr;
    m_OwnTexture = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

bool CFontVT::TextureFor(DeviceTexture** texture, float* texelWidth, float* texelHeight) const
{
    // A texture the device refused holds no glyph: drawn, each would be a white rectangle.
    const TextureSlot* slot = Texture_GetDrawableSlot(m_pTPE != nullptr ? TexturePage_Slot(m_pTPE) : m_OwnTexture);
    // The three outputs are left unset here, so a caller must stop on false.
    if (slot == nullptr) return false;
    *texture = slot->texture;
    *texelWidth = slot->texelWidth;
    *texelHeight = slot->texelHeight;
    return true;
}

// Draws each character as a sprite frame and moves the pen along the baseline. Angles are in
// degrees and y grows downwards, hence the minus on the sine terms: at 90 degrees an advance of 10
// moves the pen up by 10.
void CFontVT::DrawSpriteLine(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha)
{
    CSprite* sprite = Sprite_Data(m_Sprite);
    if (sprite == nullptr) return;
    const SkeletonDrawWithoutInstance notAnInstance;
    const float r = angle * 0.017453292f;
    // Very small angles use exactly 1 and 0, so upright text gathers no rounding error along the
    // line.
    const float c = std::fabs(angle) < 0.001f ? 1.0f : std::cos(r);
    const float s = std::fabs(angle) < 0.001f ? 0.0f : std::sin(r);
    for (; *text != 0; ++text)
    {
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr) continue;
        // A space only moves the pen, even if the map gave it a frame.
        if (*text != ' ')
            sprite->Draw(SpriteFrame(g), x + g->offset * xscale * c, y - g->offset * xscale * s, xscale, yscale, angle,
                         colour, alpha);
        x += g->advance * xscale * c;
        y -= g->advance * xscale * s;
    }
}

// Applies the font's own scale. DrawLineTransformed does not multiply it in, so a caller passing a
// scale there replaces it.
void CFontVT::DrawLine(float x, float y, const uint16_t* text, uint32_t colour, float alpha)
{
    DrawLineTransformed(x, y, text, m_ScaleX, m_ScaleY, 0.0f, colour, alpha);
}

// Queues one quad for each glyph in the vertex batch, or hands the line to DrawSpriteLine for a
// sprite font. A font without a drawable texture draws nothing.
void CFontVT::DrawLineTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                  uint32_t colour, float alpha)
{
    ZV_ASSERT(text != nullptr, "a line to measure or draw is a buffer ending in 0, never null");
    if (m_Sprite >= 0)
    {
        DrawSpriteLine(x, y, text, xscale, yscale, std::fabs(angle) < 0.001f ? 0.0f : angle, colour, alpha);
        return;
    }
    DeviceTexture* texture;
    float tw, th;
    if (!TextureFor(&texture, &tw, &th)) return;
    const uint32_t argb = Colour_MakeARGBAlpha(colour, alpha);
    const uint32_t colours[4] = {MarkCorner(argb, 0), MarkCorner(argb, 1), MarkCorner(argb, 2), MarkCorner(argb, 3)};
    const float z = Graphics_GetDepth();
    const float pad = m_Pad;
    const bool entry = m_pTPE != nullptr;
    // Glyph positions are relative to the page entry, so its place on the texture is added to
    // them.
    const float ex = entry ? m_pTPE->x : 0.0f, ey = entry ? m_pTPE->y : 0.0f;
    // Where an entry is used, the texture area grows by the same pad as the quad, so the texels
    // keep their size at scale 1. With entry x 256, glyph x 10, width 8 and pad 0.5, the columns
    // run from 265.5 to 274.5.
    const float uvPad = entry ? pad : 0.0f;
    const bool rotated = std::fabs(angle) >= 0.001f;
    const float r = angle * 0.017453292f;
    const float c = rotated ? std::cos(r) : 1.0f, s = rotated ? std::sin(r) : 0.0f;
    for (; *text != 0; ++text)
    {
        // Must come before the vertices are taken: finding the glyph can flush the batch and can
        // change its position in the texture.
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr) continue;
        // A TrueType glyph that found no cell has nothing to show.
        if (g->x >= 0 || m_ppCells == nullptr)
        {
            auto* v = static_cast<VertexPosColourUV*>(
                AllocBatchVertices(PRIM_TRIANGLELIST, texture, BATCH_FORMAT_POS_COLOUR_UV, 6));
            // No room in the batch ends the line; glyphs already queued stay.
            if (v == nullptr) return;
            const float gw = CellWidth(g), gh = CellHeight(g);
            const float u0 = (ex + g->x - uvPad) * tw, v0 = (ey + g->y - uvPad) * th;
            const float u1 = (ex + g->x + gw + uvPad) * tw, v1 = (ey + g->y + gh + uvPad) * th;
            float xs[4], ys[4];
            if (!rotated)
            {
                const float gx = x + g->offset * xscale;
                xs[0] = xs[3] = gx - pad;
                xs[1] = xs[2] = gx + gw * xscale + pad;
                ys[0] = ys[1] = y - pad;
                ys[2] = ys[3] = y + gh * yscale + pad;
            }
            else
            {
                const float ox = x + g->offset * xscale * c, oy = y - g->offset * xscale * s;
                // (wx, wy) runs along the glyph's top edge and (hx, hy) down its side. At 90
                // degrees they are (0, -width) and (height, 0) at scale 1: the text climbs and the
                // glyph's bottom faces right.
                const float wx = gw * xscale * c, wy = -gw * xscale * s;
                const float hx = gh * yscale * s, hy = gh * yscale * c;
                xs[0] = ox - pad;
                ys[0] = oy - pad;
                xs[1] = ox + wx - pad;
                ys[1] = oy + wy - pad;
                xs[2] = ox + wx + hx + pad;
                ys[2] = oy + wy + hy + pad;
                xs[3] = ox + hx + pad;
                ys[3] = oy + hy + pad;
            }
            PutQuad(v, xs, ys, z, colours, u0, v0, u1, v1);
        }
        // The pen moves on for a glyph without a cell too, so the rest of the line keeps its
        // place.
        x += g->advance * xscale * c;
        y -= g->advance * xscale * s;
    }
}

// The colours belong to the line's corners: c1 top-left, c2 top-right, c3 bottom-right and c4
// bottom-left.
void CFontVT::DrawLineColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha)
{
    DrawLineTransformedColour(x, y, text, m_ScaleX, m_ScaleY, 0.0f, c1, c2, c3, c4, alpha);
}

void CFontVT::DrawLineTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    ZV_ASSERT(text != nullptr, "a line to measure or draw is a buffer ending in 0, never null");
    CSprite* sprite = m_Sprite >= 0 ? Sprite_Data(m_Sprite) : nullptr;
    if (m_Sprite >= 0 && sprite == nullptr) return;
    // Measured without scale, like t below, so the weights don't depend on xscale. A character
    // without a glyph adds 0 here and is skipped in the loop, which keeps both sums equal.
    const float m = static_cast<float>(TextWidth(text));
    const bool rotated = std::fabs(angle) >= 0.001f;
    const float r = angle * 0.017453292f;
    const float c = rotated ? std::cos(r) : 1.0f, s = rotated ? std::sin(r) : 0.0f;
    // A colour merged with itself is that colour (without its top byte) at every weight a line spreads: an edge
    // of one colour needs no merging.
    const bool flatTop = c1 == c2, flatBottom = c4 == c3;
    float t = 0.0f;
    for (; *text != 0; ++text)
    {
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr) continue;
        // An empty line has no width to spread the colours over: it takes the left colours.
        const double from = m > 0.0f ? t / m : 0.0, to = m > 0.0f ? (t + g->advance) / m : 0.0;
        const uint32_t tl = flatTop ? c1 & 0xFFFFFFu : Colour_Merge(c1, c2, from);
        const uint32_t tr = flatTop ? c1 & 0xFFFFFFu : Colour_Merge(c1, c2, to);
        const uint32_t br = flatBottom ? c4 & 0xFFFFFFu : Colour_Merge(c4, c3, to);
        const uint32_t bl = flatBottom ? c4 & 0xFFFFFFu : Colour_Merge(c4, c3, from);
        const float gx = x + g->offset * xscale * c, gy = y - g->offset * xscale * s;
        // Sprites are given the angle in degrees, while the two texture calls take it in radians.
        if (sprite != nullptr)
        {
            if (*text != ' ')
                sprite->DrawGeneral(SpriteFrame(g), 0, 0, float(sprite->m_Width), float(sprite->m_Height), gx, gy, xscale,
                                    yscale, rotated ? angle : 0.0f, tl, tr, br, bl, alpha);
        }
        else if (m_pTPE != nullptr)
            TPage_DrawGeneral(m_pTPE, float(g->x + m_pTPE->offsetX), float(g->y + m_pTPE->offsetY), g->width,
                              g->height, gx, gy, xscale, yscale, rotated ? r : 0.0f, tl, tr, br, bl, alpha);
        else if (g->x >= 0 || m_ppCells == nullptr)
            Texture_DrawGeneral(m_OwnTexture, g->x, g->y, CellWidth(g), CellHeight(g), gx, gy, xscale, yscale,
                                rotated ? r : 0.0f, tl, tr, br, bl, alpha);
        // Advances the gradient unscaled; the pen below moves by the scaled and rotated advance.
        t += g->advance;
        x += g->advance * xscale * c;
        y -= g->advance * xscale * s;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Characters of drawn text

int32_t Font_DecodeChar(const uint8_t* p, const uint8_t* end, uint16_t* character)
{
    // Nothing left to read: 0 tells the caller to stop.
    if (p >= end) return 0;
    const uint8_t lead = p[0];
    if (lead < 0x80)
    {
        *character = lead;
        return 1;
    }
    // A lead byte promises 1 to 3 continuation bytes (10xxxxxx); any other byte starts no character.
    const int32_t extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // Keeps the lead byte's payload: 5 bits with one continuation byte, 4 with two, 3 with three.
    // E2 82 AC starts with 2, becomes 130 after the second byte and 8364 (0x20AC) after the third.
    uint32_t c = lead & (0x3Fu >> extra);
    int32_t taken = 0;
    // Stops at a byte that is no continuation and leaves it unread, so the next call can start a
    // character there.
    while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80)
    {
        c = c << 6 | (p[1 + taken] & 0x3Fu);
        ++taken;
    }
    // A character cut off by the end of the text yields nothing, not even a replacement character.
    if (taken < extra && p + 1 + taken == end) return 0;
    // Overlong forms (an overlong zero would end a line) and characters beyond 16 bits are no character here.
    constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it becomes 0xFFFD and uses
    // up both bytes. A stray continuation byte has no extra bytes and becomes 0xFFFD alone.
    const bool whole = extra > 0 && taken == extra && c >= kLeast[extra] && c <= 0xFFFF;
    *character = whole ? uint16_t(c) : uint16_t(0xFFFD);
    // At least 1, so a loop over damaged text still moves forward.
    return 1 + taken;
}

// ---------------------------------------------------------------------------------------------------------
// FreeType and the frame stamp

namespace
{
FT_Library s_FreeType = nullptr;
// Kept apart from the handle, so that a failed start is remembered as well.
bool s_FreeTypeTried = false;
} // namespace

// Null until Font_StartFreeType has succeeded; LoadTrueTypeBytes then reports an invalid library
// handle and makes no glyphs.
FT_LibraryRec_* Font_FreeTypeLibrary()
{
    return s_FreeType;
}

bool Font_StartFreeType()
{
    // Once per process: faces of fonts from an earlier run of the restart loop never outlive the library.
    if (s_FreeTypeTried) return s_FreeType != nullptr;
    // Set before the attempt: after a failure later calls return false without trying or logging
    // again.
    s_FreeTypeTried = true;
    const FT_Error error = FT_Init_FreeType(&s_FreeType);
    if (error != 0)
    {
        RunnerConsole.Output("Error while initialising FreeType %d\n", error);
        s_FreeType = nullptr;
    }
    return s_FreeType != nullptr;
}

// The stamp for glyph cells. Insert flushes the batch only when the cell it takes carries the
// current number, so the number must change from frame to frame.
int32_t Font_CurrentFrame()
{
    return DebugOverlay_GetFrameNumber();
}
