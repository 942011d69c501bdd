// Vector sprites: the vector data block (from a SPRT record or a ".zvs" file), read with every count,
// index, length and run checked against the block, and drawn as triangle lists with stencil clipping.
#include "Files/Sprite/Sprite_Vector.h"

#include "Files/Base/Container.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/Graphics/ImageLimits.h"
#include "Files/Graphics/JPEG_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runtime/CStream.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

// Turns a block of vector data into meshes, textures and frames, and draws a frame as batched
// triangles. CSprite::LoadVector reads the block front to back through one BlockReader, whose ok
// flag gathers the failures, and fills the resource list before the frames whose items index it.
// CSprite::DrawVector builds the placement matrix, walks a frame's items in order and keeps the
// clipping masks in the stencil; each item goes through DrawShape to DrawMeshPart. The two
// settings here are read at draw time, so a change shows without loading again.
bool g_VectorAntiAlias = false;
float g_VectorAntiAliasLevel = 1.0f;

void Vector_ResetSettings()
{
    g_VectorAntiAlias = false;
    g_VectorAntiAliasLevel = 1.0f;
}

namespace
{
// Positions in the block are twentieths of a pixel: a bound of 640 becomes 32. Mesh vertices stay
// in data units, and the drawing matrix scales them.
constexpr float kScale = 0.05f;
constexpr size_t kMaxMeshVertices = 65536;
// The shared JPEG tables go in front of every bitmap decoded with them: in all they are handed to the decoder at
// most this many bytes, so that long tables before many bitmaps are not copied and scanned without end.
constexpr uint64_t kMaxSharedTableBytes = uint64_t{64} << 20;

// Reads words from the block; any read past its end turns the reader bad and gives zeros.
struct BlockReader
{
    // Borrowed: Bytes hands out pointers into this memory, so it must outlive whatever still uses
    // them.
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    // pos does not pass size, so the subtraction cannot wrap; comparing with what is left also
    // avoids an overflowing pos + bytes. Once ok is false it stays false, so a caller may read
    // several fields and check once.
    bool Has(uint64_t bytes) const { return ok && bytes <= size - pos; }
    uint32_t U32()
    {
        if (!Has(4)) return ok = false, 0;
        uint32_t v;
        // Copied rather than read through a cast pointer, because the position need not be aligned
        // for a 32-bit word.
        std::memcpy(&v, data + pos, 4);
        pos += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        // Infinities and NaN become 0, so later arithmetic starts from finite numbers.
        return std::isfinite(f) ? f : 0.0f;
    }
    // A count of records of recordBytes each that must all fit in what is left.
    int32_t Count(uint32_t recordBytes)
    {
        const int32_t n = I32();
        // This bounds what callers allocate from a count. With 100 bytes left and records of 8, a
        // count of 12 passes (96 bytes) and 13 fails (104). For records of varying length, callers
        // pass the smallest size one can have.
        if (n < 0 || (recordBytes > 0 && !Has(uint64_t(n) * recordBytes))) return ok = false, 0;
        return n;
    }
    const uint8_t* Bytes(uint64_t n)
    {
        if (!Has(n)) return ok = false, nullptr;
        const uint8_t* p = data + pos;
        pos += size_t(n);
        return p;
    }
    void Pad4()
    {
        // Rounds up from the start of the block, not from the memory address: position 5 moves to
        // 8, and 8 stays. Padding that would run past the end is a failure too.
        const size_t next = (pos + 3) & ~size_t(3);
        if (next > size) ok = false;
        else pos = next;
    }
};

uint32_t ArgbFromRgbaWord(uint32_t word)
{
    // Red sits in the lowest byte of the block's word: 0x80030201 becomes 0x80010203.
    const uint32_t r = word & 0xFF, g = word >> 8 & 0xFF, b = word >> 16 & 0xFF, a = word >> 24;
    return a << 24 | r << 16 | g << 8 | b;
}

void ReadFloats(BlockReader& in, std::vector<float>& out, int32_t pairs)
{
    // pairs must already have passed Count, or a false count could ask for any amount of memory
    // here.
    out.resize(size_t(pairs) * 2);
    for (float& f : out)
        f = in.F32();
}

bool ReadIndices(BlockReader& in, std::vector<uint16_t>& out, int32_t records, int32_t perRecord, int32_t limit)
{
    out.resize(size_t(records) * perRecord);
    for (uint16_t& i : out)
    {
        const uint32_t word = in.U32();
        // Only the low 16 bits name a vertex and the upper half is ignored: with a limit of 3, the
        // word 0x00010002 is index 2 and passes. With a limit of 0 no index passes, so only an
        // empty list does.
        if ((word & 0xFFFF) >= uint32_t(limit)) return false;
        i = uint16_t(word);
    }
    // A reader that ran out gives zeros, which may pass the limit, so ok has the last word.
    return in.ok;
}

bool ReadStyle(BlockReader& in, std::vector<VectorStyle>& styles)
{
    // Reads one style whose length depends on its kind: 1 is a plain colour, 2 a gradient, 3 a
    // bitmap fill. The fields must be taken in exactly this order, since nothing in the block
    // marks where one ends.
    VectorStyle style;
    style.kind = in.I32();
    if (style.kind == 1)
        style.colour = ArgbFromRgbaWord(in.U32());
    else if (style.kind == 2)
    {
        style.gradientKind = in.I32();
        for (float& m : style.matrix)
            m = in.F32();
        in.Bytes(12);
        const int32_t stops = in.Count(8);
        for (int32_t k = 0; k < stops && in.ok; ++k)
        {
            // Read in a statement of its own: the arguments of one call are evaluated in no fixed
            // order, and the position must leave the block before the colour.
            const int32_t position = in.I32();
            style.stops.emplace_back(std::clamp(position, 0, 255), ArgbFromRgbaWord(in.U32()));
        }
    }
    else if (style.kind == 3)
    {
        style.fillKind = in.I32();
        style.bitmapResource = in.I32(); // the id until resolved
        for (float& m : style.matrix)
            m = in.F32();
        in.Bytes(12);
    }
    else
        style.kind = 0;
    // An unknown kind is kept as 0 rather than dropped, because meshes name styles by their place
    // in this list.
    styles.push_back(std::move(style));
    return in.ok;
}

bool ReadMesh(BlockReader& in, int32_t version, VectorMesh& mesh)
{
    // The header gives every count before any array, and the arrays follow in a fixed order. Each
    // count is checked alone against the bytes left, not their sum; reads that run out together
    // are caught by ok.
    in.U32();
    mesh.fillStyle = in.I32();
    mesh.lineStyle = in.I32();
    const int32_t fillVertices = in.Count(8), edges = in.Count(8), fillTriangles = in.Count(12);
    const int32_t lineVertices = in.Count(8), lineTriangles = in.Count(12);
    int32_t fillFringeEdges = 0, fillFringeOffsets = 0, lineFringeEdges = 0, lineFringeOffsets = 0;
    // Fill fringes exist from version 5 and line fringes from version 6. For older blocks the
    // counts stay 0, so the reads below take nothing.
    if (version >= 5)
    {
        fillFringeEdges = in.Count(8);
        fillFringeOffsets = in.Count(8);
    }
    if (version >= 6)
    {
        lineFringeEdges = in.Count(8);
        lineFringeOffsets = in.Count(8);
    }
    // Indices are 16 bits: vertices past the first 65,536 are read and never named, and drawing transforms only those.
    if (!in.ok) return false;
    ReadFloats(in, mesh.fillVertices, fillVertices);
    // These edges are checked and dropped, but they must be read to bring the position to the
    // triangles.
    std::vector<uint16_t> unusedEdges;
    if (!ReadIndices(in, unusedEdges, edges, 2, fillVertices)) return false;
    if (!ReadIndices(in, mesh.fillTriangles, fillTriangles, 3, fillVertices)) return false;
    ReadFloats(in, mesh.lineVertices, lineVertices);
    if (!ReadIndices(in, mesh.lineTriangles, lineTriangles, 3, lineVertices)) return false;
    // Fringe offsets are one per vertex: edges index both the vertices and their offsets.
    if (!ReadIndices(in, mesh.fillFringeEdges, fillFringeEdges, 2, std::min(fillVertices, fillFringeOffsets)))
        return false;
    ReadFloats(in, mesh.fillFringeOffsets, fillFringeOffsets);
    if (!ReadIndices(in, mesh.lineFringeEdges, lineFringeEdges, 2, std::min(lineVertices, lineFringeOffsets)))
        return false;
    ReadFloats(in, mesh.lineFringeOffsets, lineFringeOffsets);
    return in.ok;
}

bool ReadShape(BlockReader& in, int32_t version, VectorResource& resource)
{
    for (int i = 0; i < 4; ++i)
        in.U32();
    // The sizes are the least each record can take: a sub-shape has three count words, a style or
    // line one word, and a mesh eight header words, which is 32 bytes.
    const int32_t subShapes = in.Count(12);
    for (int32_t s = 0; s < subShapes && in.ok; ++s)
    {
        VectorSubShape sub;
        const int32_t styles = in.Count(4), lines = in.Count(4), meshes = in.Count(32);
        for (int32_t f = 0; f < styles && in.ok; ++f)
            if (!ReadStyle(in, sub.styles)) return false;
        for (int32_t n = 0; n < lines && in.ok; ++n)
            sub.lineColours.push_back(ArgbFromRgbaWord(in.U32()));
        // A count that failed is 0, so this resize cannot grow from an unchecked number.
        sub.meshes.resize(size_t(meshes));
        for (VectorMesh& mesh : sub.meshes)
            if (!ReadMesh(in, version, mesh)) return false;
        resource.subShapes.push_back(std::move(sub));
    }
    return in.ok;
}

// The zlib alpha run of a type-2 bitmap, one byte a pixel, inflated through a view over the block as far as
// the pixels need: whatever the run holds past them is neither inflated nor looked at. A run that is damaged
// or too short before every pixel has its byte leaves the image opaque.
void ApplyInflatedAlpha(const uint8_t* alpha, uint32_t alphaLength, std::vector<uint32_t>& pixels)
{
    CStream view;
    view.m_NotOwned = 1;
    view.m_pData = const_cast<uint8_t*>(alpha);
    view.m_Size = alphaLength;
    CStream inflated;
    const int32_t result = Stream_Inflate(&view, &inflated, int64_t(pixels.size()));
    // Stopping at the limit counts as success, since the run may hold more than the pixels need.
    // The position check still turns away a run that ended early: a 4 × 4 image needs 16 bytes.
    const bool ok =
        (result == 0 || result == STREAM_INFLATE_PAST_LIMIT) && uint64_t(inflated.GetPosition()) >= pixels.size();
    if (!ok) return;
    const uint8_t* a = inflated.GetMemory();
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (pixels[i] & 0xFFFFFF) | uint32_t(a[i]) << 24;
}

// One bitmap resource into ARGB pixels, or an empty vector when it does not decode.
std::vector<uint32_t> DecodeBitmap(int32_t type, int32_t width, int32_t height, const uint8_t* data, uint32_t length,
                                   const uint8_t* alpha, uint32_t alphaLength, const uint8_t* table,
                                   uint32_t tableLength, const uint8_t* jpegTables, uint32_t jpegTablesLength,
                                   int32_t* outW, int32_t* outH)
{
    std::vector<uint32_t> out;
    *outW = width;
    *outH = height;
    // Copies the decoder's pixels and releases them at once. A PNG's pixels go back through
    // PNG_Release, the others through the memory manager, so the flag must match the decoder used.
    auto takeDecoded = [&](uint32_t* pixels, int32_t w, int32_t h, bool png)
    {
        if (pixels != nullptr) out.assign(pixels, pixels + int64_t(w) * h);
        *outW = w;
        *outH = h;
        if (png) PNG_Release();
        else MemoryManager::Free(pixels);
    };
    int32_t w = 0, h = 0;
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    {
        std::vector<uint8_t> joined;
        // Only type 0 depends on the shared tables; they go in front of its own data to make one
        // stream. Types 1 and 2 are decoded as they stand.
        if (type == 0 && jpegTablesLength > 0) joined.assign(jpegTables, jpegTables + jpegTablesLength);
        joined.insert(joined.end(), data, data + length);
        uint32_t* pixels = JPEG_Decode(joined.data(), int32_t(joined.size()), &w, &h);
        if (pixels == nullptr) return out;
        takeDecoded(pixels, w, h, false);
        if (type == 2 && alphaLength > 0) ApplyInflatedAlpha(alpha, alphaLength, out);
        return out;
    }
    case 3: takeDecoded(PNG_Decode(data, int32_t(length), &w, &h, false), w, h, true); return out;
    case 4: takeDecoded(GIF_Decode(data, int32_t(length), &w, &h), w, h, false); return out;
    case 5:
    case 8:
    {
        if (!Image_SizeAcceptable(width, height)) return out;
        // Rows of indexed pixels are padded to 4 bytes: a width of 5 takes 8, so a 5 × 3 image
        // needs 24 bytes, not 15. The size is checked first, which also rules out unusable
        // dimensions before the multiplication.
        const uint64_t stride = (uint64_t(width) + 3) & ~uint64_t(3);
        if (stride * height > length) return out;
        out.resize(size_t(width) * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t index = data[stride * y + x];
                uint32_t word = 0;
                // An index past the colour table gives 0, transparent black, instead of a read
                // outside it. A table of 12 bytes holds entries 0 to 2, and index 3 would need 16.
                if (uint64_t(index) * 4 + 4 <= tableLength) std::memcpy(&word, table + index * 4, 4);
                out[size_t(y) * width + x] = ArgbFromRgbaWord(word);
            }
        return out;
    }
    case 6:
    case 7:
    case 9:
    {
        // Four bytes a pixel and no row padding. The product is taken in 64 bits and checked
        // before anything is allocated.
        if (!Image_SizeAcceptable(width, height) || uint64_t(width) * height * 4 > length) return out;
        out.resize(size_t(width) * height);
        for (size_t i = 0; i < out.size(); ++i)
        {
            uint32_t word;
            std::memcpy(&word, data + i * 4, 4);
            out[i] = ArgbFromRgbaWord(word);
        }
        return out;
    }
    default: return out;
    }
}

