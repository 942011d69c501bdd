// Sprites as instances see them: the fields that bounding boxes and collisions read, the per-pixel
// collision tests, and the per-instance state of a skeletal sprite.
#pragma once

#include <cstdint>

// Inclusive pixel edges.
struct CollisionRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

constexpr int32_t SPRITE_KIND_SKELETAL = 2;

class CSkeletonSprite;

class CSprite
{
public:
    CSprite() = default;
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Every test answers true at once for a sprite that is not precise and false for one without frames;
    // the frame wraps by the mask count.
    bool PreciseCollisionPoint(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, int32_t px, int32_t py) const;
    bool PreciseCollisionRectangle(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                                   float yscale, float angle, CollisionRect rect) const;
    bool PreciseCollisionEllipse(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, CollisionRect rect) const;
    bool PreciseCollisionLine(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale, float yscale,
                              float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool PreciseCollision(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const CSprite* other, int32_t otherFrame, const CollisionRect* otherBox,
                          int32_t otherX, int32_t otherY, float otherXScale, float otherYScale, float otherAngle) const;

    int32_t m_NumFrames = 0;
    int32_t m_BBoxLeft = 0;
    int32_t m_BBoxTop = 0;
    int32_t m_BBoxRight = 0;
    int32_t m_BBoxBottom = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_XOrigin = 0;
    int32_t m_YOrigin = 0;
    uint8_t m_Precise = 0;
    int32_t m_Kind = 0;
    CSkeletonSprite* m_pSkeletonSprite = nullptr;
    // Collision masks, one byte per pixel (non-zero = solid), width × height each, owned by the sprite.
    int32_t m_MaskCount = 0;
    uint8_t** m_ppMasks = nullptr;
};

class CSkeletonInstance
{
public:
    explicit CSkeletonInstance(CSkeletonSprite* data);
    explicit CSkeletonInstance(const CSkeletonInstance* source);
    void Destroy();

    int32_t GetFrameCount() const;
    // False when the skeleton has no bounding boxes.
    bool GetBoundingBox(CollisionRect* box, int32_t frame, float x, float y, float xscale, float yscale, float angle);
    bool PointCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool RectangleCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1,
                            float y1, float x2, float y2);
    bool EllipseCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                          float x2, float y2);
    bool LineCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                       float x2, float y2);
    bool SkeletonCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                           CSkeletonInstance* other, int32_t otherFrame, float otherX, float otherY, float otherXScale,
                           float otherYScale, float otherAngle);
    bool SpriteCollision(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                         const CSprite* sprite, int32_t spriteFrame, const CollisionRect* box, float spriteX,
                         float spriteY, float spriteXScale, float spriteYScale, float spriteAngle);

    CSkeletonSprite* m_pData;
};
