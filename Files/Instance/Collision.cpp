// The lazily computed bounding box of an instance and the point, rectangle, ellipse, line and instance
// tests: every test rejects by the box before asking the mask or the skeleton for a precise answer.
#include "Files/Base/Checked.h"
#include "Files/Base/Profiler.h"
#include "Files/Instance/Instance.h"
#include "Files/Animation/Skeleton.h"
#include "Files/Sprite/Sprite_Main.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.1415927410125732;

// Nearest integer, ties to even.
// Box edges are held one inside the ends of the integer range, so that an instance sent beyond it keeps a box on
// the side it went to and every edge test (edge + 1) stays defined; differences of edges are taken in 64 bits.
constexpr int32_t kBoxLimit = INT32_MAX - 1;

inline int32_t Round(double value)
{
    return Real_ClampInt32(std::nearbyint(value), -kBoxLimit, kBoxLimit);
}

inline CollisionRect BoxOf(const CInstance* instance)
{
    return {instance->m_BBoxLeft, instance->m_BBoxTop, instance->m_BBoxRight, instance->m_BBoxBottom};
}

// The frame that is drawn: the index rounded down, 0 for one that is no number or beyond the integer range.
inline int32_t Frame(const CInstance* instance)
{
    const double frame = std::floor(double(instance->m_ImageIndex));
    return Real_FitsInt32(frame) ? int32_t(frame) : 0;
}

inline SkeletonPose PoseOf(const CInstance* instance)
{
    return {Frame(instance), instance->m_X, instance->m_Y, instance->m_ImageXScale, instance->m_ImageYScale,
            instance->m_ImageAngle};
}

inline SpritePlacement PlacementOf(const CInstance* instance)
{
    return {Frame(instance),
            BoxOf(instance),
            Round(instance->m_X),
            Round(instance->m_Y),
            instance->m_ImageXScale,
            instance->m_ImageYScale,
            instance->m_ImageAngle};
}

// The mask sprite when it exists and has frames.
inline CSprite* MaskWithFrames(const CInstance* instance)
{
    CSprite* sprite = Sprite_Data(instance->GetMaskSpriteIndex());
    return sprite != nullptr && sprite->m_NumFrames > 0 ? sprite : nullptr;
}

inline bool BoxesOverlap(const CInstance* a, const CInstance* b)
{
    return b->m_BBoxLeft < a->m_BBoxRight + 1 && a->m_BBoxLeft < b->m_BBoxRight + 1 &&
           b->m_BBoxTop < a->m_BBoxBottom + 1 && a->m_BBoxTop < b->m_BBoxBottom + 1;
}

// Rectangle given by two corners in any order against the box. A corner that is no number lies nowhere:
// every comparison with it is false, so it is turned away first. The edges are compared as they are, in double
// precision: far out a float is coarser than a box, and the far edge taken to a float may fall on the near one.
inline bool MissesBox(const CInstance* i, float x1, float y1, float x2, float y2)
{
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return true;
    return std::min(x1, x2) >= double(i->m_BBoxRight) + 1 || double(i->m_BBoxLeft) > std::max(x1, x2) ||
           std::min(y1, y2) >= double(i->m_BBoxBottom) + 1 || double(i->m_BBoxTop) > std::max(y1, y2);
}

inline CollisionRect RoundedRect(float x1, float y1, float x2, float y2)
{
    return {Round(std::min(x1, x2)), Round(std::min(y1, y2)), Round(std::max(x1, x2)), Round(std::max(y1, y2))};
}

bool InEllipse(const CollisionRect& e, int32_t px, int32_t py)
{
    // Whole halves, as the integer box has them; in 64 bits, so that no box overflows.
    double mx = double((int64_t(e.left) + e.right) / 2), hx = double((int64_t(e.right) - e.left) / 2);
    double my = double((int64_t(e.top) + e.bottom) / 2), hy = double((int64_t(e.bottom) - e.top) / 2);
    // A half of 0 (a box two pixels across) has both its columns, or rows, on the axis; dividing by it would
    // leave no point inside, and would take a point beyond them for one on the axis.
    if ((hx == 0 && (px < e.left || px > e.right)) || (hy == 0 && (py < e.top || py > e.bottom))) return false;
    double dx = hx != 0 ? (px - mx) / hx : 0.0, dy = hy != 0 ? (py - my) / hy : 0.0;
    return dx * dx + dy * dy <= 1.0;
}
} // namespace

