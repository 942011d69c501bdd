// Backgrounds: the BGND record, run-time images and colours, and drawing through the entry or the slot.
#include "Files/Background/Background_Class.h"

#include "Files/Base/Container.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/JPEG_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Holds one picture in one of two forms: an entry on a texture page, or a bitmap of its own
// uploaded to a texture slot. A non-null m_pEntry selects the first form, and GetTexture and the
// drawing methods test it before they turn to the slot. The creating methods clear the old state,
// build the bitmap and upload it with InitTexture. MakeBitmapFromTexture turns the first form into
// the second. The bitmap is kept after the upload, so InitTexture can build the slot again from
// it.
constexpr float kDegToRad = 3.1415927410125732f / 180.0f;

// A 32-bit image in the device's byte order (blue, green, red, alpha), the order the bitmap conversions read.
std::unique_ptr<TBitmap> OpaqueBlueImage(int32_t width, int32_t height)
{
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(BITMAP_FORMAT_32);
    image->SetWidth(width);
    image->SetHeight(height);
    int32_t stride = 0;
    uint8_t* rows = image->GetRows(0, nullptr, &stride);
    static constexpr uint8_t kBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    // Row starts come from the stride the image reports, not from width * 4, and offsets are
    // computed in 64 bits. Without row memory the fill is skipped.
    for (int32_t y = 0; y < height && rows != nullptr; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(rows + int64_t(stride) * y + 4 * int64_t(x), kBlue, 4);
    return image;
}

// The size is tested first, so memcmp never reads past a short buffer: 2 bytes against a 3-byte
// signature give false without a comparison.
bool StartsWith(const uint8_t* bytes, int32_t size, const char* signature, int32_t length)
{
    return size >= length && std::memcmp(bytes, signature, size_t(length)) == 0;
}
} // namespace

CBackground::~CBackground()
{
    Clear();
}

// Deletes the bitmap and frees the slot, but only forgets the entry, which lies in the container
// and is not owned. The pointers and the slot are reset, so a second call finds nothing to
// release.
void CBackground::Clear()
{
    delete m_pBitmap;
    m_pBitmap = nullptr;
    FreeTexture();
    m_pEntry = nullptr;
    m_Width = m_Height = 0;
    m_Transparent = m_Smooth = m_Preload = 0;
}

int64_t CBackground::GetTexture() const
{
    if (m_pEntry != nullptr) return TPage_GetHandle(m_pEntry);
    return m_Texture;
}

// The caller must have checked that all 20 bytes of the record are there. The first word is the
// name's offset, which Background_Load reads; three flags and the entry's offset follow. Flags are
// reduced to 0 or 1, which matters because InitTexture compares m_Preload with 1.
bool CBackground::LoadFromChunk(const uint8_t* record)
{
    Clear();
    m_Transparent = Container_ReadU32(record + 4) != 0;
    m_Smooth = Container_ReadU32(record + 8) != 0;
    m_Preload = Container_ReadU32(record + 12) != 0;
    const uint32_t offset = Container_ReadU32(record + 16);
    // An offset of zero is a valid background without a picture: it keeps a size of 0 by 0.
    if (offset == 0) return true;
    uint8_t* entry = Container_At(offset, sizeof(TexturePageEntry));
    // The entry is used in place through the cast below, so an odd offset is refused as well as
    // one outside the container. The flags are already set by then, and Background_Load discards
    // the object.
    if (entry == nullptr || (offset & 1) != 0) return false;
    m_pEntry = reinterpret_cast<TexturePageEntry*>(entry);
    m_Width = m_pEntry->frameW;
    m_Height = m_pEntry->frameH;
    return true;
}

void CBackground::FreeTexture()
{
    if (m_Texture != -1) Texture_Free(m_Texture);
    m_Texture = -1;
}

// Frees the old slot first, so repeated calls replace the texture and do not leak it. A background
// drawn from a page entry has no bitmap and ends with slot -1.
void CBackground::InitTexture()
{
    FreeTexture();
    if (m_pBitmap == nullptr) return;
    m_Texture = Texture_CreateFromBitmap(m_pBitmap);
    if (m_Preload == 1 && m_Texture != -1) Texture_Preload(m_Texture);
}

void CBackground::Assign(const CBackground* other)
{
    ZV_ASSERT(other != nullptr, "the table assigns from a background it has found");
    // Without this return, Clear would destroy the source before it was copied.
    if (other == this) return;
    Clear();
    m_Width = other->m_Width;
    m_Height = other->m_Height;
    m_Transparent = other->m_Transparent;
    m_Smooth = other->m_Smooth;
    m_Preload = other->m_Preload;
    // The entry can be shared because neither background owns it. The bitmap must be a separate
    // copy, since each background deletes its own, and InitTexture makes a separate slot.
    m_pEntry = other->m_pEntry;
    if (other->m_pBitmap != nullptr) m_pBitmap = CBitmap32::FromCopy(other->m_pBitmap);
    InitTexture();
}

