// Motion by rule (random free place, grid snap, towards a point, to contact, outside, bounce, wrap) and the
// point and rectangle geometry tests, all in single precision.
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
using PlaceTest = bool (*)(CInstance*, float, float);

PlaceTest TestFor(bool all)
{
    return all ? Command_PlaceEmpty : Command_PlaceFree;
}

// Nearest integer, ties to even; values beyond the int32 range (and NaN) are held to it, never converted
// out of range.
int32_t RoundToInt(float value)
{
    float whole = std::nearbyint(value);
    if (!(whole > -2147483648.0f)) return std::isnan(whole) ? 0 : INT32_MIN;
    if (whole >= 2147483648.0f) return INT32_MAX;
    return int32_t(whole);
}

// Whether a step leaves a coordinate as it was (not-a-number stays not-a-number).
bool Same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The one-pixel step along a direction; false for a direction that has none (an infinity, as a real beyond
// the float range arrives, or no number), which would put the instance at a place that is none.
bool StepAlong(float direction, float* dx, float* dy)
{
    const float a = Instance_Radians(direction);
    *dx = std::cos(a);
    *dy = -std::sin(a);
    return std::isfinite(*dx) && std::isfinite(*dy);
}

int32_t StepCount(float maxDistance)
{
    return maxDistance <= 0.0f ? 1000 : RoundToInt(maxDistance);
}

// A walk to contact over a great distance soon leaves every instance it could meet behind; each step after that
// is free, and is taken without testing. Every this many steps the walk looks whether it is that far.
constexpr int32_t kGlideCheckSteps = 256;

// Whether an instance's box is the one its skeleton gives at each test rather than the box worked out from its
// position, which grows with the position along each axis.
bool BoxFromSkeleton(const CInstance* instance)
{
    if (instance->m_pSkeleton != nullptr) return true;
    const CSprite* sprite = Sprite_Data(instance->m_SpriteIndex);
    return sprite != nullptr && sprite->m_Kind == SPRITE_KIND_SKELETAL;
}

// The extreme edges of the boxes of the instances that a place test can count against the walker (none: every
// place is past them). The walk runs no code, so they stand still while it goes on.
struct Reach
{
    bool known = false;
    bool usable = false;
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};

Reach ReachOf(CInstance* walker, bool all)
{
    Reach reach;
    reach.known = true;
    if (BoxFromSkeleton(walker)) return reach;
    for (CInstance* q = Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr; q != nullptr; q = q->m_pNext)
    {
        if (q == walker || q->m_Marked || (!all && !q->m_Solid)) continue;
        if (BoxFromSkeleton(q)) return reach;
        if (q->m_BBoxDirty) q->ComputeBoundingBox();
        reach.left = std::min({reach.left, q->m_BBoxLeft, q->m_BBoxRight});
        reach.right = std::max({reach.right, q->m_BBoxLeft, q->m_BBoxRight});
        reach.top = std::min({reach.top, q->m_BBoxTop, q->m_BBoxBottom});
        reach.bottom = std::max({reach.bottom, q->m_BBoxTop, q->m_BBoxBottom});
    }
    reach.usable = true;
    return reach;
}

// Whether the walker's box has passed every box of the reach along an axis it moves on: its edges only go further
// that way with each step, so no box it could meet lies ahead.
bool PastReach(CInstance* walker, const Reach& reach, float dx, float dy)
{
    if (!std::isfinite(walker->m_X) || !std::isfinite(walker->m_Y)) return false;
    if (walker->m_BBoxDirty) walker->ComputeBoundingBox();
    return (dx > 0.0f && walker->m_BBoxLeft > reach.right) || (dx < 0.0f && walker->m_BBoxRight < reach.left) ||
           (dy > 0.0f && walker->m_BBoxTop > reach.bottom) || (dy < 0.0f && walker->m_BBoxBottom < reach.top);
}

// The steps left, each free: the same sums as the walk, up to the step that no longer moves it.
void Glide(CInstance* walker, float dx, float dy, int32_t steps)
{
    float x = walker->m_X, y = walker->m_Y;
    for (; steps > 0; --steps)
    {
        const float nx = x + dx, ny = y + dy;
        if (Same(nx, x) && Same(ny, y)) break;
        x = nx;
        y = ny;
    }
    walker->SetPosition(x, y);
}

float RoomWidth()
{
    return Run_Room != nullptr ? float(Run_Room->m_Width) : 0.0f;
}

float RoomHeight()
{
    return Run_Room != nullptr ? float(Run_Room->m_Height) : 0.0f;
}

bool HasSpriteOrMask(const CInstance* instance)
{
    return Sprite_Exists(instance->m_SpriteIndex) || Sprite_Exists(instance->m_MaskIndex);
}

// low plus a draw from the range; a range of one place (a box exactly as wide as the room) is that place.
int32_t DrawInRange(int32_t low, int32_t high, int32_t snap)
{
    int64_t range = std::min<int64_t>(std::abs(int64_t(high) - int64_t(low)), INT32_MAX);
    int32_t value = int32_t(std::min<int64_t>(int64_t(low) + (range > 0 ? Random_Int(int32_t(range)) : 0), INT32_MAX));
    if (snap > 0)
        value = int32_t(std::clamp<int64_t>(int64_t(snap) * RoundToInt(std::floor(float(value) / float(snap))),
                                            INT32_MIN, INT32_MAX));
    return value;
}

bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    float e0x = x2 - x1, e0y = y2 - y1;
    float e1x = x3 - x1, e1y = y3 - y1;
    float p0x = px - x1, p0y = py - y1;
    float d00 = e0x * e0x + e0y * e0y;
    float d01 = e0x * e1x + e0y * e1y;
    float d11 = e1x * e1x + e1y * e1y;
    float d20 = p0x * e0x + p0y * e0y;
    float d21 = p0x * e1x + p0y * e1y;
    float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f) return false;
    float inv = 1.0f / denominator;
    float u = (d00 * d21 - d20 * d01) * inv;
    float v = (d20 * d11 - d21 * d01) * inv;
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}
} // namespace