D3DMATRIX ItemMatrix(const VectorItem& item)
{
    // The item stores two rows of three, x' = m0·x + m1·y + m2 and y' = m3·x + m4·y + m5.
    // D3DMATRIX multiplies row vectors, so the coefficients are transposed and the shifts go to
    // _41 and _42.
    D3DMATRIX m;
    Matrix_Identity(&m);
    m._11 = item.matrix[0];
    m._12 = item.matrix[3];
    m._21 = item.matrix[1];
    m._22 = item.matrix[4];
    m._41 = item.matrix[2];
    m._42 = item.matrix[5];
    return m;
}

uint32_t ItemColour(uint32_t style, const int32_t blend[4], const VectorItem& item, const int32_t offset[4])
{
    // Channels in the order blue, green, red, alpha of the device word.
    const int32_t styleChannel[4] = {int32_t(style & 0xFF), int32_t(style >> 8 & 0xFF), int32_t(style >> 16 & 0xFF),
                                     int32_t(style >> 24)};
    // The item keeps red, green, blue, alpha; red and blue trade places to match the device word.
    // blend and offset must arrive already in that order.
    const int32_t multiply[4] = {item.multiply[2], item.multiply[1], item.multiply[0], item.multiply[3]};
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
    {
        // 256 is the neutral multiplier. A channel of 200 with blend 128, multiplier 256 and
        // offset 10 gives 100, then 100, then 110. Multipliers and offsets are unchecked 32-bit
        // numbers from the block, so the sum is made in 64 bits and clamped only at the end.
        const int64_t v = (int64_t(styleChannel[c]) * blend[c] / 256 * multiply[c]) / 256 + offset[c];
        out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * c);
    }
    return out;
}

