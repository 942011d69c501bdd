// The sprite object: its life cycle, the SPRT record, frames bound to textures, the culling radius and
// the bounding box.
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "Files/Animation/Skeleton.h"
#include "Files/Base/Container.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/ImageLimits.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kRecordHeader = 60;

// The squares are whole numbers, summed and rooted in single precision, then rounded up. Sizes and origins
// come from the container: the squares are formed in double precision, exact for any real image, so that no
// size can overflow them, and the result is held to a whole number.
int32_t CornerRadius(int64_t dx, int64_t dy)
{
    const float r = std::ceil(std::sqrt(float(double(dx) * double(dx)) + float(double(dy) * double(dy))));
    return r < 2147483648.0f ? int32_t(r) : INT32_MAX;
}
} // namespace

CSprite::CSprite()
{
    Clear();
}

CSprite::~CSprite()
{
    Clear();
    MemoryManager::Free(m_ppFrames);
}

int32_t CSprite::WrapFrame(int32_t frame) const
{
    if (m_NumFrames <= 0) return 0;
    int32_t f = frame % m_NumFrames;
    return f < 0 ? f + m_NumFrames : f;
}

void CSprite::FreeOwnEntries()
{
    if (m_OwnEntries && m_ppFrames != nullptr)
        for (int32_t i = 0; i < m_OwnEntryCount; ++i)
            MemoryManager::Free(m_ppFrames[i]);
    m_OwnEntries = 0;
    m_OwnEntryCount = 0;
}

void CSprite::FreeBitmaps()
{
    for (int32_t i = 0; i < m_BitmapCount; ++i)
        delete m_ppBitmaps[i];
    MemoryManager::Free(m_ppBitmaps);
    m_ppBitmaps = nullptr;
    m_BitmapCount = 0;
}

void CSprite::Clear()
{
    FreeVectorData();
    SkeletonSprite_Delete(m_pSkeletonSprite);
    m_pSkeletonSprite = nullptr;
    FreeOwnEntries();
    // Every sprite keeps its own array of entry pointers; the container's entries themselves stay.
    MemoryManager::Free(m_ppFrames);
    m_ppFrames = nullptr;
    FreeBitmaps();
    for (int32_t i = 0; i < m_TextureCount; ++i)
        if (m_pTextures[i] != -1) Texture_Free(m_pTextures[i]);
    MemoryManager::Free(m_pTextures);
    m_pTextures = nullptr;
    m_TextureCount = 0;
    m_NumFrames = 0;
    m_Kind = SPRITE_KIND_BITMAP;
    m_FromContainer = 0;
    m_Width = m_Height = 1;
    m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
    m_BBoxMode = 0;
    m_Transparent = 1;
    m_Smooth = 0;
    m_Preload = 1;
    m_Precise = 1;
    m_XOrigin = m_YOrigin = 0;
    m_CullRadius = 0;
    m_pName = nullptr;
    m_Index = 0;
    FreeMasks();
}

