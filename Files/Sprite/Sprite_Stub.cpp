// Stand-in for the sprite table and the per-pixel tests: masks are tested pixel by pixel in room space,
// and skeletal sprites have no bounding boxes yet.
#include "Files/Sprite/Sprite_Stub.h"
#include "Files/Sprite/Sprite_Main.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Answers sprite lookups from a plain list filled by hand, and works out pixel-exact collisions
// one room pixel at a time. A precise test builds a FrameSpace from the instance's placement, then
// asks it of single pixels, mostly through AnyPixel, until one is solid. The list owns its sprites
// until Sprite_StubFreeAll deletes them. Sprite_Data and Sprite_Exists have the same signatures as
// in Sprite_Main.cpp, so one program cannot link both files. The skeleton methods answer no to
// every question.
std::vector<CSprite*> s_Sprites;

// The transform of an instance drawn with a sprite: room-space points into the sprite's frame.
struct FrameSpace
{
    // Borrowed, as is the mask: a FrameSpace lives for one test and frees neither. A null mask
    // makes every pixel empty.
    const CSprite* sprite;
    const uint8_t* mask;
    float x, y, xscale, yscale, c, s;

    FrameSpace(const CSprite* sprite_, int32_t frame, int32_t x_, int32_t y_, float xscale_, float yscale_, float angle)
        : sprite(sprite_), mask(nullptr), x(float(x_)), y(float(y_)), xscale(xscale_), yscale(yscale_)
    {
        float a = float(double(angle) * 3.1415927410125732 / 180.0);
        c = std::cos(a);
        s = std::sin(a);
        if (sprite->m_MaskCount > 0 && sprite->m_ppMasks != nullptr)
        {
            // The frame number wraps round the masks in both directions: with 4 masks, frame 5
            // takes mask 1, and frame -1 gives a remainder of -1, which becomes 3.
            int32_t index = frame % sprite->m_MaskCount;
            if (index < 0) index += sprite->m_MaskCount;
            mask = sprite->m_ppMasks[index];
        }
    }

    bool Solid(int32_t px, int32_t py) const
    {
        // A zero scale has no inverse, so this check must come before the divisions below.
        if (mask == nullptr || xscale == 0.0f || yscale == 0.0f) return false;
        float dx = float(px) - x, dy = float(py) - y;
        // Undoes the instance's rotation first and its scale after, the reverse of drawing. With
        // angle 0, xscale 2 and an x origin of 8, a pixel 10 to the right of the instance lands in
        // column 10 / 2 + 8 = 13.
        float lx = dx * c - dy * s, ly = dx * s + dy * c;
        // Floor, not a plain cast: -0.5 must become -1 and fall outside, where truncation would
        // count it as column 0.
        int32_t fx = int32_t(std::floor(lx / xscale + float(sprite->m_XOrigin)));
        int32_t fy = int32_t(std::floor(ly / yscale + float(sprite->m_YOrigin)));
        if (fx < 0 || fy < 0 || fx >= sprite->m_Width || fy >= sprite->m_Height) return false;
        return mask[size_t(fy) * size_t(sprite->m_Width) + size_t(fx)] != 0;
    }
};

// Walks the pixels of a rectangle clipped to the box; stops at the first for which the test is true.
template <typename Test> bool AnyPixel(const CollisionRect* box, CollisionRect rect, Test test)
{
    // Both rectangles include their right and bottom edges. When they do not overlap, left passes
    // right or top passes bottom, the loops do not run and the answer is false.
    int32_t left = std::max(rect.left, box->left), right = std::min(rect.right, box->right);
    int32_t top = std::max(rect.top, box->top), bottom = std::min(rect.bottom, box->bottom);
    for (int32_t py = top; py <= bottom; ++py)
        for (int32_t px = left; px <= right; ++px)
            if (test(px, py)) return true;
    return false;
}
} // namespace

CSprite::~CSprite()
{
    // The masks go before the array that holds their pointers.
    for (int32_t i = 0; i < m_MaskCount && m_ppMasks != nullptr; ++i)
        MemoryManager::Free(m_ppMasks[i]);
    MemoryManager::Free(m_ppMasks);
}