// What one draw hands down to its meshes. DrawVector fills the sprite's part; DrawShape copies it
// for each item and puts the item's matrix in front. Both blends are in blue, green, red, alpha
// order, and fringeWidth is in data units and has a meaning only when antiAlias is set.
struct ShapeDraw
{
    const CSprite* sprite;
    D3DMATRIX matrix;
    int32_t blend[4];
    int32_t fringeBlend[4];
    bool antiAlias;
    float fringeWidth;
};

void Transform(const D3DMATRIX& m, float x, float y, float* ox, float* oy)
{
    *ox = x * m._11 + y * m._21 + m._41;
    *oy = x * m._12 + y * m._22 + m._42;
}

void DrawMeshPart(const ShapeDraw& d, const VectorItem& item, const VectorStyle* style, uint32_t solidColour,
                  const std::vector<float>& vertices, const std::vector<uint16_t>& triangles,
                  const std::vector<uint16_t>& fringeEdges, const std::vector<float>& fringeOffsets,
                  const std::vector<VectorResource>& resources)
{
    // Draws one mesh's fill or its lines. A null style means solidColour; otherwise the style's
    // texture gives the colour. Without triangles the fringe is left out too.
    if (triangles.empty()) return;
    const float z = Graphics_GetDepth();
    const int32_t itemOffset[4] = {item.offset[2], item.offset[1], item.offset[0], item.offset[3]};
    const int32_t fringeOffset[4] = {0, item.offset[1], item.offset[0], item.offset[3]};
    int32_t texture = -1;
    bool clamp = true;
    uint32_t baseColour = solidColour;
    // A textured fill starts from white, so the texture's own colours show, altered only by the
    // blend and the item's colour change.
    if (style != nullptr && style->kind == 2) texture = style->texture, baseColour = 0xFFFFFFFFu;
    if (style != nullptr && style->kind == 3)
    {
        // An index of -1 marks a bitmap id that was not found while loading; such a fill draws
        // nothing.
        if (style->bitmapResource < 0 || size_t(style->bitmapResource) >= resources.size()) return;
        texture = resources[size_t(style->bitmapResource)].texture;
        if (texture < 0) return;
        clamp = style->fillKind == 1 || style->fillKind == 3;
        baseColour = 0xFFFFFFFFu;
    }
    // A fill whose texture holds no picture (the device refused it) would be a white shape: it draws nothing.
    const TextureSlot* slot = texture >= 0 ? Texture_GetDrawableSlot(texture) : nullptr;
    // slot is used without a check by uv and the textured path below, so a gradient or bitmap fill
    // must not get past here without one.
    if (style != nullptr && style->kind >= 2 && slot == nullptr) return;
    const uint32_t colour = ItemColour(baseColour, d.blend, item, itemOffset);
    const uint32_t fringe = ItemColour(baseColour, d.fringeBlend, item, fringeOffset);
    // Texture coordinates follow the data-space point, so a fringe continues the fill's texture outwards.
    auto uv = [&](float x, float y, float* u, float* v)
    {
        const float* m = style->matrix;
        const float gx = x * m[0] + y * m[1] + m[2], gy = x * m[3] + y * m[4] + m[5];
        if (style->kind == 2)
        {
            *u = gx / 32768.0f + 0.5f;
            *v = gy / 32768.0f + 0.5f;
        }
        else
        {
            *u = gx * slot->texelWidth;
            *v = gy * slot->texelHeight;
        }
    };
    // A 16-bit index reaches at most vertex 65,535, so transforming more would be wasted work.
    // Each vertex is transformed once here, however many triangles share it.
    const size_t count = std::min(vertices.size() / 2, kMaxMeshVertices);
    std::vector<float> px(count), py(count);
    for (size_t i = 0; i < count; ++i)
        Transform(d.matrix, vertices[2 * i], vertices[2 * i + 1], &px[i], &py[i]);

    // Each fringe edge is a quad from the edge at full colour out to its pushed-out copy at the fringe
    // colour, drawn before the fill so the fill covers the inner seam.
    const bool fringeUsable = d.antiAlias && !fringeEdges.empty() && fringeOffsets.size() / 2 >= count;
    struct Corner
    {
        uint16_t vertex;
        bool outer;
    };
    // Two triangles for an edge a-b with pushed-out copies a' and b': a, b, b' and a, b', a'.
    static constexpr Corner kQuad[6] = {{0, false}, {1, false}, {1, true}, {0, false}, {1, true}, {0, true}};
    auto corner = [&](const uint16_t edge[2], const Corner& c, float* x, float* y, float* dx, float* dy)
    {
        const uint16_t i = edge[c.vertex];
        *dx = vertices[2 * i];
        *dy = vertices[2 * i + 1];
        // The push happens in data space before the transform, so the fringe turns and scales with
        // the shape. dx and dy go back to the caller because texture coordinates are worked out
        // from the untransformed point.
        if (c.outer)
        {
            *dx += fringeOffsets[2 * i] * d.fringeWidth;
            *dy += fringeOffsets[2 * i + 1] * d.fringeWidth;
            Transform(d.matrix, *dx, *dy, x, y);
        }
        else
            *x = px[i], *y = py[i];
    };
    // A list longer than one batch holds is reserved in pieces of whole triangles and whole fringe quads.
    auto inPieces = [](size_t items, size_t vertices, auto write)
    {
        // Rounded down to whole items: if a batch held 1000 vertices, a piece would be 166 quads,
        // 996 vertices.
        const size_t most = size_t(Batch_GetMaxVertices()) / vertices;
        for (size_t first = 0; first < items;)
        {
            const size_t n = std::min(most, items - first);
            // When a piece gets no room in the batch, the rest of the list is given up.
            if (!write(first, n, int32_t(n * vertices))) return;
            first += n;
        }
    };
    const size_t fringeQuads = fringeUsable ? fringeEdges.size() / 2 : 0;
    const size_t triangleCount = triangles.size() / 3;
    if (slot == nullptr)
    {
        inPieces(fringeQuads, 6, [&](size_t first, size_t n, int32_t count)
        {
            auto* v = static_cast<VertexPosColour*>(
                AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, BATCH_FORMAT_POS_COLOUR, count));
            // fringeEdges holds two indices an edge, so quad number first begins at entry 2 ·
            // first. The null check skips the writing when no vertices were handed out.
            for (size_t e = 2 * first; v != nullptr && e < 2 * (first + n); e += 2)
                for (const Corner& c : kQuad)
                {
                    float x, y, dx, dy;
                    corner(&fringeEdges[e], c, &x, &y, &dx, &dy);
                    *v++ = {x, y, z, c.outer ? fringe : colour};
                }
            return v != nullptr;
        });
        inPieces(triangleCount, 3, [&](size_t first, size_t n, int32_t count)
        {
            auto* v = static_cast<VertexPosColour*>(
                AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, BATCH_FORMAT_POS_COLOUR, count));
            for (size_t t = 3 * first; v != nullptr && t < 3 * (first + n); ++t)
                *v++ = {px[triangles[t]], py[triangles[t]], z, colour};
            return v != nullptr;
        });
        return;
    }
    // Set for the fringe and the fill alike, and left that way: DrawVector puts the caller's
    // values back after the last item.
    RenderStateCache::SetSamplerState(0, GSS_ADDRESSU, clamp ? 1 : 0);
    RenderStateCache::SetSamplerState(0, GSS_ADDRESSV, clamp ? 1 : 0);
    inPieces(fringeQuads, 6, [&](size_t first, size_t n, int32_t count)
    {
        auto* v = static_cast<VertexPosColourUV*>(
            AllocBatchVertices(PRIM_TRIANGLELIST, slot->texture, BATCH_FORMAT_POS_COLOUR_UV, count));
        for (size_t e = 2 * first; v != nullptr && e < 2 * (first + n); e += 2)
            for (const Corner& c : kQuad)
            {
                float x, y, dx, dy, u, tv;
                corner(&fringeEdges[e], c, &x, &y, &dx, &dy);
                uv(dx, dy, &u, &tv);
                *v++ = {x, y, z, c.outer ? fringe : colour, u, tv};
            }
        return v != nullptr;
    });
    inPieces(triangleCount, 3, [&](size_t first, size_t n, int32_t count)
    {
        auto* v = static_cast<VertexPosColourUV*>(
            AllocBatchVertices(PRIM_TRIANGLELIST, slot->texture, BATCH_FORMAT_POS_COLOUR_UV, count));
        for (size_t t = 3 * first; v != nullptr && t < 3 * (first + n); ++t)
        {
            const uint16_t i = triangles[t];
            float u, tv;
            uv(vertices[2 * i], vertices[2 * i + 1], &u, &tv);
            *v++ = {px[i], py[i], z, colour, u, tv};
        }
        return v != nullptr;
    });
}