void CInstance::ComputeBoundingBox()
{
    const ProfilerScope marker(PROFILER_KIND_STAGE, PROFILER_STAGE_COMPUTE_BOUNDING_BOX);
    CSprite* sprite = Sprite_Data(GetMaskSpriteIndex());
    if (sprite == nullptr)
    {
        m_BBoxLeft = m_BBoxRight = Real_ClampInt32(m_X, -kBoxLimit, kBoxLimit);
        m_BBoxTop = m_BBoxBottom = Real_ClampInt32(m_Y, -kBoxLimit, kBoxLimit);
        m_Precise = 0;
        m_BBoxDirty = 0;
        if (m_Grid.epoch != 0) CollisionGrid_Touch(this);
        return;
    }
    // A manual box may span the whole integer range: its sizes and its edges less the origin take 64 bits.
    const int64_t L = sprite->m_BBoxLeft, T = sprite->m_BBoxTop, R = sprite->m_BBoxRight, B = sprite->m_BBoxBottom;
    const int64_t ox = sprite->m_XOrigin, oy = sprite->m_YOrigin;
    const double xs = m_ImageXScale, ys = m_ImageYScale, x = m_X, y = m_Y;
    if (m_ImageAngle == 0.0f)
    {
        // The far edges are measured from the near ones before either is held to the range: a box that lies
        // beyond it is held there empty, where one measured from its held edge would be stretched back into
        // the range and met by every other box held there.
        const int64_t w = R - L + 1, h = B - T + 1;
        double left = std::nearbyint(double(L - ox) * xs + x);
        double right = std::nearbyint(double(w) * xs + left);
        if (left > right) std::swap(left, right);
        double top = std::nearbyint(double(T - oy) * ys + y);
        double bottom = std::nearbyint(double(h) * ys + top);
        if (top > bottom) std::swap(top, bottom);
        m_BBoxLeft = Round(left);
        m_BBoxRight = Round(right) - 1;
        m_BBoxTop = Round(top);
        m_BBoxBottom = Round(bottom) - 1;
    }
    else
    {
        double x1 = float(double(std::min(L, R) - ox) * xs), x2 = float(double(std::max(L, R) - ox + 1) * xs);
        double y1 = float(double(std::min(T, B) - oy) * ys), y2 = float(double(std::max(T, B) - oy + 1) * ys);
        float a = float(double(m_ImageAngle) * kPi / 180.0);
        double c = std::cos(a), s = std::sin(a);
        m_BBoxLeft = Round(x + std::min(c * x1, c * x2) + std::min(s * y1, s * y2));
        m_BBoxRight = Round(x + std::max(c * x1, c * x2) + std::max(s * y1, s * y2)) - 1;
        m_BBoxTop = Round(y + std::min(c * y1, c * y2) - std::max(s * x1, s * x2));
        m_BBoxBottom = Round(y + std::max(c * y1, c * y2) - std::min(s * x1, s * x2)) - 1;
    }
    m_Precise = sprite->m_Precise;
    m_BBoxDirty = 0;
    if (m_Grid.epoch != 0) CollisionGrid_Touch(this);
}

bool CInstance::RefreshSkeletonBox()
{
    CSkeletonInstance* skeleton = GetSkeletonInstance();
    if (skeleton == nullptr) return false;
    CollisionRect box;
    if (!skeleton->GetBoundingBox(&box, Frame(this), m_X, m_Y, m_ImageXScale, m_ImageYScale, m_ImageAngle))
    {
        // The sprite's box applies; one the polygons left, before the pose took the last of them away, does not.
        m_BBoxDirty = 1;
        return false;
    }
    m_BBoxLeft = box.left;
    m_BBoxTop = box.top;
    m_BBoxRight = box.right;
    m_BBoxBottom = box.bottom;
    m_BBoxDirty = 0;
    m_Precise = 1;
    return true;
}

void CInstance::PrepareBox()
{
    RefreshSkeletonBox();
    if (m_BBoxDirty) ComputeBoundingBox();
}

bool CInstance::CollidesWithPoint(float px, float py, bool precise)
{
    PrepareBox();
    if (MissesBox(this, px, py, px, py)) return false;
    if (m_Marked) return false;
    CSprite* sprite = MaskWithFrames(this);
    if (sprite == nullptr) return false;
    if (!precise || !sprite->m_Precise) return true;
    if (m_pSkeleton != nullptr)
        return m_pSkeleton->CollidesWithPoint(PoseOf(this), px, py);
    return sprite->CollidePoint(PlacementOf(this), Round(px), Round(py));
}

bool CInstance::CollidesWithRectangle(float x1, float y1, float x2, float y2, bool precise)
{
    PrepareBox();
    if (MissesBox(this, x1, y1, x2, y2)) return false;
    if (m_Marked) return false;
    if (!precise || !m_Precise) return true;
    CSprite* sprite = MaskWithFrames(this);
    if (sprite == nullptr) return false;
    if (m_pSkeleton != nullptr)
        return m_pSkeleton->CollidesWithRectangle(PoseOf(this), x1, y1, x2, y2);
    return sprite->CollideRectangle(PlacementOf(this), RoundedRect(x1, y1, x2, y2));
}