bool CSprite::PreciseCollisionPoint(int32_t frame, const CollisionRect*, int32_t x, int32_t y, float xscale,
                                    float yscale, float angle, int32_t px, int32_t py) const
{
    // Without precise masks the answer is yes, and the box given is not looked at. This comes
    // before the frame check, so such a sprite answers yes even with no frames.
    if (!m_Precise) return true;
    if (m_NumFrames <= 0) return false;
    return FrameSpace(this, frame, x, y, xscale, yscale, angle).Solid(px, py);
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                                        float yscale, float angle, CollisionRect rect) const
{
    if (!m_Precise) return true;
    if (m_NumFrames <= 0) return false;
    FrameSpace space(this, frame, x, y, xscale, yscale, angle);
    return AnyPixel(box, rect, [&](int32_t px, int32_t py) { return space.Solid(px, py); });
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                                      float yscale, float angle, CollisionRect rect) const
{
    if (!m_Precise) return true;
    if (m_NumFrames <= 0) return false;
    FrameSpace space(this, frame, x, y, xscale, yscale, angle);
    double mx = (rect.left + rect.right) / 2.0, my = (rect.top + rect.bottom) / 2.0;
    // Half axes of at least 1 keep the divisions below defined: a rectangle with left and right
    // both 10 gets hx 1, and its only column gives ex 0.
    double hx = std::max(1.0, (rect.right - rect.left) / 2.0), hy = std::max(1.0, (rect.bottom - rect.top) / 2.0);
    return AnyPixel(box, rect,
                    [&](int32_t px, int32_t py)
                    {
                        double ex = (px - mx) / hx, ey = (py - my) / hy;
                        return ex * ex + ey * ey <= 1.0 && space.Solid(px, py);
                    });
}

bool CSprite::PreciseCollisionLine(int32_t frame, const CollisionRect*, int32_t x, int32_t y, float xscale,
                                   float yscale, float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    if (!m_Precise) return true;
    if (m_NumFrames <= 0) return false;
    FrameSpace space(this, frame, x, y, xscale, yscale, angle);
    // One step for each pixel of the longer axis, so the walk leaves no gaps. From (0,0) to (4,2)
    // it tests (0,0), (1,1), (2,1), (3,2) and (4,2).
    int32_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int32_t i = 0; i <= steps; ++i)
    {
        // A line of no length has 0 steps: its single point is tested once, without dividing by
        // zero.
        double t = steps == 0 ? 0.0 : double(i) / steps;
        int32_t px = int32_t(std::lround(x1 + (x2 - x1) * t)), py = int32_t(std::lround(y1 + (y2 - y1) * t));
        if (space.Solid(px, py)) return true;
    }
    return false;
}

bool CSprite::PreciseCollision(int32_t frame, const CollisionRect* box, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, const CSprite* other, int32_t otherFrame,
                               const CollisionRect* otherBox, int32_t otherX, int32_t otherY, float otherXScale,
                               float otherYScale, float otherAngle) const
{
    // Unlike the tests above, this one has no early yes: an imprecise sprite counts as solid at
    // every pixel, but the boxes must still share one.
    if (m_NumFrames <= 0 || other->m_NumFrames <= 0) return false;
    FrameSpace mine(this, frame, x, y, xscale, yscale, angle);
    FrameSpace theirs(other, otherFrame, otherX, otherY, otherXScale, otherYScale, otherAngle);
    return AnyPixel(box, *otherBox,
                    [&](int32_t px, int32_t py)
                    {
                        bool a = m_Precise ? mine.Solid(px, py) : true;
                        bool b = other->m_Precise ? theirs.Solid(px, py) : true;
                        return a && b;
                    });
}

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* data) : m_pData(data) {}
CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance* source) : m_pData(source->m_pData) {}
void CSkeletonInstance::Destroy() {}
int32_t CSkeletonInstance::GetFrameCount() const
{
    return 0;
}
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

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

CSprite* Sprite_Data(int32_t index)
{
    // The negative check comes first, since the cast would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= s_Sprites.size()) return nullptr;
    return s_Sprites[size_t(index)];
}

int32_t Sprite_StubAdd(CSprite* sprite)
{
    // Entries are not removed one by one, so an index stays good until Sprite_StubFreeAll, after
    // which numbering starts again at 0.
    s_Sprites.push_back(sprite);
    return int32_t(s_Sprites.size() - 1);
}

void Sprite_StubFreeAll()
{
    for (CSprite* sprite : s_Sprites)
        delete sprite;
    s_Sprites.clear();
}