// The fringe's width in data units: the anti-aliasing level over half the longer of the item's unit x and
// y vectors as the view, projection and viewport show them, so the fringe keeps its width on screen
// whatever the sprite's, the item's or the view's scale.
float FringeWidth(const D3DMATRIX& world)
{
    D3DMATRIX view, projection, viewProjection, full;
    GetTransformMatrix(MATRIX_VIEW, &view);
    GetTransformMatrix(MATRIX_PROJECTION, &projection);
    Matrix_Multiply(&viewProjection, &view, &projection);
    // World first, then view and projection: the result takes one data unit to clip space, and
    // half the viewport turns that into screen pixels.
    Matrix_Multiply(&full, &world, &viewProjection);
    const float halfWidth = float(std::max(g_ViewportWidth, 0)) * 0.5f;
    const float halfHeight = float(std::max(g_ViewportHeight, 0)) * 0.5f;
    const float lx = std::hypot(full._11 * halfWidth, full._12 * halfHeight);
    const float ly = std::hypot(full._21 * halfWidth, full._22 * halfHeight);
    const float longest = std::max(lx, ly);
    // With a sprite shown at its natural size a data unit is 0.05 pixels, so level 1 gives 1 /
    // 0.025 = 40 units, or 2 pixels. A matrix that flattens everything, or one that is not finite,
    // falls back to 1 instead of dividing by zero.
    return longest > 0 && std::isfinite(longest) ? g_VectorAntiAliasLevel / (longest / 2) : 1.0f;
}

void DrawShape(const CSprite* sprite, const ShapeDraw& base, const VectorItem& item)
{
    ZV_ASSERT(sprite->m_pVectorResources != nullptr, "a vector sprite is drawn only with its resources");
    const std::vector<VectorResource>* resources = &sprite->m_pVectorResources->list;
    // Item fields are not checked while loading, so a resource outside the list is passed over
    // here. Only shapes are drawn directly; bitmaps appear through the fills that name them.
    if (item.flag == 0 || item.resource < 0 || size_t(item.resource) >= resources->size()) return;
    const VectorResource& resource = (*resources)[size_t(item.resource)];
    if (resource.type != 1) return;
    ShapeDraw d = base;
    const D3DMATRIX itemMatrix = ItemMatrix(item);
    // The item's own matrix applies before the sprite's placement. The fringe width must follow
    // this step, since it is measured from the combined matrix.
    Matrix_Multiply(&d.matrix, &itemMatrix, &base.matrix);
    if (d.antiAlias) d.fringeWidth = FringeWidth(d.matrix);
    for (const VectorSubShape& sub : resource.subShapes)
    {
        for (const VectorMesh& mesh : sub.meshes)
        {
            // Style numbers come unchecked from the block; one outside the list means this mesh
            // has no fill to draw.
            if (mesh.fillStyle < 0 || size_t(mesh.fillStyle) >= sub.styles.size()) continue;
            const VectorStyle& style = sub.styles[size_t(mesh.fillStyle)];
            if (style.kind == 0) continue;
            DrawMeshPart(d, item, style.kind == 1 ? nullptr : &style, style.colour, mesh.fillVertices,
                         mesh.fillTriangles, mesh.fillFringeEdges, mesh.fillFringeOffsets, *resources);
        }
        // A second pass, so that the lines of a sub-shape lie over all of its fills and not only
        // those of earlier meshes.
        for (const VectorMesh& mesh : sub.meshes)
        {
            if (mesh.lineStyle < 0 || size_t(mesh.lineStyle) >= sub.lineColours.size()) continue;
            DrawMeshPart(d, item, nullptr, sub.lineColours[size_t(mesh.lineStyle)], mesh.lineVertices,
                         mesh.lineTriangles, mesh.lineFringeEdges, mesh.lineFringeOffsets, *resources);
        }
    }
}
} // namespace

