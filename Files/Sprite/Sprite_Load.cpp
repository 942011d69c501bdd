// Sprites made or changed at run time: images from files and downloads, strips of frames, copies, frames
// added from the screen or a surface, merges and alpha taken from another sprite.
#include "Files/Animation/Skeleton.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/JPEG_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
// The length is tested before the compare, so a buffer shorter than the signature yields false
// instead of being read past its end. Signatures are compared as raw bytes with an explicit length
// and need no terminator.
bool StartsWith(const uint8_t* bytes, int32_t size, const char* signature, int32_t length)
{
    return size >= length && std::memcmp(bytes, signature, size_t(length)) == 0;
}

// Takes the array by address because growing it may move it. The array grows by one pointer per
// call and count ends one higher, so a sprite holding 3 bitmaps gets the new one at index 3 and a
// count of 4. The bitmap itself is stored, not copied, so the caller must not delete it
// afterwards.
void AppendBitmap(CBitmap32*** bitmaps, int32_t* count, CBitmap32* bitmap)
{
    MemoryManager::SetLength(bitmaps, sizeof(CBitmap32*) * size_t(*count + 1), __FILE__, __LINE__);
    (*bitmaps)[(*count)++] = bitmap;
}
} // namespace

// Rederives what depends on the pixels. Callers set the size, the bitmap array and both frame
// counts first. Assign and SetAlphaFromSprite run only some of these steps themselves, because
// they keep or copy the rest.
void CSprite::RebuildFromBitmaps()
{
    CreateTextures();
    BuildFrameEntries();
    ComputeBoundingBox();
    BuildMasks();
}

// Tries a skeleton first when the name ends in .json, then falls back to reading the file as an
// image. The sprite is emptied only once something has been decoded, so a missing or undecodable
// file returns false and leaves the old contents in place.
bool CSprite::LoadFromFile(const char* path, int32_t imageCount, bool precise, bool removeBackground, bool smooth,
                           bool preload, int32_t xOrigin, int32_t yOrigin, int32_t conversionMode)
{
    ZV_ASSERT(path != nullptr, "the sprite table loads only a file name it has resolved");
    const size_t length = std::strlen(path);
    // The suffix is five characters long, so a name needs at least five for the pointer to stay
    // inside the string. Case is ignored.
    if (length > 4 && strcasecmp(path + length - 5, ".json") == 0)
    {
        // Loaded before Clear, so a .json that yields no skeleton leaves the sprite untouched and
        // goes on to the image path below.
        if (CSkeletonSprite* skeleton = SkeletonSprite_LoadFromFile(path))
        {
            // The skeleton is all the sprite is, as one added from the file: frames, textures and masks of an
            // image it held would be walked as the skeleton's endless frames, and collided with.
            Clear();
            m_pSkeletonSprite = skeleton;
            m_NumFrames = SPRITE_SKELETON_FRAMES;
            m_Kind = SPRITE_KIND_SKELETAL;
            return true;
        }
    }
    int32_t size = 0;
    uint8_t* bytes = AssetFile_Read(path, &size);
    if (bytes == nullptr) return false;
    const bool ok =
        LoadFromBytes(bytes, size, imageCount, precise, removeBackground, smooth, xOrigin, yOrigin, conversionMode);
    MemoryManager::Free(bytes);
    return ok;
}

// Picks the decoder from the leading bytes, not from a file name. A JPEG or GIF whose decoder
// fails is still offered to the PNG decoder, and only its failure makes the method return false.
// The input buffer stays the caller's.
bool CSprite::LoadFromBytes(const uint8_t* bytes, int32_t size, int32_t imageCount, bool precise,
                            bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin,
                            int32_t conversionMode)
{
    int32_t w = 0, h = 0;
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3))
    {
        if (uint32_t* pixels = JPEG_Decode(bytes, size, &w, &h))
        {
            LoadFromImage(pixels, w, h, imageCount, precise, removeBackground, smooth, xOrigin, yOrigin,
                          conversionMode);
            MemoryManager::Free(pixels);
            return true;
        }
    }
    // These four characters are common to both GIF headers, GIF87a and GIF89a.
    if (StartsWith(bytes, size, "GIF8", 4))
    {
        if (uint32_t* pixels = GIF_Decode(bytes, size, &w, &h))
        {
            LoadFromImage(pixels, w, h, imageCount, precise, removeBackground, smooth, xOrigin, yOrigin,
                          conversionMode);
            MemoryManager::Free(pixels);
            return true;
        }
    }
    uint32_t* pixels = PNG_Decode(bytes, size, &w, &h, false);
    if (pixels == nullptr) return false;
    LoadFromImage(pixels, w, h, imageCount, precise, removeBackground, smooth, xOrigin, yOrigin, conversionMode);
    // PNG pixels are given back through the reader's own release, unlike the JPEG and GIF buffers,
    // which are freed here. It must come after LoadFromImage, which still reads them.
    PNG_Release();
    return true;
}