void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap)
{
    // The room's own sizes: through a float, a size near the top of the range rounds past it.
    int32_t xlow = 0, ylow = 0;
    int32_t xhigh = Run_Room != nullptr ? Run_Room->m_Width : 0, yhigh = Run_Room != nullptr ? Run_Room->m_Height : 0;
    if (HasSpriteOrMask(instance))
    {
        if (instance->m_BBoxDirty) instance->ComputeBoundingBox();
        xlow = RoundToInt(instance->m_X - float(instance->m_BBoxLeft));
        xhigh = RoundToInt(RoomWidth() + instance->m_X - float(instance->m_BBoxRight));
        ylow = RoundToInt(instance->m_Y - float(instance->m_BBoxTop));
        yhigh = RoundToInt(RoomHeight() + instance->m_Y - float(instance->m_BBoxBottom));
    }
    for (int32_t attempt = 0; attempt < 100; ++attempt)
    {
        int32_t nx = DrawInRange(xlow, xhigh, hsnap);
        int32_t ny = DrawInRange(ylow, yhigh, vsnap);
        if (Command_PlaceFree(instance, float(nx), float(ny)))
        {
            instance->SetPosition(float(nx), float(ny));
            return;
        }
    }
}

bool Command_PlaceSnapped(CInstance* instance, double hsnap, double vsnap)
{
    double x = instance->m_X, y = instance->m_Y;
    if (hsnap > 0.0 && std::fabs(x - std::nearbyint(x / hsnap) * hsnap) >= 0.001) return false;
    if (vsnap > 0.0 && std::fabs(y - std::nearbyint(y / vsnap) * vsnap) >= 0.001) return false;
    return true;
}

namespace
{
// The nearest multiple of the grid; a grid beyond the float range, or one so fine that the count of its cells is,
// gives no multiple that is a number, and the coordinate stays as it is.
float SnapTo(float value, float grid)
{
    const float snapped = std::nearbyint(value / grid) * grid;
    return std::isfinite(snapped) ? snapped : value;
}
} // namespace