namespace
{
// The colour between stop i - 1 and stop i at a position.
uint32_t GradientBlend(const VectorStyle* style, size_t i, int32_t position)
{
    // i must be at least 1. Both callers pass a position from p0 to p1, so t runs from 0 to 256
    // and reaches the later colour exactly at p1.
    const auto [p1, c1] = style->stops[i];
    const auto [p0, c0] = style->stops[i - 1];
    // Two stops at one position would divide by zero; t is 0 then, which takes the earlier colour.
    // For stops at 0 and 255, position 128 gives t 128, and a channel going from 0 to 255 comes
    // out as 127.
    const int32_t t = p1 == p0 ? 0 : (position - p0) * 256 / (p1 - p0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t a = int32_t(c0 >> shift & 0xFF), b = int32_t(c1 >> shift & 0xFF);
        out |= uint32_t(std::clamp((a * (256 - t)) / 256 + (b * t) / 256, 0, 255)) << shift;
    }
    return out;
}

// The colour at every position 0..255 in one walk of the stops: each position takes the first stop from 1 on
// that reaches it, as VectorGradient_ColourAt finds it.
void GradientColours(const VectorStyle* style, uint32_t out[256])
{
    // No stops give transparent black at all positions, the same answer VectorGradient_ColourAt
    // gives.
    if (style->stops.empty())
    {
        std::fill(out, out + 256, 0u);
        return;
    }
    int32_t next = 0;
    for (; next < 256 && next < style->stops[0].first; ++next)
        out[next] = style->stops[0].second;
    // next only moves forward, so a stop lying below the one before it adds nothing. With stops at
    // 64 and 192, positions 0 to 63 take the first colour, 64 to 192 are blended and 193 to 255
    // take the last.
    for (size_t i = 1; i < style->stops.size() && next < 256; ++i)
        for (; next < 256 && next <= style->stops[i].first; ++next)
            out[next] = GradientBlend(style, i, next);
    for (; next < 256; ++next)
        out[next] = style->stops.back().second;
}
} // namespace

uint32_t VectorGradient_ColourAt(const VectorStyle* style, int32_t position)
{
    ZV_ASSERT(style != nullptr, "a gradient colour is read from a style");
    if (style->stops.empty()) return 0;
    // Answers for one position with the rule GradientColours uses for all 256; a change to either
    // must be made in both, or single colours and textures drift apart.
    position = std::clamp(position, 0, 255);
    if (position < style->stops[0].first) return style->stops[0].second;
    for (size_t i = 1; i < style->stops.size(); ++i)
        if (style->stops[i].first >= position) return GradientBlend(style, i, position);
    return style->stops.back().second;
}

void VectorGradient_CreateTexture(VectorStyle* style)
{
    uint32_t colours[256];
    GradientColours(style, colours);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // Kind 0 becomes a strip of 256 × 1 and kind 1 a 64 × 64 disc; other kinds get no texture.
    // LoadVector counts 256 and 4096 pixels for these sizes, so the two places must agree.
    if (style->gradientKind == 0)
    {
        w = 256, h = 1;
        pixels.assign(colours, colours + 256);
    }
    else if (style->gradientKind == 1)
    {
        w = h = 64;
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j)
            {
                // Distance from the centre at (31, 31), where 31 texels reach the last colour.
                // Fifteen texels out gives position 123; the corner (0, 0) is about 43.8 away,
                // works out past 255 and is clamped.
                const float d = std::sqrt(float((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                pixels.push_back(colours[std::clamp(int32_t(std::floor(d / 31.0f * 255.0f)), 0, 255)]);
            }
    }
    else
        return;
    style->texture = Texture_CreateFromPixels(w, h, pixels.data(), w * h * 4);
}

// Bounds come from the container as any finite float: far outside every room they still convert to a
// defined whole number.
static int32_t BoundToInt(float v)
{
    // 2 to the power 30, which both float and int32_t hold exactly. Values between the limits are
    // truncated towards zero, and the negated comparison sends a NaN to the lower limit.
    constexpr float kLimit = 1073741824.0f;
    if (!(v > -kLimit)) return -int32_t(kLimit);
    if (!(v < kLimit)) return int32_t(kLimit);
    return int32_t(v);
}

void Vector_OverallBounds(const VectorFrames* frames, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom)
{
    ZV_ASSERT(frames != nullptr, "a vector sprite's bounds are read only once it has frames");
    *left = BoundToInt(frames->left);
    *right = BoundToInt(frames->right);
    *top = BoundToInt(frames->top);
    *bottom = BoundToInt(frames->bottom);
}

void Vector_FrameBounds(const VectorFrames* frames, int32_t frame, BitmapRect* out)
{
    ZV_ASSERT(frames != nullptr, "a vector sprite keeps its frames while its kind says vector");
    // The frame is not wrapped as it is in DrawVector: one out of range leaves the caller's
    // rectangle as it was.
    if (frame < 0 || size_t(frame) >= frames->frames.size()) return;
    const VectorFrame& f = frames->frames[size_t(frame)];
    *out = {BoundToInt(f.left), BoundToInt(f.top), BoundToInt(f.right), BoundToInt(f.bottom)};
}

// The distance from the origin to the farthest corner, so a circle of this radius covers the box
// at any rotation. Bounds 0 to 30 and 0 to 40 give 50 with the origin at a corner and 25 with it
// at the middle.
int32_t Vector_CullRadius(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t xOrigin, int32_t yOrigin)
{
    int32_t radius = 0;
    for (int32_t cx : {left, right})
        for (int32_t cy : {top, bottom})
        {
            // Bounds and origins come from the block: squared in double precision, rooted in single precision,
            // truncated and held to a whole number.
            const double dx = double(int64_t(cx) - xOrigin), dy = double(int64_t(cy) - yOrigin);
            const float r = std::sqrt(float(dx * dx + dy * dy));
            radius = std::max(radius, r < 2147483520.0f ? int32_t(r) : INT32_MAX);
        }
    return radius;
}

void CSprite::FreeVectorData()
{
    // The resources hold textures by number, so these are given back while the list still names
    // them. Masks are left alone. LoadVector calls this before a new block and again when one
    // fails, so a failed load keeps none of the textures it made.
    if (m_pVectorResources != nullptr)
        for (VectorResource& r : m_pVectorResources->list)
        {
            if (r.texture >= 0) Texture_Free(r.texture);
            for (VectorSubShape& sub : r.subShapes)
                for (VectorStyle& style : sub.styles)
                    if (style.texture >= 0) Texture_Free(style.texture);
        }
    m_pVectorResources.reset();
    m_VectorResourceCount = 0;
    m_pVectorFrames.reset();
}

void CSprite::SetVectorMasks(const uint8_t* const* blocks, const int32_t* lengths, int32_t count)
{
    ZV_ASSERT(blocks != nullptr && lengths != nullptr, "the vector reader passes the mask runs it has read");
    // The old masks go even when no new ones follow. m_Width, m_Height and m_Precise must already
    // hold their new values, as they decide whether masks are made and how large.
    FreeMasks();
    if (!m_Precise || count <= 0 || !Image_SizeAcceptable(m_Width, m_Height)) return;
    const int32_t size = m_Width * m_Height;
    m_pMasks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask) * size_t(count), __FILE__, __LINE__, true));
    m_MaskCount = count;
    for (int32_t m = 0; m < count; ++m)
    {
        m_pMasks[m].size = size;
        m_pMasks[m].bytes = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
        int64_t at = 0;
        // Each byte is one run: the top bit is the value, the low seven bits the length less one.
        // 0x83 writes four solid pixels and 0x03 four empty ones.
        for (int32_t i = 0; i < lengths[m] && at < size; ++i)
        {
            const uint8_t byte = blocks[m][i];
            // A run never writes past the mask.
            const int64_t run = std::min<int64_t>((byte & 127) + 1, size - at);
            std::memset(m_pMasks[m].bytes + at, byte >> 7, size_t(run));
            at += run;
        }
    }
    m_MasksPresent = 1;
}