// An image that carries several frames of its own is loaded frame by frame and imageCount is
// ignored; otherwise it is cut as a strip of imageCount frames. The result is true even if no
// frame could be made, so callers who need frames must look at the frame count.
bool CSprite::LoadFromImage(const uint32_t* pixels, int32_t width, int32_t height, int32_t imageCount, bool precise,
                            bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin,
                            int32_t conversionMode)
{
    const std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels, width, height));
    if (loader != nullptr && loader->GetFrameCount() > 1)
        LoadFrames(loader.get(), removeBackground, smooth);
    else
        LoadStrip(loader.get(), removeBackground, smooth, imageCount, conversionMode);
    // Set after loading, since both loaders begin with Clear.
    m_XOrigin = xOrigin;
    m_YOrigin = yOrigin;
    m_BBoxMode = 0;
    m_Preload = 1;
    m_Precise = precise;
    RebuildFromBitmaps();
    return true;
}

// Cuts one image into equal frames laid side by side. On failure it leaves a sprite without
// frames, which the draw methods skip. It builds only bitmaps; the caller does the rebuild.
void CSprite::LoadStrip(IBitmapLoader* loader, bool removeBackground, bool smooth, int32_t imageCount,
                        int32_t conversionMode)
{
    std::unique_ptr<TBitmap> image(loader != nullptr ? loader->CreateFrame(0) : nullptr);
    Clear();
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    if (image == nullptr)
    {
        RunnerConsole.Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // A count of zero or less is taken as one frame, which also keeps the division below valid.
    const int32_t frames = std::max(1, imageCount);
    // Integer division drops leftover columns at the right: a strip 100 pixels wide with 3 frames
    // gives frames of 33, and the last column is unused.
    m_Width = image->GetWidth() / frames;
    m_Height = image->GetHeight();
    // Mode 1 converts without the background and smoothing options, although both are still
    // recorded in the sprite's fields above.
    const std::unique_ptr<CBitmap32> whole(
        conversionMode == 1 ? CBitmap32::FromTBitmapMode(image.get(), false, false, true)
                            : CBitmap32::FromTBitmapMode(image.get(), removeBackground, smooth, false));
    // The source is no longer needed once converted, so it is released before the frames are
    // allocated.
    image.reset();
    // A strip narrower than its frame count ends here: 3 pixels over 4 frames gives a width of 0,
    // which is raised to 1, and no frames are created.
    if (m_Width <= 0 || !whole->IsValid())
    {
        m_Width = std::max(m_Width, 1);
        return;
    }
    m_ppBitmaps = static_cast<CBitmap32**>(
        MemoryManager::Alloc(sizeof(CBitmap32*) * size_t(frames), __FILE__, __LINE__, true));
    // Frame i starts at column i * m_Width, so a 128 pixel strip of 4 frames is cut at 0, 32, 64
    // and 96.
    for (int32_t i = 0; i < frames; ++i)
        m_ppBitmaps[i] = CBitmap32::FromPart(whole.get(), i * m_Width, 0, m_Width, m_Height);
    m_BitmapCount = m_NumFrames = frames;
}

// Stops at the first frame that cannot be created and keeps those before it. The sprite's size
// comes from frame 0.
void CSprite::LoadFrames(IBitmapLoader* loader, bool removeBackground, bool smooth)
{
    Clear();
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    const int32_t frames = loader->GetFrameCount();
    for (int32_t i = 0; i < frames; ++i)
    {
        const std::unique_ptr<TBitmap> image(loader->CreateFrame(i));
        if (image == nullptr) break;
        if (i == 0)
        {
            m_Width = image->GetWidth();
            m_Height = image->GetHeight();
        }
        AppendBitmap(&m_ppBitmaps, &m_BitmapCount, CBitmap32::FromTBitmap(image.get(), removeBackground, smooth));
    }
    // Taken from the bitmaps actually appended, which may be fewer than the loader announced.
    m_NumFrames = m_BitmapCount;
}

// Makes this sprite a copy of a bitmap sprite. For any other kind it returns before Clear, so the
// destination keeps what it had. The bounding box and cull radius are copied, not recomputed.
void CSprite::Assign(const CSprite* source)
{
    ZV_ASSERT(source != nullptr && source != this, "the sprite table copies from another slot that holds a sprite");
    if (source->m_Kind != SPRITE_KIND_BITMAP) return;
    Clear();
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    m_BBoxLeft = source->m_BBoxLeft;
    m_BBoxTop = source->m_BBoxTop;
    m_BBoxRight = source->m_BBoxRight;
    m_BBoxBottom = source->m_BBoxBottom;
    m_Transparent = source->m_Transparent;
    m_Smooth = source->m_Smooth;
    m_Preload = source->m_Preload;
    m_BBoxMode = source->m_BBoxMode;
    m_Precise = source->m_Precise;
    m_XOrigin = source->m_XOrigin;
    m_YOrigin = source->m_YOrigin;
    m_NumFrames = source->m_NumFrames;
    m_CullRadius = source->m_CullRadius;
    if (source->UsesContainerFrames())
    {
        // The container's entries are shared; the array of pointers to them is this sprite's own copy.
        m_ppFrames = static_cast<TexturePageEntry**>(MemoryManager::Alloc(
            sizeof(TexturePageEntry*) * size_t(std::max(m_NumFrames, 1)), __FILE__, __LINE__, false));
        std::memcpy(m_ppFrames, source->m_ppFrames, sizeof(TexturePageEntry*) * size_t(m_NumFrames));
    }
    for (int32_t i = 0; i < source->m_BitmapCount; ++i)
        AppendBitmap(&m_ppBitmaps, &m_BitmapCount, CBitmap32::FromCopy(source->m_ppBitmaps[i]));
    CreateTextures();
    // With container frames the entry pointers were already copied above, so none are built.
    if (!source->UsesContainerFrames()) BuildFrameEntries();
    BuildMasks();
    // A copy that shares the container's frames has no pixels to make masks from: it takes the source's.
    if (UsesContainerFrames() && source->m_pMasks != nullptr && source->m_MaskCount > 0)
    {
        m_pMasks = static_cast<SpriteMask*>(
            MemoryManager::Alloc(sizeof(SpriteMask) * size_t(source->m_MaskCount), __FILE__, __LINE__, true));
        m_MaskCount = source->m_MaskCount;
        for (int32_t i = 0; i < m_MaskCount; ++i)
        {
            // Each mask gets its own buffer, so either sprite can free or rebuild its masks
            // without touching the other's. An empty mask still gets one byte allocated.
            const SpriteMask& from = source->m_pMasks[i];
            m_pMasks[i].size = from.size;
            m_pMasks[i].bytes =
                static_cast<uint8_t*>(MemoryManager::Alloc(size_t(std::max(from.size, 1)), __FILE__, __LINE__, true));
            if (from.bytes != nullptr && from.size > 0) std::memcpy(m_pMasks[i].bytes, from.bytes, size_t(from.size));
        }
        m_MasksPresent = source->m_MasksPresent;
    }
}

// Replaces the sprite with a single frame. A null bitmap still clears it, leaving it empty.
void CSprite::CreateFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                               int32_t xOrigin, int32_t yOrigin, int32_t conversionMode)
{
    Clear();
    if (bitmap == nullptr) return;
    m_Width = bitmap->GetWidth();
    m_Height = bitmap->GetHeight();
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    m_Preload = preload;
    m_Precise = precise;
    m_XOrigin = xOrigin;
    m_YOrigin = yOrigin;
    m_BBoxMode = 0;
    CBitmap32* frame = conversionMode == 1 ? CBitmap32::FromBitmap32(bitmap, removeBackground, smooth)
                                           : CBitmap32::FromTBitmap(bitmap, removeBackground, smooth);
    AppendBitmap(&m_ppBitmaps, &m_BitmapCount, frame);
    m_NumFrames = 1;
    RebuildFromBitmaps();
}