void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap)
{
    float x = instance->m_X, y = instance->m_Y;
    if (hsnap > 0.0f) x = SnapTo(x, hsnap);
    if (vsnap > 0.0f) y = SnapTo(y, vsnap);
    instance->SetPosition(x, y);
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed)
{
    instance->SetHSpeed(x - instance->m_X);
    instance->SetVSpeed(y - instance->m_Y);
    instance->SetSpeed(speed);
}

void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all)
{
    PlaceTest test = TestFor(all);
    if (!test(instance, instance->m_X, instance->m_Y)) return;
    float dx = 0.0f, dy = 0.0f;
    if (!StepAlong(direction, &dx, &dy)) return;
    Reach reach;
    for (int32_t steps = StepCount(maxDistance), made = 0; steps > 0; --steps, ++made)
    {
        if (made > 0 && made % kGlideCheckSteps == 0)
        {
            if (!reach.known) reach = ReachOf(instance, all);
            if (reach.usable && PastReach(instance, reach, dx, dy))
            {
                Glide(instance, dx, dy, steps);
                return;
            }
        }
        float x = instance->m_X + dx, y = instance->m_Y + dy;
        if (!test(instance, x, y)) return;
        // A step that no longer moves it (a position past the float's precision, or one that is not a
        // number) would repeat unchanged for every step left.
        if (Same(x, instance->m_X) && Same(y, instance->m_Y)) return;
        instance->SetPosition(x, y);
    }
}

bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all)
{
    PlaceTest test = TestFor(all);
    float dx = 0.0f, dy = 0.0f;
    const bool moves = StepAlong(direction, &dx, &dy);
    int32_t steps = moves ? StepCount(maxDistance) : 0;
    bool free = test(instance, instance->m_X, instance->m_Y);
    for (int32_t made = 0; !free && made < steps; ++made)
    {
        const float x = instance->m_X + dx, y = instance->m_Y + dy;
        if (Same(x, instance->m_X) && Same(y, instance->m_Y)) break;
        instance->SetPosition(x, y);
        free = test(instance, instance->m_X, instance->m_Y);
    }
    return free;
}

void Command_MoveContactOrOutside(CInstance* instance, float direction)
{
    if (Command_PlaceFree(instance, instance->m_X, instance->m_Y))
        Command_MoveContact(instance, direction, -1.0f, false);
    else
        Command_MoveOutside(instance, direction, -1.0f, false);
}

void Command_MoveBounce(CInstance* instance, bool advanced, bool all)
{
    PlaceTest test = TestFor(all);
    bool collided = false;
    if (!test(instance, instance->m_X, instance->m_Y))
    {
        instance->SetPosition(instance->m_XPrevious, instance->m_YPrevious);
        collided = true;
    }
    if (advanced)
    {
        float base = std::nearbyint(instance->m_Direction / 10.0f) * 10.0f;
        float speed = instance->m_Speed;
        auto holds = [&](float angle)
        {
            float a = Instance_Radians(angle);
            return test(instance, instance->m_X + speed * std::cos(a), instance->m_Y - speed * std::sin(a));
        };
        float a1 = base, a2 = base;
        for (int32_t k = 1; k <= 35; ++k)
        {
            a1 = base - 10.0f * float(k);
            if (holds(a1)) break;
            collided = true;
        }
        bool upwardHeld = false;
        for (int32_t k = 1; k <= 35; ++k)
        {
            a2 = base + 10.0f * float(k);
            if (holds(a2))
            {
                upwardHeld = true;
                break;
            }
            collided = true;
        }
        if (upwardHeld && !collided) return;
        instance->SetDirection(a1 + a2 + 180.0f - base);
        return;
    }
    float x = instance->m_X, y = instance->m_Y;
    bool h = test(instance, x + instance->m_HSpeed, y);
    bool v = test(instance, x, y + instance->m_VSpeed);
    bool d = test(instance, x + instance->m_HSpeed, y + instance->m_VSpeed);
    if (!h) instance->SetHSpeed(-instance->m_HSpeed);
    if (h && v && !d)
    {
        instance->SetHSpeed(-instance->m_HSpeed);
        instance->SetVSpeed(-instance->m_VSpeed);
    }
    if (!v) instance->SetVSpeed(-instance->m_VSpeed);
}

