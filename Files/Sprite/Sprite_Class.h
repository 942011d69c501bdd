// One sprite asset: an animated image with an origin, a bounding box, collision masks and a way to reach
// each frame's pixels on the device. Bitmap sprites draw from texture-page entries, vector sprites from
// triangulated shapes, skeleton sprites through their skeleton.
#pragma once

#include <cstdint>
#include <memory>

class CBitmap32;
class ContainerAllowance;
class TBitmap;
class IBitmapLoader;
class CSkeletonSprite;
struct TexturePageEntry;
struct BitmapRect;
struct VectorResources;
struct VectorFrames;

// Inclusive pixel edges.
struct CollisionRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Where an instance puts a sprite for the collision tests: position rounded by the caller, the box in room
// coordinates, scales and the angle in degrees.
struct SpritePlacement
{
    int32_t frame;
    CollisionRect box;
    int32_t x, y;
    float xscale, yscale, angle;
};

constexpr int32_t SPRITE_KIND_BITMAP = 0;
constexpr int32_t SPRITE_KIND_VECTOR = 1;
constexpr int32_t SPRITE_KIND_SKELETAL = 2;
constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

// One byte per pixel, width × height, 1 = solid.
struct SpriteMask
{
    int32_t size;
    uint8_t* bytes;
};

class CSprite
{
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Clear();
    // Fills the sprite from its SPRT record; false when the record does not fit in the container or what it
    // reads runs the chunk's allowance out.
    bool LoadFromRecord(const uint8_t* record, uint32_t available, ContainerAllowance* allowance);

    // Texture value of a frame: -1, an own texture slot, or a texture-page handle.
    int64_t GetTexture(int32_t frame) const;
    void CreateTextures();
    void FreeTextures();
    void BuildFrameEntries();
    bool ReadBackFrames();
    void ComputeCullRadius();
    void ComputeBoundingBox();
    void SetBoundingBoxMode(int32_t mode);
    void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A new rectangle in engine memory owned by the caller, its right and bottom one past the frame's pixels;
    // zeros for a frame outside the frames, left past right for a frame with nothing opaque.
    BitmapRect* GetFrameBounds(int32_t frame) const;
    TBitmap* GetFrameBitmap(int32_t frame) const;
    int32_t WrapFrame(int32_t frame) const;
    // True when the frames are the container's texture-page entries.
    bool UsesContainerFrames() const { return m_ppFrames != nullptr && !m_OwnEntries; }

    // Collision masks.
    void FreeMasks();
    void BuildMask(const SpriteMask* other, SpriteMask* target, const CBitmap32* bitmap, int32_t bboxMode,
                   int32_t kind, int32_t tolerance) const;
    void BuildMasks();
    void SetPrecise(bool precise);
    void SetCollisionMask(bool separate, int32_t bboxMode, CollisionRect rect, int32_t kind, int32_t tolerance);
    bool CollidePoint(const SpritePlacement& p, int32_t px, int32_t py) const;
    bool CollideRectangle(const SpritePlacement& p, CollisionRect rect) const;
    bool CollideEllipse(const SpritePlacement& p, CollisionRect rect) const;
    bool CollideLine(const SpritePlacement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollideSprite(const SpritePlacement& p, const CSprite* other, const SpritePlacement& q) const;

    // Drawing; colours are engine colours, -1 white; angles in degrees.
    void DrawSimple(int32_t frame, float x, float y);
    void Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                   float left, float top, float width, float height, uint32_t colour, float alpha);
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);

    // Run-time images.
    bool LoadFromFile(const char* path, int32_t imageCount, bool precise, bool removeBackground, bool smooth,
                      bool preload, int32_t xOrigin, int32_t yOrigin, int32_t conversionMode);
    bool LoadFromBytes(const uint8_t* bytes, int32_t size, int32_t imageCount, bool precise, bool removeBackground,
                       bool smooth, int32_t xOrigin, int32_t yOrigin, int32_t conversionMode);
    bool LoadFromImage(const uint32_t* pixels, int32_t width, int32_t height, int32_t imageCount, bool precise,
                       bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin, int32_t conversionMode);
    void LoadStrip(IBitmapLoader* loader, bool removeBackground, bool smooth, int32_t imageCount,
                   int32_t conversionMode);
    void LoadFrames(IBitmapLoader* loader, bool removeBackground, bool smooth);
    void Assign(const CSprite* source);
    void CreateFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin, int32_t conversionMode);
    void AddFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth, int32_t conversionMode);
    void Merge(const CSprite* other);
    void SetAlphaFromSprite(const CSprite* other);

    // Vector sprites.
    // A block read from the container is charged to the container's allowance: the bytes read, and the masks it
    // makes; false when the allowance runs out.
    bool LoadVector(const uint8_t* data, uint32_t size, int32_t xOrigin, int32_t yOrigin,
                    ContainerAllowance* allowance = nullptr);
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);
    void FreeVectorData();
    void DrawVector(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
    void DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, float left, float top,
                         float width, float height, uint32_t colour, float alpha);
    void SetVectorMasks(const uint8_t* const* blocks, const int32_t* lengths, int32_t count);

    int32_t m_BBoxMode = 0;
    int32_t m_BBoxLeft = 0;
    int32_t m_BBoxTop = 0;
    int32_t m_BBoxRight = 0;
    int32_t m_BBoxBottom = 0;
    int32_t m_NumFrames = 0;
    int32_t m_Width = 1;
    int32_t m_Height = 1;
    int32_t m_XOrigin = 0;
    int32_t m_YOrigin = 0;
    int32_t m_CullRadius = 0;
    uint8_t m_Precise = 1;
    uint8_t m_MasksPresent = 0;
    uint8_t m_Transparent = 1;
    uint8_t m_Smooth = 0;
    uint8_t m_Preload = 1;
    uint8_t m_OwnEntries = 0;
    int32_t m_OwnEntryCount = 0;
    int32_t m_MaskCount = 0;
    SpriteMask* m_pMasks = nullptr;
    int32_t m_BitmapCount = 0;
    CBitmap32** m_ppBitmaps = nullptr;
    int32_t m_TextureCount = 0;
    int32_t* m_pTextures = nullptr;
    TexturePageEntry** m_ppFrames = nullptr;
    CSkeletonSprite* m_pSkeletonSprite = nullptr;
    const char* m_pName = nullptr;
    int32_t m_Index = 0;
    int32_t m_Kind = SPRITE_KIND_BITMAP;
    uint8_t m_FromContainer = 0;
    std::unique_ptr<VectorResources> m_pVectorResources;
    int32_t m_VectorResourceCount = 0;
    std::unique_ptr<VectorFrames> m_pVectorFrames;

private:
    void FreeOwnEntries();
    void FreeBitmaps();
    // Textures, entries, bounding box and masks after the own bitmaps changed.
    void RebuildFromBitmaps();
    void DrawFailed() const;
    bool Culled(float x, float y, double rx, double ry) const;
};