// Appends one frame, stretched to the sprite's size: a 64x48 bitmap added to a 32x32 sprite
// becomes 32x32. Only a sprite without frames takes its size from the bitmap.
void CSprite::AddFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth, int32_t conversionMode)
{
    if (bitmap == nullptr || m_Kind != SPRITE_KIND_BITMAP) return;
    // Frames drawn from the container have no pixels to keep beside the new one: read them back first.
    if (UsesContainerFrames())
    {
        // The read-back comes before the pointer array is freed because the frames are reached
        // through it. If it fails, the array stays and nothing is added. Only the array is freed,
        // as the entries belong to the container.
        if (!ReadBackFrames()) return;
        MemoryManager::Free(m_ppFrames);
        m_ppFrames = nullptr;
    }
    if (m_NumFrames == 0)
    {
        m_Width = bitmap->GetWidth();
        m_Height = bitmap->GetHeight();
    }
    CBitmap32* frame = conversionMode == 1 ? CBitmap32::FromBitmap32(bitmap, removeBackground, smooth)
                                           : CBitmap32::FromTBitmap(bitmap, removeBackground, smooth);
    frame->Stretch(m_Width, m_Height);
    AppendBitmap(&m_ppBitmaps, &m_BitmapCount, frame);
    m_NumFrames = m_BitmapCount;
    RebuildFromBitmaps();
}