namespace
{
// A wrap by a margin or sprite size beyond the float range (a real past it arrives as an infinity) lands at a
// place that is none: that axis stays as it is.
void WrapX(CInstance* instance, float x)
{
    if (std::isfinite(x)) instance->SetPosition(x, instance->m_Y);
}

void WrapY(CInstance* instance, float y)
{
    if (std::isfinite(y)) instance->SetPosition(instance->m_X, y);
}
} // namespace

void Command_MoveWrapMargin(CInstance* instance, bool horizontal, bool vertical, float margin)
{
    if (horizontal)
    {
        float width = RoomWidth();
        if (instance->m_X < -margin) WrapX(instance, width + instance->m_X + 2.0f * margin);
        if (instance->m_X > width + margin) WrapX(instance, instance->m_X - width - 2.0f * margin);
    }
    if (vertical)
    {
        float height = RoomHeight();
        if (instance->m_Y < -margin) WrapY(instance, height + instance->m_Y + 2.0f * margin);
        if (instance->m_Y > height + margin) WrapY(instance, instance->m_Y - height - 2.0f * margin);
    }
}

void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical)
{
    float w = 0.0f, h = 0.0f;
    if (CSprite* sprite = Sprite_Data(instance->m_SpriteIndex))
    {
        w = float(sprite->m_Width) * instance->m_ImageXScale;
        h = float(sprite->m_Height) * instance->m_ImageYScale;
    }
    if (horizontal)
    {
        float width = RoomWidth();
        if (instance->m_HSpeed < 0.0f && instance->m_X < 0.0f) WrapX(instance, width + instance->m_X + w);
        if (instance->m_HSpeed > 0.0f && instance->m_X >= width) WrapX(instance, instance->m_X - width - w);
    }
    if (vertical)
    {
        float height = RoomHeight();
        if (instance->m_VSpeed < 0.0f && instance->m_Y < 0.0f) WrapY(instance, height + instance->m_Y + h);
        if (instance->m_VSpeed > 0.0f && instance->m_Y >= height) WrapY(instance, instance->m_Y - height - h);
    }
}

// ---- Geometry tests

int32_t Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2)
{
    return x1 <= px && px <= x2 && y1 <= py && py <= y2 ? 1 : 0;
}

int32_t Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    return PointInTriangle(px, py, x1, y1, x2, y2, x3, y3) ? 1 : 0;
}

int32_t Geometry_PointInCircle(float px, float py, float cx, float cy, float r)
{
    float dx = px - cx, dy = py - cy;
    return r >= std::sqrt(dx * dx + dy * dy) ? 1 : 0;
}

int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2)
{
    float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2), st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2), dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    if (dl <= sl && sr <= dr && dt <= st && sb <= db) return 1;
    // Closed rectangles share a point exactly when both their x and their y ranges meet.
    if (sl <= dr && dl <= sr && st <= db && dt <= sb) return 2;
    return 0;
}

int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                     float x3, float y3)
{
    int32_t inside = 0;
    inside += PointInTriangle(sx1, sy1, x1, y1, x2, y2, x3, y3) ? 1 : 0;
    inside += PointInTriangle(sx2, sy1, x1, y1, x2, y2, x3, y3) ? 1 : 0;
    inside += PointInTriangle(sx2, sy2, x1, y1, x2, y2, x3, y3) ? 1 : 0;
    inside += PointInTriangle(sx1, sy2, x1, y1, x2, y2, x3, y3) ? 1 : 0;
    return inside == 4 ? 1 : (inside > 0 ? 2 : 0);
}

int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r)
{
    float nx = std::min(std::max(sx1, cx), sx2);
    float ny = std::min(std::max(sy1, cy), sy2);
    float r2 = r * r;
    auto within = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; };
    if (!within(nx, ny)) return 0;
    return within(sx1, sy1) && within(sx2, sy1) && within(sx2, sy2) && within(sx1, sy2) ? 1 : 2;
}