// False means nothing was converted: the background already has a bitmap, has no entry, or its
// pixels could not be read or held. The entry stays in use after a failure.
bool CBackground::MakeBitmapFromTexture()
{
    if (m_pBitmap != nullptr || m_pEntry == nullptr) return false;
    const TexturePageEntry* e = m_pEntry;
    // A picture with nothing opaque is trimmed to no pixels on its page: it reads back as a clear one.
    const bool blank = e->sourceW <= 0 || e->sourceH <= 0;
    uint32_t* pixels = nullptr;
    if (!blank)
    {
        pixels = static_cast<uint32_t*>(Graphics_ReadTexturePixels(Texture_GetDeviceTexture(TexturePage_Slot(e)), e->x,
                                                                   e->y, e->sourceW, e->sourceH));
        if (pixels == nullptr) return false;
    }
    // The entry may keep only part of the picture: the copy is the whole frame, the part at its place.
    const int32_t w = std::max<int32_t>(e->frameW, 1), h = std::max<int32_t>(e->frameH, 1);
    m_pBitmap = CBitmap32::FromColour(w, h, 0);
    // A frame size no image may have (a damaged entry) cannot be held: the copy keeps drawing from the entry.
    if (!m_pBitmap->IsValid())
    {
        delete m_pBitmap;
        m_pBitmap = nullptr;
        MemoryManager::Free(pixels);
        return false;
    }
    // Zeroes every pixel, alpha included, so the parts of the frame that the entry does not cover
    // stay clear.
    std::fill(m_pBitmap->Pixels(), m_pBitmap->Pixels() + int64_t(w) * h, 0u);
    for (int32_t y = 0; !blank && y < e->sourceH; ++y)
        for (int32_t x = 0; x < e->sourceW; ++x)
        {
            // With a 10 by 6 frame and a 4 by 2 part at offset (3, 1), source pixel (0, 0) goes to
            // index 1 * 10 + 3 = 13 and (3, 1) goes to 2 * 10 + 6 = 26.
            const int32_t dx = x + e->offsetX, dy = y + e->offsetY;
            // The offsets come from the container and may place pixels outside the frame; those
            // are dropped, not written beyond the bitmap.
            if (dx >= 0 && dy >= 0 && dx < w && dy < h)
                m_pBitmap->Pixels()[int64_t(dy) * w + dx] = pixels[int64_t(y) * e->sourceW + x];
        }
    MemoryManager::Free(pixels);
    // The entry is given up only once the copy is complete. From here on, drawing goes through the
    // slot that InitTexture makes.
    m_pEntry = nullptr;
    InitTexture();
    return true;
}

void CBackground::CreateFromBitmap(const TBitmap* image, bool removeBackground, bool smooth, bool preload,
                                   bool keepAlpha)
{
    Clear();
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    m_Preload = preload;
    ZV_ASSERT(image != nullptr, "callers create from an image they loaded or grabbed, and skip a missing one");
    m_Width = image->GetWidth();
    m_Height = image->GetHeight();
    const int32_t largest = DeviceTexture_GetMaxSize();
    std::unique_ptr<TBitmap> substitute;
    // An image too large for the device is replaced, not refused. If the limit were 4096, a 5000
    // by 300 image would become a plain blue one of 4096 by 300.
    if (largest < m_Width || largest < m_Height)
    {
        RunnerConsole.Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", largest);
        m_Width = std::min(m_Width, largest);
        m_Height = std::min(m_Height, largest);
        substitute = OpaqueBlueImage(m_Width, m_Height);
        image = substitute.get();
    }
    m_pBitmap = keepAlpha ? CBitmap32::FromBitmap32(image, removeBackground, smooth)
                          : CBitmap32::FromTBitmap(image, removeBackground, smooth);
    // The image pointer may refer to the substitute, so it must not be used after this.
    substitute.reset();
    InitTexture();
}

void CBackground::CreateFromColour(int32_t width, int32_t height, uint32_t colour, bool preload)
{
    Clear();
    m_Preload = preload;
    m_pBitmap = CBitmap32::FromColour(width, height, colour);
    // The size is read back from the bitmap, so it matches what was really made and not what was
    // asked for.
    m_Width = m_pBitmap->GetWidth();
    m_Height = m_pBitmap->GetHeight();
    InitTexture();
}

void CBackground::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool preload)
{
    Clear();
    m_Preload = preload;
    m_pBitmap = CBitmap32::FromGradient(width, height, colour1, colour2, kind);
    m_Width = m_pBitmap->GetWidth();
    m_Height = m_pBitmap->GetHeight();
    InitTexture();
}

