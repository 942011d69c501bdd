// Skeleton-animated sprites as the sprite and instance code reach them: the sprite's skeleton data, loaded
// from a SPRT block or a ".json" file, drawn on behalf of an instance, and the per-instance pose with its
// collision tests.
#pragma once

#include "Files/Sprite/Sprite_Class.h"

#include <cstdint>

class CSkeletonSprite;

// Null when the block or the file holds no usable skeleton.
CSkeletonSprite* SkeletonSprite_LoadFromBlock(const uint8_t* block, uint32_t size);
CSkeletonSprite* SkeletonSprite_LoadFromFile(const char* path);
void SkeletonSprite_Delete(CSkeletonSprite* skeleton);
void SkeletonSprite_Draw(CSkeletonSprite* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);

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