bool CInstance::CollidesWithEllipse(float x1, float y1, float x2, float y2, bool precise)
{
    PrepareBox();
    if (MissesBox(this, x1, y1, x2, y2)) return false;
    if (m_Marked) return false;
    if (Round(x1) == Round(x2) || Round(y1) == Round(y2)) return CollidesWithRectangle(x1, y1, x2, y2, precise);
    CollisionRect e = RoundedRect(x1, y1, x2, y2);
    float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    bool touches = (double(m_BBoxLeft) <= cx && cx <= double(m_BBoxRight)) ||
                   (double(m_BBoxTop) <= cy && cy <= double(m_BBoxBottom)) || InEllipse(e, m_BBoxLeft, m_BBoxTop) ||
                   InEllipse(e, m_BBoxLeft, m_BBoxBottom) || InEllipse(e, m_BBoxRight, m_BBoxTop) ||
                   InEllipse(e, m_BBoxRight, m_BBoxBottom);
    if (!touches) return false;
    if (!precise || !m_Precise) return true;
    CSprite* sprite = MaskWithFrames(this);
    if (sprite == nullptr) return false;
    if (m_pSkeleton != nullptr)
        return m_pSkeleton->CollidesWithEllipse(PoseOf(this), e);
    return sprite->CollideEllipse(PlacementOf(this), e);
}

bool CInstance::CollidesWithLine(float x1, float y1, float x2, float y2, bool precise)
{
    PrepareBox();
    if (MissesBox(this, x1, y1, x2, y2)) return false;
    if (m_Marked) return false;
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The box test above keeps a vertical segment out of both clips, so neither divides by zero. The heights
    // at the box's columns are worked out in double precision: the product of a far end's distance and the
    // segment's rise passes the float range long before either does. A level segment keeps its height, even
    // from an end beyond the float range; a sloped one from there has no height at the box and meets nothing.
    // The edges are compared as they are, as in the box test.
    const double left = m_BBoxLeft, right = double(m_BBoxRight) + 1;
    if (left > x1)
    {
        if (y1 != y2) y1 = float(double(y1) + (left - x1) * (double(y2) - y1) / (double(x2) - x1));
        x1 = float(left);
    }
    if (x2 > right)
    {
        if (y1 != y2) y2 = float(double(y2) + (right - x2) * (double(y2) - y1) / (double(x2) - x1));
        x2 = float(right);
    }
    if (std::isnan(y1) || std::isnan(y2)) return false;
    const double top = m_BBoxTop, bottom = double(m_BBoxBottom) + 1;
    if ((top > y1 && top > y2) || (bottom <= y1 && bottom <= y2)) return false;
    if (!precise || !m_Precise) return true;
    CSprite* sprite = MaskWithFrames(this);
    if (sprite == nullptr) return false;
    if (m_pSkeleton != nullptr)
        return m_pSkeleton->CollidesWithLine(PoseOf(this), x1, y1, x2, y2);
    return sprite->CollideLine(PlacementOf(this), Round(x1), Round(y1), Round(x2), Round(y2));
}

bool CInstance::SkeletonCollision(CInstance* other, bool precise)
{
    PrepareBox();
    other->PrepareBox();
    if (!BoxesOverlap(this, other)) return false;
    CSprite* otherMask = MaskWithFrames(other);
    if (otherMask == nullptr) return false;
    CSprite* ownSprite = Sprite_Data(m_SpriteIndex);
    // A skeleton kept after its sprite went missing is tested as if the sprite were precise.
    bool ownPrecise = ownSprite == nullptr || ownSprite->m_Precise;
    if (!precise || (!ownPrecise && !otherMask->m_Precise)) return true;
    if (other->m_pSkeleton != nullptr)
        return m_pSkeleton->CollidesWithSkeleton(PoseOf(this), other->m_pSkeleton, PoseOf(other));
    CSprite* otherSprite = Sprite_Data(other->m_SpriteIndex);
    if (otherSprite == nullptr) otherSprite = otherMask;
    CollisionRect otherBox = BoxOf(other);
    return m_pSkeleton->CollidesWithSprite(PoseOf(this), otherSprite, otherBox, Frame(other), other->m_X, other->m_Y,
                                          other->m_ImageXScale, other->m_ImageYScale, other->m_ImageAngle);
}

bool CInstance::CollidesWithInstance(CInstance* other, bool precise)
{
    const ProfilerScope marker(PROFILER_KIND_STAGE, PROFILER_STAGE_COLLISION_INSTANCE);
    if (other == this || m_Marked || other->m_Marked) return false;
    if (GetSkeletonInstance() != nullptr) return SkeletonCollision(other, precise);
    if (other->GetSkeletonInstance() != nullptr) return other->SkeletonCollision(this, precise);
    if (m_BBoxDirty) ComputeBoundingBox();
    if (other->m_BBoxDirty) other->ComputeBoundingBox();
    if (!BoxesOverlap(this, other)) return false;
    CSprite* mine = MaskWithFrames(this);
    CSprite* theirs = MaskWithFrames(other);
    if (mine == nullptr || theirs == nullptr) return false;
    if (!precise || (!mine->m_Precise && !theirs->m_Precise)) return true;
    return mine->CollideSprite(PlacementOf(this), theirs, PlacementOf(other));
}