// Appends stretched copies of the other sprite's frames, so the source keeps its own bitmaps. Both
// sprites must hold their pixels as bitmaps; otherwise an error is shown and nothing changes.
void CSprite::Merge(const CSprite* other)
{
    ZV_ASSERT(other != nullptr, "sprite_merge passes a sprite that exists");
    // A copy whose frames were not all read back still draws from the container's entries, which have no room
    // for frames added after them.
    if (m_BitmapCount == 0 || UsesContainerFrames())
    {
        Error_ShowAction("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (other->m_BitmapCount == 0 || other->UsesContainerFrames())
    {
        Error_ShowAction("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    if (m_NumFrames == 0)
    {
        m_Width = other->m_Width;
        m_Height = other->m_Height;
    }
    // Counted before appending: merging a sprite with itself doubles its frames.
    const int32_t added = other->m_BitmapCount;
    // The source array is looked up afresh on each pass, because in a self-merge the append may
    // have moved it.
    for (int32_t i = 0; i < added; ++i)
    {
        CBitmap32* copy = CBitmap32::FromCopy(other->m_ppBitmaps[i]);
        copy->Stretch(m_Width, m_Height);
        AppendBitmap(&m_ppBitmaps, &m_BitmapCount, copy);
    }
    m_NumFrames = m_BitmapCount;
    RebuildFromBitmaps();
}

// Rewrites the alpha of this sprite's own bitmaps from the intensity of the other's. A source
// without frames is ignored silently, while one without bitmaps of its own shows an error.
void CSprite::SetAlphaFromSprite(const CSprite* other)
{
    ZV_ASSERT(other != nullptr, "sprite_set_alpha_from_sprite passes a sprite that exists");
    if (other->m_NumFrames <= 0) return;
    if (UsesContainerFrames())
    {
        Error_ShowAction("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                         false);
        return;
    }
    if (other->UsesContainerFrames() || other->m_BitmapCount == 0)
    {
        Error_ShowAction("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    // Source frames repeat when there are fewer of them: with 5 frames here and 2 there, the
    // sources used are 0, 1, 0, 1, 0.
    for (int32_t i = 0; i < m_BitmapCount; ++i)
        m_ppBitmaps[i]->AlphaFromIntensity(other->m_ppBitmaps[i % other->m_BitmapCount]);
    // Only the drawn side is refreshed; the bounding box and masks stay as they were before the
    // alpha change.
    CreateTextures();
    BuildFrameEntries();
}