bool CSprite::LoadVector(const uint8_t* data, uint32_t size, int32_t xOrigin, int32_t yOrigin,
                         ContainerAllowance* allowance)
{
    if (data == nullptr) return false;
    // Reads resources, then frames, then masks, and changes the sprite's size, box and origin only
    // after the whole block has passed. The old vector data goes first, so a failed load leaves
    // none, neither old nor new. m_FromContainer and m_Precise must be set before the call.
    FreeVectorData();
    BlockReader in{data, size};
    uint32_t word0 = in.U32();
    int32_t version = 4;
    // The top bit of the first word says that a version follows; without it the block is version
    // 4. The other bits are the length of the shared JPEG tables, so 0x80000010 means a version
    // word and then 16 bytes of tables.
    if (word0 & 0x80000000u)
    {
        word0 &= 0x7FFFFFFFu;
        version = in.I32();
    }
    const uint8_t* jpegTables = in.Bytes(word0);
    in.Pad4();
    m_pVectorResources = std::make_unique<VectorResources>();
    std::vector<VectorResource>* resources = &m_pVectorResources->list;
    const int32_t resourceCount = in.Count(8);
    // The index of the latest resource of each id read so far, which a bitmap fill names: a walk of the resources
    // for each fill would cost a large block minutes.
    std::unordered_map<int32_t, int32_t> latestById;
    // The textures of the gradients and bitmaps are held, all together, to the pixels of one largest image: a
    // gradient of 48 bytes stands for a 64 × 64 texture, and a small compressed bitmap for a large one.
    int64_t texturePixels = 0;
    uint64_t sharedTableBytes = 0;
    auto takePixels = [&](int64_t pixels)
    {
        // Keeps a running total over every texture of the block and fails the load through ok once
        // it is exceeded.
        texturePixels += pixels;
        if (texturePixels > kImageMaxPixels) in.ok = false;
        return in.ok;
    };
    for (int32_t r = 0; r < resourceCount && in.ok; ++r)
    {
        VectorResource resource;
        resource.type = in.I32();
        resource.id = in.I32();
        if (resource.type == 1)
        {
            if (!ReadShape(in, version, resource)) in.ok = false;
            for (VectorSubShape& sub : resource.subShapes)
                for (VectorStyle& style : sub.styles)
                {
                    if (style.kind == 2) takePixels(style.gradientKind == 0 ? 256 : style.gradientKind == 1 ? 4096 : 0);
                    if (style.kind == 3)
                    {
                        // Ids are looked up as each shape is read, so a bitmap must come before
                        // the shape that uses it; when an id repeats, the latest one so far is
                        // taken. From here on bitmapResource is a list index, not an id.
                        const auto found = latestById.find(style.bitmapResource);
                        style.bitmapResource = found != latestById.end() ? found->second : -1;
                    }
                }
        }
        else if (resource.type == 2)
        {
            const int32_t type = in.I32(), w = in.I32(), h = in.I32();
            const uint32_t a = in.U32(), b = in.U32(), c = in.U32();
            // Three parts lie one after another: the image data, the alpha run and the colour
            // table. The sum is made in 64 bits, where three 32-bit lengths cannot wrap round to a
            // small number.
            const uint8_t* bytes = in.Bytes(uint64_t(a) + b + c);
            in.Pad4();
            // Counted before decoding, and only for type 0, which alone gets the tables. With
            // tables of 1 MiB, 64 such bitmaps pass and the 65th fails the load.
            if (type == 0 && (sharedTableBytes += word0) > kMaxSharedTableBytes) in.ok = false;
            if (in.ok && bytes != nullptr && type >= 0 && type <= 9)
            {
                int32_t bw = 0, bh = 0;
                std::vector<uint32_t> pixels = DecodeBitmap(type, w, h, bytes, a, bytes + a, b, bytes + a + b, c,
                                                            jpegTables, word0, &bw, &bh);
                // A bitmap that does not decode is no failure: its resource joins the list without
                // a picture, so the indices of later ones still match what the items name.
                if (!pixels.empty() && takePixels(int64_t(bw) * bh))
                {
                    resource.texture = Texture_CreateFromPixels(bw, bh, pixels.data(), bw * bh * 4);
                    resource.width = bw;
                    resource.height = bh;
                }
            }
        }
        // Taken before the push, while the size still equals the index this resource is about to
        // get.
        latestById[resource.id] = int32_t(resources->size());
        resources->push_back(std::move(resource));
    }
    m_VectorResourceCount = int32_t(resources->size());

    in.U32();
    m_pVectorFrames = std::make_unique<VectorFrames>();
    VectorFrames* frames = m_pVectorFrames.get();
    // A frame takes at least 20 bytes: its item count and four bounds. Those are stored as left,
    // right, top, bottom, not in the order of a rectangle.
    const int32_t frameCount = in.Count(20);
    frames->left = in.F32() * kScale;
    frames->right = in.F32() * kScale;
    frames->top = in.F32() * kScale;
    frames->bottom = in.F32() * kScale;
    const int32_t maskCount = in.Count(4);
    const int32_t width = in.I32(), height = in.I32();
    for (int32_t f = 0; f < frameCount && in.ok; ++f)
    {
        VectorFrame frame;
        // An item has a fixed length of 100 bytes, including the 12 at its end that are passed
        // over.
        const int32_t items = in.Count(100);
        frame.left = in.F32() * kScale;
        frame.right = in.F32() * kScale;
        frame.top = in.F32() * kScale;
        frame.bottom = in.F32() * kScale;
        for (int32_t i = 0; i < items && in.ok; ++i)
        {
            VectorItem item{};
            item.flag = in.I32();
            item.resource = in.I32();
            item.depth = in.I32();
            item.clipDepth = in.I32();
            for (int32_t& m : item.multiply)
                m = in.I32();
            for (int32_t& o : item.offset)
                o = in.I32();
            for (float& u : item.unused)
                u = in.F32() * kScale;
            for (float& m : item.matrix)
                m = in.F32();
            in.Bytes(12);
            frame.items.push_back(item);
        }
        frames->frames.push_back(std::move(frame));
    }
    std::vector<const uint8_t*> maskBlocks;
    std::vector<int32_t> maskLengths;
    for (int32_t m = 0; m < maskCount && in.ok; ++m)
    {
        const int32_t length = in.Count(1);
        // Only pointers into the block are kept for now; the runs are unpacked by SetVectorMasks
        // once the size and the allowance have been accepted.
        maskBlocks.push_back(in.Bytes(uint64_t(length)));
        maskLengths.push_back(length);
        in.Pad4();
    }
    // All masks together are held to the pixels of one largest image: a few header words must not claim
    // gigabytes of masks.
    if (maskCount > 0 && (!Image_SizeAcceptable(width, height) ||
                          int64_t(width) * height * maskCount > kImageMaxPixels))
        in.ok = false;
    if (!in.ok)
    {
        FreeVectorData();
        return false;
    }
    // A block is read for each sprite that names it, and each of its masks made whole: a run-length byte stands
    // for at most 128 pixels, so a mask is charged as if its runs covered it, whatever few bytes describe it.
    uint64_t charge = in.pos;
    // Rounded up for each mask: 100 × 100 pixels count as 79, so three masks add 237 to the bytes
    // read.
    if (maskCount > 0 && m_Precise) charge += uint64_t(maskCount) * ((uint64_t(width) * uint64_t(height) + 127) / 128);
    if (allowance != nullptr && !allowance->Charge(charge, "the vector sprites"))
    {
        FreeVectorData();
        return false;
    }
    // Gradient textures are made once the whole block has been read and found sound.
    for (VectorResource& resource : *resources)
        for (VectorSubShape& sub : resource.subShapes)
            for (VectorStyle& style : sub.styles)
                if (style.kind == 2) VectorGradient_CreateTexture(&style);
    if (maskCount > 0)
    {
        // Size and precision must be set before SetVectorMasks, which reads all three. A container
        // sprite keeps the precision it came with; any other becomes precise because masks exist.
        m_Width = width;
        m_Height = height;
        if (!m_FromContainer) m_Precise = 1;
        SetVectorMasks(maskBlocks.data(), maskLengths.data(), maskCount);
    }
    else
    {
        // Without masks the size comes from the right and bottom bounds, so it is measured from 0
        // and not from the left and top.
        m_Width = BoundToInt(frames->right);
        m_Height = BoundToInt(frames->bottom);
        if (!m_FromContainer) m_Precise = 0;
    }
    // A container sprite that is not precise keeps the box, origin and preload setting it already
    // had; in all other cases the block and the arguments decide.
    if (!m_FromContainer || m_Precise)
    {
        m_BBoxMode = 0;
        m_Preload = 1;
        Vector_OverallBounds(frames, &m_BBoxLeft, &m_BBoxRight, &m_BBoxTop, &m_BBoxBottom);
        m_XOrigin = xOrigin;
        m_YOrigin = yOrigin;
    }
    m_NumFrames = frameCount;
    m_Transparent = 1;
    // Must stay after the box and origin are settled, whichever branch set them.
    m_CullRadius = Vector_CullRadius(m_BBoxLeft, m_BBoxRight, m_BBoxTop, m_BBoxBottom, m_XOrigin, m_YOrigin);
    return true;
}