bool CSprite::LoadFromRecord(const uint8_t* record, uint32_t available, ContainerAllowance* allowance)
{
    Clear();
    if (record == nullptr || available < kRecordHeader) return false;
    auto word = [&](uint32_t at) { return Container_ReadI32(record + at); };
    m_Width = word(4);
    m_Height = word(8);
    m_BBoxLeft = word(12);
    m_BBoxRight = word(16);
    m_BBoxBottom = word(20);
    m_BBoxTop = word(24);
    m_Transparent = word(28) != 0;
    m_Smooth = word(32) != 0;
    m_Preload = word(36) != 0;
    m_BBoxMode = word(40);
    m_Precise = word(44) != 0;
    m_XOrigin = word(48);
    m_YOrigin = word(52);
    const int32_t frames = word(56);
    if (frames == -1)
    {
        if (available < 72) return false;
        m_Kind = word(64);
        if (m_Kind == SPRITE_KIND_VECTOR)
        {
            m_FromContainer = 1;
            return LoadVector(record + 72, available - 72, m_XOrigin, m_YOrigin, allowance);
        }
        if (m_Kind == SPRITE_KIND_SKELETAL)
        {
            // Its texts and texture are copied and read for each sprite that names the record.
            uint64_t block = available - 72;
            if (block >= 20)
                block = std::min<uint64_t>(block, 20ull + Container_ReadU32(record + 72) +
                                                      Container_ReadU32(record + 76) + Container_ReadU32(record + 80));
            if (!allowance->Charge(72 + block, "the skeleton sprites")) return false;
            // A block too short for its five words, or whose lengths run past the record, is damaged data.
            m_pSkeletonSprite = SkeletonSprite_LoadFromBlock(record + 72, available - 72);
            if (m_pSkeletonSprite == nullptr) return false;
            m_NumFrames = SPRITE_SKELETON_FRAMES;
        }
        return true;
    }
    if (frames < 0 || uint64_t(frames) * 4 + kRecordHeader + 4 > available) return false;
    if (!allowance->Charge(kRecordHeader + 4 * uint64_t(frames) + 4, "the sprite records")) return false;
    m_Kind = SPRITE_KIND_BITMAP;
    m_NumFrames = frames;
    m_ppFrames = static_cast<TexturePageEntry**>(
        MemoryManager::Alloc(sizeof(TexturePageEntry*) * size_t(std::max(frames, 1)), __FILE__, __LINE__, true));
    for (int32_t j = 0; j < frames; ++j)
    {
        const uint32_t offset = Container_ReadU32(record + kRecordHeader + 4 * j);
        if (offset == 0) continue;
        // Entries are read in place as typed records: they must lie whole in the container, on even bytes.
        uint8_t* entry = Container_At(offset, sizeof(TexturePageEntry));
        if (entry == nullptr || (offset & 1) != 0) return false;
        m_ppFrames[j] = reinterpret_cast<TexturePageEntry*>(entry);
    }
    const uint32_t masksAt = kRecordHeader + 4 * uint32_t(frames);
    const int32_t masks = word(masksAt);
    if (masks < 0) return false;
    if (masks > 0)
    {
        if (!Image_SizeAcceptable(m_Width, m_Height)) return false;
        const uint64_t rowBytes = (uint64_t(m_Width) + 7) / 8;
        const uint64_t maskBytes = rowBytes * uint64_t(m_Height);
        if (uint64_t(masks) * maskBytes > available - masksAt - 4) return false;
        if (!allowance->Charge(uint64_t(masks) * maskBytes, "the sprite masks")) return false;
        const uint8_t* bits = record + masksAt + 4;
        m_pMasks = static_cast<SpriteMask*>(
            MemoryManager::Alloc(sizeof(SpriteMask) * size_t(masks), __FILE__, __LINE__, true));
        m_MaskCount = masks;
        m_MasksPresent = 1;
        const int32_t size = m_Width * m_Height;
        for (int32_t m = 0; m < masks; ++m)
        {
            SpriteMask& mask = m_pMasks[m];
            mask.size = size;
            mask.bytes = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, false));
            for (int32_t y = 0; y < m_Height; ++y)
            {
                const uint8_t* row = bits + maskBytes * m + rowBytes * y;
                for (int32_t x = 0; x < m_Width; ++x)
                    mask.bytes[int64_t(y) * m_Width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
    }
    ComputeCullRadius();
    return true;
}

void CSprite::ComputeCullRadius()
{
    // Shapes may lie outside the image's box (drawn round their data origin): the radius reaches the farthest
    // corner of their bounds, as it did when they were read.
    if (m_Kind == SPRITE_KIND_VECTOR && m_pVectorFrames != nullptr)
    {
        int32_t left, right, top, bottom;
        Vector_OverallBounds(m_pVectorFrames.get(), &left, &right, &top, &bottom);
        m_CullRadius = Vector_CullRadius(left, right, top, bottom, m_XOrigin, m_YOrigin);
        return;
    }
    int32_t r = 0;
    for (int32_t cx : {0, m_Width})
        for (int32_t cy : {0, m_Height})
            r = std::max(r, CornerRadius(int64_t(cx) - m_XOrigin, int64_t(cy) - m_YOrigin));
    m_CullRadius = r;
}

int64_t CSprite::GetTexture(int32_t frame) const
{
    if (m_Kind != SPRITE_KIND_BITMAP || m_NumFrames <= 0) return -1;
    const int32_t f = WrapFrame(frame);
    if (UsesContainerFrames()) return TPage_GetHandle(m_ppFrames[f]);
    if (m_pTextures == nullptr || f >= m_TextureCount) return -1;
    return m_pTextures[f];
}

void CSprite::FreeTextures()
{
    for (int32_t i = 0; i < m_TextureCount; ++i)
        if (m_pTextures[i] != -1)
        {
            Texture_Free(m_pTextures[i]);
            m_pTextures[i] = -1;
        }
}

void CSprite::CreateTextures()
{
    FreeTextures();
    if (UsesContainerFrames()) return;
    MemoryManager::Free(m_pTextures);
    m_pTextures = nullptr;
    m_TextureCount = 0;
    if (m_BitmapCount <= 0) return;
    m_pTextures = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * size_t(m_BitmapCount), __FILE__,
                                                             __LINE__, false));
    m_TextureCount = m_BitmapCount;
    for (int32_t i = 0; i < m_BitmapCount; ++i)
    {
        m_pTextures[i] = Texture_CreateFromBitmap(m_ppBitmaps[i]);
        if (m_Preload && m_pTextures[i] != -1) Texture_Preload(m_pTextures[i]);
    }
}