// Works on bitmaps only, so a background still drawn from a page entry must go through
// MakeBitmapFromTexture first. The texture is uploaded again because the change is made to the
// bitmap.
void CBackground::SetAlphaFromBackground(const CBackground* other)
{
    ZV_ASSERT(other != nullptr, "the alpha comes from a background the caller has found");
    if (m_pBitmap == nullptr || other->m_pBitmap == nullptr)
    {
        RunnerConsole.Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_pBitmap->AlphaFromIntensity(other->m_pBitmap);
    InitTexture();
}

// The decoder is chosen by the leading bytes, so a file's extension plays no part. The old picture
// is cleared only in CreateFromBitmap, after decoding has succeeded, so each false return leaves
// the background unchanged.
bool CBackground::LoadFromBytes(const uint8_t* bytes, int32_t size, bool removeBackground, bool smooth, bool preload,
                                bool keepAlpha)
{
    int32_t w = 0, h = 0;
    uint32_t* pixels = nullptr;
    bool fromPng = false;
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3)) pixels = JPEG_Decode(bytes, size, &w, &h);
    else if (StartsWith(bytes, size, "GIF8", 4)) pixels = GIF_Decode(bytes, size, &w, &h);
    else if (StartsWith(bytes, size, "\x89PNG", 4))
    {
        pixels = PNG_Decode(bytes, size, &w, &h, false);
        fromPng = true;
    }
    if (pixels == nullptr) return false;
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels, w, h));
    // PNG pixels go back through PNG_Release, the others through MemoryManager::Free. This waits
    // until the loader has been built from them.
    if (fromPng) PNG_Release();
    else MemoryManager::Free(pixels);
    // Only the first frame is used, so an animated GIF gives a still background.
    std::unique_ptr<TBitmap> image(loader != nullptr ? loader->CreateFrame(0) : nullptr);
    loader.reset();
    if (image == nullptr) return false;
    CreateFromBitmap(image.get(), removeBackground, smooth, preload, keepAlpha);
    return true;
}

bool CBackground::LoadFromFile(const char* path, bool removeBackground, bool smooth, bool preload, bool keepAlpha)
{
    int32_t size = 0;
    // Refused files leave the background as it was: the old image goes only when a new one is made.
    uint8_t* bytes = AssetFile_Read(path, &size);
    if (bytes == nullptr) return false;
    const bool ok = LoadFromBytes(bytes, size, removeBackground, smooth, preload, keepAlpha);
    MemoryManager::Free(bytes);
    if (!ok) RunnerConsole.Output("Failed to decode background data in %s\n", path);
    return ok;
}

void CBackground::Draw(float x, float y)
{
    if (m_pEntry != nullptr) TPage_Draw(m_pEntry, x, y);
    else Texture_Draw(m_Texture, x, y);
}

// The angle arrives in degrees and is passed on in radians: 90 becomes about 1.5708.
void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const float radians = angle * kDegToRad;
    if (m_pEntry != nullptr) TPage_DrawExt(m_pEntry, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
    else Texture_DrawExt(m_Texture, 0, 0, x, y, xscale, yscale, radians, colour, alpha);
}

void CBackground::DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha)
{
    // Guards the divisions below against an empty background. A negative target size draws
    // nothing, so this method cannot mirror the picture.
    if (width <= 0 || height <= 0 || m_Width <= 0 || m_Height <= 0) return;
    // A background 64 wide stretched to 160 gets a horizontal scale of 2.5.
    DrawExt(x, y, width / float(m_Width), height / float(m_Height), 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha)
{
    if (m_pEntry != nullptr) TPage_DrawPart(m_pEntry, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    else Texture_DrawPart(m_Texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                              float alpha)
{
    const float radians = angle * kDegToRad;
    if (m_pEntry != nullptr)
        TPage_DrawGeneral(m_pEntry, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    else
        Texture_DrawGeneral(m_Texture, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool tileH, bool tileV, float left,
                            float top, float right, float bottom, uint32_t colour, float alpha)
{
    if (m_pEntry != nullptr)
    {
        // The area's edges are not passed on for a page entry; they matter only for a texture
        // slot.
        TPage_DrawTiled(m_pEntry, 0, 0, x, y, xscale, yscale, tileH, tileV, colour, alpha);
        return;
    }
    // Edges become a size, so left 10 and right 650 give a width of 640. The clipping call can
    // change all four values, and false from it means nothing is drawn.
    float width = right - left, height = bottom - top;
    if (!Texture_ClipTiledArea(m_Texture, 0, 0, xscale, yscale, &left, &top, &width, &height)) return;
    Texture_DrawTiled(m_Texture, 0, 0, x, y, xscale, yscale, tileH, tileV, left, top, width, height, colour, alpha);
}
