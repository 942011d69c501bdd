// Stand-in for skeleton-animated sprites until their runtime lands: no block or file gives a skeleton,
// nothing is drawn, and no skeleton has bounding boxes or collides.
#include "Files/Animation/Skeleton.h"

// Answers each skeleton call with a fixed result: both loaders return null, the frame count is
// zero, and the box and collision queries return false without looking at their arguments. An
// instance only keeps the data pointer it was given, so creating, copying or destroying one leaves
// that data untouched.
CSkeletonSprite* SkeletonSprite_LoadFromBlock(const uint8_t*, uint32_t)
{
    return nullptr;
}
CSkeletonSprite* SkeletonSprite_LoadFromFile(const char*)
{
    return nullptr;
}
void SkeletonSprite_Delete(CSkeletonSprite*) {}
void SkeletonSprite_Draw(CSkeletonSprite*, int32_t, float, float, float, float, float, uint32_t, float) {}

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* data) : m_pData(data) {}
// Copies the pointer and not the data behind it, so both instances refer to the same sprite. The
// source is read unchecked and must not be null.
CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance* source) : m_pData(source->m_pData) {}
void CSkeletonInstance::Destroy() {}
int32_t CSkeletonInstance::GetFrameCount() const
{
    return 0;
}
// The rectangle is not written, so a caller has to test the result before reading it.
bool CSkeletonInstance::GetBoundingBox(CollisionRect*, int32_t, float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::PointCollision(int32_t, float, float, float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::RectangleCollision(int32_t, float, float, float, float, float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::EllipseCollision(int32_t, float, float, float, float, float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::LineCollision(int32_t, float, float, float, float, float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::SkeletonCollision(int32_t, float, float, float, float, float, CSkeletonInstance*, int32_t,
                                          float, float, float, float, float)
{
    return false;
}
bool CSkeletonInstance::SpriteCollision(int32_t, float, float, float, float, float, const CSprite*, int32_t,
                                        const CollisionRect*, float, float, float, float, float)
{
    return false;
}