bool CSprite::LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin)
{
    int32_t size = 0;
    // The file is read before Clear, so a file that cannot be read leaves the sprite as it was.
    // One that is read but does not load leaves it cleared.
    uint8_t* bytes = AssetFile_Read(path, &size);
    if (bytes == nullptr) return false;
    Clear();
    const bool ok = LoadVector(bytes, uint32_t(size), xOrigin, yOrigin);
    if (ok) m_Kind = SPRITE_KIND_VECTOR;
    // The block can go now: the masks have been unpacked, and the pointers into it were local to
    // LoadVector.
    MemoryManager::Free(bytes);
    return ok;
}

void CSprite::DrawVector(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha)
{
    if (m_pVectorResources == nullptr || m_pVectorFrames == nullptr || m_pVectorFrames->frames.empty()) return;
    const int32_t count = int32_t(m_pVectorFrames->frames.size());
    // Any frame number is good: with 4 frames, -1 gives a remainder of -1 and then frame 3.
    int32_t f = frame % count;
    if (f < 0) f += count;
    const VectorFrame& vf = m_pVectorFrames->frames[size_t(f)];

    const uint32_t savedAddressU = RenderStateCache::GetSamplerState(0, GSS_ADDRESSU);
    const uint32_t savedAddressV = RenderStateCache::GetSamplerState(0, GSS_ADDRESSV);
    // The order matters: saved[4] and saved[5] are read below as the caller's colour and depth
    // writes.
    const int32_t states[] = {GRS_STENCILREF, GRS_STENCILENABLE, GRS_STENCILFUNC, GRS_STENCILPASS,
                              GRS_COLORWRITEENABLE, GRS_ZWRITEENABLE};
    uint32_t saved[6];
    for (int i = 0; i < 6; ++i)
        saved[i] = RenderStateCache::GetRenderState(states[i]);

    ShapeDraw d{};
    d.sprite = this;
    const uint32_t argb = Colour_MakeARGBAlpha(colour, alpha);
    d.blend[0] = int32_t(argb & 0xFF);
    d.blend[1] = int32_t(argb >> 8 & 0xFF);
    d.blend[2] = int32_t(argb >> 16 & 0xFF);
    d.blend[3] = int32_t(argb >> 24);
    d.fringeBlend[0] = d.blend[0];
    d.fringeBlend[1] = d.blend[1];
    d.fringeBlend[2] = d.blend[2];
    // Zero alpha at the outer side of the fringe makes edges fade out, apart from any alpha offset
    // the item adds.
    d.fringeBlend[3] = 0;
    D3DMATRIX m, step;
    Matrix_Identity(&m);
    // Moves the origin to 0, scales, rotates and then places, in that order, so the sprite turns
    // about its origin. The origin is turned into data units first: with origin 8 and xscale 2,
    // data x 200 becomes 200 - 160 = 40, times 0.1 is 4, so it lands 4 pixels right of x.
    m._41 = -xOrigin / kScale;
    m._42 = -yOrigin / kScale;
    Matrix_Identity(&step);
    step._11 = kScale * xscale;
    step._22 = kScale * yscale;
    Matrix_Multiply(&m, &m, &step);
    Matrix_BuildRotationZ(&step, angle);
    Matrix_Multiply(&m, &m, &step);
    Matrix_Identity(&step);
    step._41 = x;
    step._42 = y;
    Matrix_Multiply(&d.matrix, &m, &step);

    const uint32_t colourWrites = saved[4], depthWrites = saved[5];
    auto masking = [&](uint32_t pass)
    {
        // Shapes drawn now change only the stencil count, not colour or depth. The pass operation
        // adds or removes one layer.
        RenderStateCache::SetRenderState(GRS_STENCILENABLE, 1);
        RenderStateCache::SetRenderState(GRS_STENCILFUNC, D3DCMP_ALWAYS);
        RenderStateCache::SetRenderState(GRS_STENCILPASS, pass);
        RenderStateCache::SetRenderState(GRS_COLORWRITEENABLE, 0);
        RenderStateCache::SetRenderState(GRS_ZWRITEENABLE, 0);
    };
    auto clipping = [&](size_t depth)
    {
        // Lets pixels through only where the count equals the number of active masks, that is
        // inside all of them: with two masks, a pixel under just one holds 1 and fails. This
        // counts on the stencil being 0 under the sprite at the start.
        RenderStateCache::SetRenderState(GRS_STENCILREF, uint32_t(depth));
        RenderStateCache::SetRenderState(GRS_STENCILFUNC, D3DCMP_EQUAL);
        RenderStateCache::SetRenderState(GRS_STENCILPASS, D3DSTENCILOP_KEEP);
        RenderStateCache::SetRenderState(GRS_COLORWRITEENABLE, colourWrites);
        RenderStateCache::SetRenderState(GRS_ZWRITEENABLE, depthWrites);
    };
    // The active masks, the one that ends first on top: a frame may stack thousands, and each item finds those
    // that end before it without walking the rest. Taking a mask off the stencil is a decrement, so the order in
    // which they go does not matter.
    std::vector<const VectorItem*> masks;
    // The standard heap functions keep the greatest element in front, so the comparison is turned
    // round to bring the smallest clipDepth there.
    const auto endsLater = [](const VectorItem* a, const VectorItem* b) { return a->clipDepth > b->clipDepth; };
    ShapeDraw plain = d;
    // Masks are drawn without a fringe both when added and when removed, so the decrement covers
    // just the pixels the increment did.
    plain.antiAlias = false;
    for (const VectorItem& item : vf.items)
    {
        // Every mask that ends before this depth goes, wherever it was stacked: a later mask may reach further
        // than one below it.
        bool removed = false;
        // A mask still holds at its own clipDepth: one of 5 clips an item at depth 5 and goes
        // before an item at depth 6.
        while (!masks.empty() && masks.front()->clipDepth < item.depth)
        {
            masking(D3DSTENCILOP_DECR);
            DrawShape(this, plain, *masks.front());
            std::pop_heap(masks.begin(), masks.end(), endsLater);
            masks.pop_back();
            removed = true;
        }
        // Removal left colour and depth writes off; this brings them back, with the count of masks
        // that remain.
        if (removed) clipping(masks.size());
        const bool isMask = item.clipDepth >= 1;
        if (isMask)
        {
            // Points into the frame's item list, which does not change during the draw. The mask
            // joins before it is drawn, so the check below does not switch the stencil off.
            masks.push_back(&item);
            std::push_heap(masks.begin(), masks.end(), endsLater);
            masking(D3DSTENCILOP_INCR);
        }
        if (masks.empty()) RenderStateCache::SetRenderState(GRS_STENCILENABLE, 0);
        ShapeDraw itemDraw = d;
        itemDraw.antiAlias = !isMask && g_VectorAntiAlias;
        DrawShape(this, itemDraw, item);
        // From here on items must match the raised count, the new mask included.
        if (isMask) clipping(masks.size());
    }
    // Masks still active at the end are taken off too, so the stencil returns to what it was for
    // whatever is drawn next. With all of them going, the heap order no longer matters.
    while (!masks.empty())
    {
        masking(D3DSTENCILOP_DECR);
        DrawShape(this, plain, *masks.back());
        masks.pop_back();
    }
    for (int i = 0; i < 6; ++i)
        RenderStateCache::SetRenderState(states[i], saved[i]);
    RenderStateCache::SetSamplerState(0, GSS_ADDRESSU, savedAddressU);
    RenderStateCache::SetSamplerState(0, GSS_ADDRESSV, savedAddressV);
}