void CSprite::BuildFrameEntries()
{
    if (UsesContainerFrames()) return;
    FreeOwnEntries();
    MemoryManager::Free(m_ppFrames);
    m_ppFrames = nullptr;
    if (m_BitmapCount <= 0) return;
    m_ppFrames = static_cast<TexturePageEntry**>(
        MemoryManager::Alloc(sizeof(TexturePageEntry*) * size_t(m_BitmapCount), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < m_BitmapCount; ++i)
    {
        // An entry of its own holds the frame's slot in 32 bits: a strip of many frames takes slots past 16 bits.
        auto* own = static_cast<OwnTexturePageEntry*>(
            MemoryManager::Alloc(sizeof(OwnTexturePageEntry), __FILE__, __LINE__, true));
        TexturePageEntry* e = &own->entry;
        const auto w = int16_t(std::min(m_ppBitmaps[i]->GetWidth(), 32767));
        const auto h = int16_t(std::min(m_ppBitmaps[i]->GetHeight(), 32767));
        const int32_t slot = i < m_TextureCount ? m_pTextures[i] : -1;
        // A texture capped below the frame holds the part of it that fits, and the entry draws that part alone:
        // beyond it the texture has no texels of the frame, only its edge spread out or, repeating, its start.
        const TextureSlot* held = Texture_GetSlot(slot);
        e->frameW = w;
        e->frameH = h;
        e->sourceW = e->drawnW = held != nullptr ? std::min(w, held->usedWidth) : w;
        e->sourceH = e->drawnH = held != nullptr ? std::min(h, held->usedHeight) : h;
        TexturePage_SetOwnSlot(own, slot);
        m_ppFrames[i] = e;
    }
    m_OwnEntries = 1;
    m_OwnEntryCount = m_BitmapCount;
}

bool CSprite::ReadBackFrames()
{
    if (m_Kind != SPRITE_KIND_BITMAP) return false;
    FreeBitmaps();
    if (m_NumFrames <= 0 || m_ppFrames == nullptr) return true;
    m_ppBitmaps = static_cast<CBitmap32**>(
        MemoryManager::Alloc(sizeof(CBitmap32*) * size_t(m_NumFrames), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < m_NumFrames; ++i)
    {
        const TexturePageEntry* e = m_ppFrames[i];
        if (e == nullptr) return false;
        // A frame with nothing opaque is trimmed to no pixels on its page: it reads back as a clear frame.
        const bool blank = e->sourceW <= 0 || e->sourceH <= 0;
        uint32_t* read = nullptr;
        if (!blank)
        {
            DeviceTexture* texture = Texture_GetDeviceTexture(TexturePage_Slot(e));
            if (texture == nullptr) return false;
            read = static_cast<uint32_t*>(Graphics_GetTexturePixels(texture, e->x, e->y, e->sourceW, e->sourceH));
            if (read == nullptr) return false;
        }
        const int32_t fw = std::max<int32_t>(e->frameW, 1), fh = std::max<int32_t>(e->frameH, 1);
        CBitmap32* frame = CBitmap32::FromColour(fw, fh, 0);
        // A frame size no image may have (a damaged entry) cannot be held: the read fails.
        if (!frame->IsValid())
        {
            delete frame;
            MemoryManager::Free(read);
            return false;
        }
        std::fill(frame->Pixels(), frame->Pixels() + int64_t(fw) * fh, 0u);
        for (int32_t y = 0; !blank && y < e->sourceH; ++y)
            for (int32_t x = 0; x < e->sourceW; ++x)
            {
                const int32_t dx = x + e->offsetX, dy = y + e->offsetY;
                if (dx < 0 || dy < 0 || dx >= fw || dy >= fh) continue;
                frame->Pixels()[int64_t(dy) * fw + dx] = read[int64_t(y) * e->sourceW + x];
            }
        MemoryManager::Free(read);
        m_ppBitmaps[i] = frame;
        m_BitmapCount = i + 1;
    }
    return true;
}

void CSprite::ComputeBoundingBox()
{
    ComputeCullRadius();
    if (m_BBoxMode == 2) return;
    bool full = false;
    if (!m_Transparent || m_BBoxMode == 1)
    {
        m_BBoxLeft = m_BBoxTop = 0;
        m_BBoxRight = m_Width - 1;
        m_BBoxBottom = m_Height - 1;
        full = true;
    }
    if (m_NumFrames == 0) m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
    if (full) return;
    if (m_Kind == SPRITE_KIND_VECTOR)
    {
        Vector_OverallBounds(m_pVectorFrames.get(), &m_BBoxLeft, &m_BBoxRight, &m_BBoxTop, &m_BBoxBottom);
        return;
    }
    int32_t left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
    for (int32_t i = 0; i < m_NumFrames && i < m_BitmapCount; ++i)
    {
        BitmapRect* r = m_ppBitmaps[i]->GetBoundingBox();
        left = std::min(left, r->left);
        top = std::min(top, r->top);
        right = std::max(right, r->right);
        bottom = std::max(bottom, r->bottom);
        MemoryManager::Free(r);
    }
    // Frames drawn from the container have their pixels on the device alone (but those a copy has read back):
    // each entry holds the part of its frame that is not clear, so its rectangle stands for the pixels' bounds.
    if (UsesContainerFrames())
        for (int32_t i = std::max(m_BitmapCount, 0); i < m_NumFrames; ++i)
            if (const TexturePageEntry* e = m_ppFrames[i]; e != nullptr && e->sourceW > 0 && e->sourceH > 0)
            {
                left = std::min<int32_t>(left, e->offsetX);
                top = std::min<int32_t>(top, e->offsetY);
                right = std::max<int32_t>(right, e->offsetX + e->sourceW - 1);
                bottom = std::max<int32_t>(bottom, e->offsetY + e->sourceH - 1);
            }
    m_BBoxLeft = left;
    m_BBoxTop = top;
    m_BBoxRight = right;
    m_BBoxBottom = bottom;
}

void CSprite::SetBoundingBoxMode(int32_t mode)
{
    if (mode < 0 || mode > 2 || mode == m_BBoxMode) return;
    m_BBoxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_BBoxMode != 2) return;
    m_BBoxLeft = left;
    m_BBoxTop = top;
    m_BBoxRight = right;
    m_BBoxBottom = bottom;
}

BitmapRect* CSprite::GetFrameBounds(int32_t frame) const
{
    auto* r = static_cast<BitmapRect*>(MemoryManager::Alloc(sizeof(BitmapRect), __FILE__, __LINE__, true));
    if (frame < 0 || frame >= m_NumFrames) return r;
    // An entry of the container holds the part of its frame that is not clear; an entry made over an own
    // bitmap spans the whole frame, so a frame with pixels of its own is measured by them.
    const bool ownPixels = !UsesContainerFrames() && frame < m_BitmapCount && m_ppBitmaps[frame] != nullptr;
    if (!ownPixels && m_ppFrames != nullptr && m_ppFrames[frame] != nullptr)
    {
        const TexturePageEntry* e = m_ppFrames[frame];
        *r = {e->offsetX, e->offsetY, e->offsetX + e->sourceW, e->offsetY + e->sourceH};
    }
    else if (m_Kind == SPRITE_KIND_VECTOR)
    {
        Vector_FrameBounds(m_pVectorFrames.get(), frame, r);
    }
    else if (ownPixels)
    {
        // The pixel box is inclusive; the bounds end one past it, as an entry's offset plus its width does.
        // A frame with nothing opaque keeps left past right at every size, 1 × 1 included.
        const CBitmap32* bitmap = m_ppBitmaps[frame];
        BitmapRect* b = bitmap->GetBoundingBox();
        const bool blank = b->left > b->right || b->top > b->bottom || !bitmap->IsValid() ||
                           (b->left == b->right && b->top == b->bottom && (bitmap->At(b->left, b->top) >> 24) == 0);
        *r = blank ? BitmapRect{std::max(bitmap->GetWidth(), 1), std::max(bitmap->GetHeight(), 1), 0, 0}
                   : BitmapRect{b->left, b->top, b->right + 1, b->bottom + 1};
        MemoryManager::Free(b);
    }
    return r;
}

TBitmap* CSprite::GetFrameBitmap(int32_t frame) const
{
    if (m_Kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= m_NumFrames || frame >= m_BitmapCount) return nullptr;
    return m_ppBitmaps[frame]->ToTBitmap();
}