void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, float left, float top,
                              float width, float height, uint32_t colour, float alpha)
{
    if (xscale == 0 || yscale == 0) return;
    const float w = std::fabs(xscale) * m_Width, h = std::fabs(yscale) * m_Height;
    // Written as a negation so that a NaN size is turned away as well as zero; both would break
    // the divisions below.
    if (!(w > 0) || !(h > 0)) return;
    auto wrap = [](float value, float period)
    { return period <= 0 ? value : (value / period - std::floor(value / period)) * period; };
    // The distance from a tile's left or top edge to its origin. A mirrored tile reaches the other
    // way, so its size is added: origin 8, xscale -1 and width 32 give 24, and the tile covers 0
    // to 32.
    const float ox = m_XOrigin * xscale + (xscale < 0 ? w : 0), oy = m_YOrigin * yscale + (yscale < 0 ? h : 0);
    float sx = wrap(x - left - ox, w), sy = wrap(y - top - oy, h);
    // The first tile starts at or before the area's edge: with w 32 and a distance of 40, wrap
    // gives 8 and sx becomes -24, so that tile covers -24 to 8.
    if (sx > 0) sx -= w;
    if (sy > 0) sy -= h;
    // One more than the width needs, since the first tile may lie mostly outside. A width of 100
    // with tiles of 32 gives 4 + 1 = 5, reaching from -24 to 136. Nothing here cuts off what
    // passes the area's edges.
    const int32_t columns = int32_t(std::ceil(width / w)) + 1, rows = int32_t(std::ceil(height / h)) + 1;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r)
            DrawVector(frame, float(m_XOrigin), float(m_YOrigin), ox + left + sx + c * w, oy + top + sy + r * h,
                       xscale, yscale, 0, colour, alpha);
}
