// Collision masks: building them from frames, shapes and tolerance, and the per-pixel tests of a placed
// sprite against a point, a rectangle, an ellipse, a line and another placed sprite.
#include "Files/Base/Checked.h"
#include "Files/Base/PixelRuns.h"
#include "Files/Base/Profiler.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/ImageLimits.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Room pixels into the frame of a placed sprite, with the single- and double-precision steps the tests
// depend on; a non-finite result (a scale of 0) maps nowhere.
struct FrameMap
{
    const CSprite* sprite;
    const SpriteMask* mask;
    float s, c, xscale, yscale;
    int32_t x, y;

    FrameMap(const CSprite* sprite_, const SpritePlacement& p) : sprite(sprite_), mask(nullptr)
    {
        const float a = float(-double(p.angle) * 3.141592653589793 / 180.0);
        s = std::sin(a);
        c = std::cos(a);
        xscale = p.xscale;
        yscale = p.yscale;
        x = p.x;
        y = p.y;
        if (sprite->m_MasksPresent && sprite->m_MaskCount > 0)
        {
            int32_t i = p.frame % sprite->m_MaskCount;
            if (i < 0) i += sprite->m_MaskCount;
            mask = &sprite->m_pMasks[i];
        }
    }

    bool SolidAt(double u, double v) const
    {
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        const double fu = std::floor(u), fv = std::floor(v);
        if (fu < 0 || fv < 0 || fu >= sprite->m_Width || fv >= sprite->m_Height) return false;
        const int64_t at = int64_t(fv) * sprite->m_Width + int64_t(fu);
        return mask != nullptr && at < mask->size && mask->bytes[at] == 1;
    }

    bool Rotated(double px, double py) const
    {
        const float dx = float(px - x), dy = float(py - y);
        const float u = float((double(dy) * s + double(dx) * c) / xscale + sprite->m_XOrigin);
        const float v = float((double(dy) * c - double(dx) * s) / yscale + sprite->m_YOrigin);
        return SolidAt(u, v);
    }

    // Unturned (a sine of exactly 0), the mapping's u depends on the column alone and v on the row alone: the
    // terms of the other coordinate are zeros, so these give what Rotated does.
    bool Unturned() const { return s == 0.0f; }
    float Column(double px) const
    {
        return float((double(0.0f) * s + double(float(px - x)) * c) / xscale + sprite->m_XOrigin);
    }
    float Row(double py) const
    {
        return float((double(float(py - y)) * c - double(0.0f) * s) / yscale + sprite->m_YOrigin);
    }
    // The keys of the image pixel a room place maps to (LineKey, rounded down).
    std::pair<int32_t, int32_t> Keys(double px, double py) const;
    bool SolidPixel(int32_t u, int32_t v) const
    {
        if (u < 0 || v < 0 || u >= sprite->m_Width || v >= sprite->m_Height) return false;
        const int64_t at = int64_t(v) * sprite->m_Width + u;
        return mask != nullptr && at < mask->size && mask->bytes[at] == 1;
    }
};

std::pair<int32_t, int32_t> FrameMap::Keys(double px, double py) const
{
    return {LineKey(Column(px), sprite->m_Width, false), LineKey(Row(py), sprite->m_Height, false)};
}

// The columns of a single-sprite walk by runs, each visited over the rows' runs until the visit answers true;
// the keys' second halves are unused.
template <typename Visit> bool AnyImageRun(const FrameMap& m, const CollisionRect& region, Visit visit)
{
    const std::vector<PixelRun> rows =
        RunsOf(region.top, region.bottom, [&](int64_t py) { return std::pair(m.Keys(0, py).second, 0); });
    return AnyRun(
        region.left, region.right, [&](int64_t px) { return std::pair(m.Keys(px, 0).first, 0); },
        [&](const PixelRun& column)
        {
            for (const PixelRun& row : rows)
                if (m.SolidPixel(column.key.first, row.key.first) && visit(column, row)) return true;
            return false;
        });
}

// Whether a walk of the span from..to over an image of the given size is better done by runs: when the span
// is more than twice the image, so that runs of two pixels or more are likely; a plain walk stops at the
// first solid pixel without working out the runs beyond it.
bool ByRuns(int64_t from, int64_t to, int64_t size)
{
    return to - from + 1 > 2 * size;
}

bool Unrotated(float angle)
{
    return std::fabs(angle) < 0.0001f;
}

// The room pixels that can map into the image of a placed sprite: its corners, scaled and turned into the
// room, with a margin for the rounding of the mapping. A manual box may reach far beyond the image and no
// pixel out there can be solid, so the walks keep within this. Columns and rows from -1 are taken in, as the
// pair test truncates (-0.5 is column 0); a mapping that is not finite leaves the walk as it was.
CollisionRect ImageReach(const FrameMap& m)
{
    const CSprite* sprite = m.sprite;
    const double s = m.s, c = m.c;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL, extent = 0.0;
    for (double u : {-1.0, double(sprite->m_Width)})
        for (double v : {-1.0, double(sprite->m_Height)})
        {
            const double du = (u - sprite->m_XOrigin) * m.xscale, dv = (v - sprite->m_YOrigin) * m.yscale;
            const double dx = du * c - dv * s, dy = du * s + dv * c;
            left = std::min(left, dx);
            right = std::max(right, dx);
            top = std::min(top, dy);
            bottom = std::max(bottom, dy);
            extent = std::max({extent, std::fabs(dx), std::fabs(dy)});
        }
    if (!std::isfinite(extent)) return {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const double margin = 2.0 + 1e-5 * (extent + std::fabs(double(m.x)) + std::fabs(double(m.y)));
    return {Real_ClampInt32(std::floor(m.x + left - margin)), Real_ClampInt32(std::floor(m.y + top - margin)),
            Real_ClampInt32(std::ceil(m.x + right + margin)), Real_ClampInt32(std::ceil(m.y + bottom + margin))};
}

// The region a walk covers: the placement's box and the rectangle, within the reach of the image.
CollisionRect WalkRegion(const CollisionRect& box, const CollisionRect& rect, const CollisionRect& reach)
{
    return {std::max({box.left, rect.left, reach.left}), std::max({box.top, rect.top, reach.top}),
            std::min({box.right, rect.right, reach.right}), std::min({box.bottom, rect.bottom, reach.bottom})};
}

// How the room pixels of a block map into a placed sprite: none onto a solid pixel, every one onto a solid
// pixel, or some.
enum class Cover
{
    None,
    All,
    Some,
};

// The image pixels that room places can map to: the bounds of the places' affine images, held wide by what
// the mapping's own steps may add (the single-precision offsets from the placement, the double-precision sums, an
// error in the places themselves), then rounded to single precision as the mapping rounds, which keeps their
// order. The single-sprite tests divide by the scales and round down; the pair test multiplies by the
// reciprocals and truncates, and a sprite without masks is solid over its image there.
struct MaskReach
{
    const FrameMap& map;
    double xk, yk;
    bool pair;

    MaskReach(const FrameMap& m, bool pair_)
        : map(m), xk(pair_ ? double(1.0f / m.xscale) : m.xscale), yk(pair_ ? double(1.0f / m.yscale) : m.yscale),
          pair(pair_)
    {
    }

    bool Solid(int32_t u, int32_t v) const
    {
        const CSprite* sprite = map.sprite;
        if (pair && !sprite->m_MasksPresent) return true;
        const int64_t at = int64_t(v) * sprite->m_Width + u;
        return map.mask != nullptr && at < map.mask->size && map.mask->bytes[at] != 0;
    }

    // The keys of the image lines that the values lo..hi of one coordinate can give, each held wide by err.
    struct Lines
    {
        double lo = HUGE_VAL, hi = -HUGE_VAL, term = 0.0;
        void Add(double term_, double value)
        {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
            term = std::max(term, std::fabs(term_));
        }
        std::pair<int32_t, int32_t> Keys(double err, int32_t size, bool truncate) const
        {
            // A sum of an origin and a term of exactly 0 is exact.
            const double e = err + 1e-15 * term + (term != 0 ? 1e-15 * (std::fabs(lo) + std::fabs(hi) + 1.0) : 0.0);
            return {LineKey(float(lo - e), size, truncate), LineKey(float(hi + e), size, truncate)};
        }
    };

    // The places are (px, py) pairs, each within place of where the walk puts it.
    Cover Of(const double (*places)[2], int32_t count, double place) const
    {
        const CSprite* sprite = map.sprite;
        const double s = map.s, c = map.c;
        const double ik = pair ? std::fabs(xk) : 1.0 / std::fabs(xk), jk = pair ? std::fabs(yk) : 1.0 / std::fabs(yk);
        Lines us, vs;
        double reachX = 0.0, reachY = 0.0;
        for (int32_t i = 0; i < count; ++i)
        {
            const double dx = places[i][0] - map.x, dy = places[i][1] - map.y;
            const double nu = dy * s + dx * c, nv = dy * c - dx * s;
            const double tu = pair ? nu * xk : nu / xk, tv = pair ? nv * yk : nv / yk;
            us.Add(tu, tu + sprite->m_XOrigin);
            vs.Add(tv, tv + sprite->m_YOrigin);
            reachX = std::max(reachX, std::fabs(dx));
            reachY = std::max(reachY, std::fabs(dy));
        }
        // A scale of 0, or a turn that is no number, maps every place nowhere.
        if (!std::isfinite(us.lo) || !std::isfinite(us.hi) || !std::isfinite(vs.lo) || !std::isfinite(vs.hi))
            return Cover::None;
        // Each offset's error reaches a coordinate through the sine or cosine that multiplies it: along an axis
        // of a quarter turn, or of no turn, the far offset adds next to nothing, and a sprite thin on that axis
        // is not taken to cover every block across the room.
        const double ox = 4e-7 * reachX + place, oy = 4e-7 * reachY + place;
        const double offsetsU = std::fabs(c) * ox + std::fabs(s) * oy, offsetsV = std::fabs(c) * oy + std::fabs(s) * ox;
        const double eu = ik != 0 ? ik * offsetsU : 0.0, ev = jk != 0 ? jk * offsetsV : 0.0;
        if (!std::isfinite(eu) || !std::isfinite(ev)) return Cover::Some;
        const int32_t w = sprite->m_Width, h = sprite->m_Height;
        const auto [u0, u1] = us.Keys(eu, w, pair);
        const auto [v0, v1] = vs.Keys(ev, h, pair);
        if (u1 < 0 || v1 < 0 || u0 >= w || v0 >= h) return Cover::None;
        bool solid = false, empty = u0 < 0 || v0 < 0 || u1 >= w || v1 >= h;
        for (int32_t v = std::max(v0, 0); v <= std::min(v1, h - 1); ++v)
            for (int32_t u = std::max(u0, 0); u <= std::min(u1, w - 1); ++u)
            {
                (Solid(u, v) ? solid : empty) = true;
                if (solid && empty) return Cover::Some;
            }
        return !solid ? Cover::None : empty ? Cover::Some : Cover::All;
    }

    Cover OfBlock(const CollisionRect& q) const
    {
        const double places[4][2] = {{double(q.left), double(q.top)},
                                     {double(q.right), double(q.top)},
                                     {double(q.left), double(q.bottom)},
                                     {double(q.right), double(q.bottom)}};
        return Of(places, 4, 0.0);
    }
};

// Whether a turned or scaled walk of the region is better done by blocks: when the region is many times the
// image, as for a sprite scaled far up, where a walk pixel by pixel would not end.
bool ByBlocks(const CollisionRect& region, int64_t size)
{
    if (region.left > region.right || region.top > region.bottom) return false;
    const double area = (double(region.right) - region.left + 1) * (double(region.bottom) - region.top + 1);
    return area > 4096.0 && area > 16.0 * double(size);
}

// A room place as the pair test's cut of its region holds it.
struct RoomPoint
{
    double x, y;
};

// Keeps the part of a convex polygon where a · (px - x0) + b · (py - y0) + k is 0 or more.
void KeepSide(std::vector<RoomPoint>* polygon, double a, double b, double k, double x0, double y0)
{
    std::vector<RoomPoint> kept;
    const size_t n = polygon->size();
    for (size_t i = 0; i < n; ++i)
    {
        const RoomPoint p = (*polygon)[i], q = (*polygon)[(i + 1) % n];
        const double gp = a * (p.x - x0) + b * (p.y - y0) + k, gq = a * (q.x - x0) + b * (q.y - y0) + k;
        if (gp >= 0) kept.push_back(p);
        if ((gp >= 0) != (gq >= 0) && std::isfinite(gp) && std::isfinite(gq))
        {
            const double t = gp / (gp - gq);
            kept.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    *polygon = std::move(kept);
}

// The room places that the pair test can map inside a placed sprite's image (from -1 to its size, as it
// truncates) lie between two lines along each of the image's axes; the polygon keeps what lies between them,
// held wide by what the mapping's single-precision steps may add. The two sprites of a pair, scaled far up and
// turned alike, map the room onto two long bands side by side: cut down to both, their region is empty, where a
// walk by blocks went all along the bands.
void KeepInsideImage(std::vector<RoomPoint>* polygon, const FrameMap& m, double ix, double iy, double reachX,
                     double reachY)
{
    const double s = m.s, c = m.c;
    if (!std::isfinite(s) || !std::isfinite(c) || !std::isfinite(ix) || !std::isfinite(iy)) return;
    const double w = m.sprite->m_Width, h = m.sprite->m_Height, xo = m.sprite->m_XOrigin, yo = m.sprite->m_YOrigin;
    const double eu = 1e-6 * ((reachX * std::fabs(c) + reachY * std::fabs(s)) * std::fabs(ix) + std::fabs(xo) + w + 2);
    const double ev = 1e-6 * ((reachY * std::fabs(c) + reachX * std::fabs(s)) * std::fabs(iy) + std::fabs(yo) + h + 2);
    // u = (dx c + dy s) ix + x origin, v = (dy c - dx s) iy + y origin.
    KeepSide(polygon, c * ix, s * ix, xo + 1 + eu, m.x, m.y);
    KeepSide(polygon, -c * ix, -s * ix, w + eu - xo, m.x, m.y);
    KeepSide(polygon, -s * iy, c * iy, yo + 1 + ev, m.x, m.y);
    KeepSide(polygon, s * iy, -c * iy, h + ev - yo, m.x, m.y);
}

// The blocks one walk by halves may split before it stops splitting them. Far from the placement a room place's
// offset is rounded to single precision in steps of up to hundreds of pixels, and no block along a long band of
// a sprite scaled far up and turned can be shown to map onto none, or all, of its solid pixels: such a walk would
// go leaf by leaf along a band of a billion pixels. Every block split holds more than 64 pixels and each of its
// halves at least 30, so a walk over a region of up to 30 pixels a block never runs them out: nearly two million
// pixels, and nearly eight million for an image of 128 × 128 pixels or more, under the ceiling that keeps one
// walk within a second or two.
int64_t HalvesBlocks(int64_t imagePixels)
{
    return std::clamp<int64_t>(16 * imagePixels, int64_t(1) << 16, int64_t(1) << 18);
}

// A block of room pixels walked by halves: a half whose pixels all map onto no solid pixel is passed over, one
// whose pixels all map onto solid ones answers at once, and a half of a few pixels is walked pixel by pixel. The
// half nearer the placement goes first, where the mapping is exact; once the blocks are spent, a block that may
// hold solid places is answered by its place nearest the placement, so a hit is always a place that maps onto
// a solid pixel.
template <typename CoverOf, typename Walk>
bool SplitByHalves(const CollisionRect& q, CoverOf& cover, Walk& walk, int64_t nearX, int64_t nearY, int64_t* blocks)
{
    if (q.left > q.right || q.top > q.bottom) return false;
    const Cover covered = cover(q);
    if (covered != Cover::Some) return covered == Cover::All;
    // A block across the whole integer range has more pixels than 64 bits count: the sides are tested first.
    const int64_t w = int64_t(q.right) - q.left + 1, h = int64_t(q.bottom) - q.top + 1;
    if (w <= 64 && h <= 64 && w * h <= 64) return walk(q);
    if (*blocks <= 0)
    {
        const int32_t px = int32_t(std::clamp<int64_t>(nearX, q.left, q.right));
        const int32_t py = int32_t(std::clamp<int64_t>(nearY, q.top, q.bottom));
        return walk(CollisionRect{px, py, px, py});
    }
    --*blocks;
    CollisionRect a = q, b = q;
    bool secondFirst;
    if (w >= h)
    {
        b.left = (a.right = int32_t(q.left + w / 2 - 1)) + 1;
        secondFirst = nearX > a.right;
    }
    else
    {
        b.top = (a.bottom = int32_t(q.top + h / 2 - 1)) + 1;
        secondFirst = nearY > a.bottom;
    }
    if (secondFirst) std::swap(a, b);
    return SplitByHalves(a, cover, walk, nearX, nearY, blocks) || SplitByHalves(b, cover, walk, nearX, nearY, blocks);
}

// A walk by halves of the region about the near place (a room place, or for a span the coordinate along it).
template <typename CoverOf, typename Walk>
bool AnyByHalves(const CollisionRect& region, CoverOf cover, Walk walk, int64_t imagePixels, int64_t nearX,
                 int64_t nearY)
{
    int64_t blocks = HalvesBlocks(imagePixels);
    return SplitByHalves(region, cover, walk, nearX, nearY, &blocks);
}
} // namespace

void CSprite::FreeMasks()
{
    for (int32_t i = 0; m_pMasks != nullptr && i < m_MaskCount; ++i)
        MemoryManager::Free(m_pMasks[i].bytes);
    MemoryManager::Free(m_pMasks);
    m_pMasks = nullptr;
    m_MaskCount = 0;
    m_MasksPresent = 0;
}

void CSprite::BuildMask(const SpriteMask* other, SpriteMask* target, const CBitmap32* bitmap, int32_t, int32_t kind,
                        int32_t tolerance) const
{
    const int32_t w = m_Width, h = m_Height;
    ZV_ASSERT(target != nullptr && target->bytes != nullptr, "a mask is built into one allocated beforehand");
    const int64_t size = std::min<int64_t>(target->size, int64_t(w) * h);
    if (kind == 0)
    {
        std::memset(target->bytes, 0, size_t(target->size));
        for (int32_t y = 0; bitmap != nullptr && bitmap->IsValid() && y < std::min(h, bitmap->GetHeight()); ++y)
            for (int32_t x = 0; x < std::min(w, bitmap->GetWidth()); ++x)
                target->bytes[int64_t(y) * w + x] =
                    (bitmap->At(x, y) & 0xFF000000u) > uint32_t(tolerance) ? 1 : 0;
    }
    else
    {
        std::memset(target->bytes, 0, size_t(target->size));
        const int32_t l = std::max(0, m_BBoxLeft), t = std::max(0, m_BBoxTop);
        const int32_t r = std::min(w - 1, m_BBoxRight), b = std::min(h - 1, m_BBoxBottom);
        // A stored manual box may lie anywhere in the integer range: its centre and half sizes take 64 bits.
        const int64_t cx = (int64_t(m_BBoxLeft) + m_BBoxRight) / 2, cy = (int64_t(m_BBoxTop) + m_BBoxBottom) / 2;
        const float rx = float(cx - m_BBoxLeft) + 0.5f, ry = float(cy - m_BBoxTop) + 0.5f;
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
            {
                bool solid = false;
                if (kind == 1) solid = true;
                else if ((kind == 2 || kind == 3) && rx > 0 && ry > 0)
                {
                    const float dx = float(x - cx) / rx, dy = float(y - cy) / ry;
                    solid = kind == 2 ? dx * dx + dy * dy < 1.0f : std::fabs(dx) + std::fabs(dy) < 1.0f;
                }
                if (solid) target->bytes[int64_t(y) * w + x] = 1;
            }
    }
    if (other != nullptr && other->bytes != nullptr)
        for (int64_t i = 0; i < std::min<int64_t>(size, other->size); ++i)
            if (other->bytes[i] != 0) target->bytes[i] = 1;
}

void CSprite::BuildMasks()
{
    FreeMasks();
    if (!m_Precise || !m_Transparent || m_NumFrames == 0 || m_Kind != SPRITE_KIND_BITMAP || UsesContainerFrames() ||
        m_BitmapCount < m_NumFrames)
        return;
    // The size may come from a container record whose frames are far smaller: masks are held to what an
    // image may be, as the record's own masks are.
    if (!Image_SizeAcceptable(m_Width, m_Height)) return;
    const int64_t size = int64_t(m_Width) * m_Height;
    m_pMasks = static_cast<SpriteMask*>(
        MemoryManager::Alloc(sizeof(SpriteMask) * size_t(m_NumFrames), __FILE__, __LINE__, true));
    m_MaskCount = m_NumFrames;
    for (int32_t i = 0; i < m_NumFrames; ++i)
    {
        m_pMasks[i].size = int32_t(size);
        m_pMasks[i].bytes = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
        const CBitmap32* bitmap = m_ppBitmaps[i];
        for (int32_t y = 0; y < std::min(m_Height, bitmap->GetHeight()); ++y)
            for (int32_t x = 0; x < std::min(m_Width, bitmap->GetWidth()); ++x)
                m_pMasks[i].bytes[int64_t(y) * m_Width + x] = (bitmap->At(x, y) >> 24) != 0 ? 1 : 0;
    }
    m_MasksPresent = 1;
}

void CSprite::SetPrecise(bool precise)
{
    if (uint8_t(precise) == m_Precise) return;
    m_Precise = precise;
    if (m_Kind != SPRITE_KIND_BITMAP) return;
    // Masks read with the container's frames cannot be made again from pixels: while precise checking is off
    // they are set aside, not freed, so that turning it on again brings them back.
    if (UsesContainerFrames() && m_pMasks != nullptr && m_MaskCount > 0)
    {
        m_MasksPresent = m_Precise;
        return;
    }
    BuildMasks();
}

void CSprite::SetCollisionMask(bool separate, int32_t bboxMode, CollisionRect rect, int32_t kind, int32_t tolerance)
{
    if (m_Kind != SPRITE_KIND_BITMAP) return;
    FreeMasks();
    if (UsesContainerFrames() || m_NumFrames <= 0 || m_BitmapCount < m_NumFrames) return;
    if (!Image_SizeAcceptable(m_Width, m_Height)) return;
    const int64_t size = int64_t(m_Width) * m_Height;
    m_pMasks = static_cast<SpriteMask*>(
        MemoryManager::Alloc(sizeof(SpriteMask) * size_t(m_NumFrames), __FILE__, __LINE__, true));
    m_MaskCount = m_NumFrames;
    for (int32_t i = 0; i < m_NumFrames; ++i)
    {
        m_pMasks[i].size = int32_t(size);
        m_pMasks[i].bytes = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
    }
    if (bboxMode == 0 || bboxMode == 1)
    {
        m_BBoxLeft = m_BBoxTop = 0;
        m_BBoxRight = m_Width - 1;
        m_BBoxBottom = m_Height - 1;
    }
    else if (bboxMode == 2)
    {
        m_BBoxLeft = std::clamp(rect.left, 0, m_Width - 1);
        m_BBoxRight = std::clamp(rect.right, 0, m_Width - 1);
        m_BBoxTop = std::clamp(rect.top, 0, m_Height - 1);
        m_BBoxBottom = std::clamp(rect.bottom, 0, m_Height - 1);
    }
    for (int32_t i = 0; i < m_NumFrames; ++i)
        BuildMask(separate || i == 0 ? nullptr : &m_pMasks[0], &m_pMasks[i], m_ppBitmaps[i], bboxMode, kind,
                  tolerance);
    m_MasksPresent = 1;
}

bool CSprite::CollidePoint(const SpritePlacement& p, int32_t px, int32_t py) const
{
    if (!m_MasksPresent) return true;
    if (m_NumFrames <= 0) return false;
    FrameMap map(this, p);
    if (Unrotated(p.angle))
        return map.SolidAt(float(float(int64_t(px) - p.x) / p.xscale + float(m_XOrigin)),
                           float(float(int64_t(py) - p.y) / p.yscale + float(m_YOrigin)));
    return map.Rotated(px, py);
}

bool CSprite::CollideRectangle(const SpritePlacement& p, CollisionRect rect) const
{
    if (!m_MasksPresent) return true;
    if (m_NumFrames <= 0) return false;
    FrameMap map(this, p);
    const CollisionRect region = WalkRegion(p.box, rect, ImageReach(map));
    const int32_t l = region.left, r = region.right, t = region.top, b = region.bottom;
    const bool plain = p.xscale == 1.0f && p.yscale == 1.0f && Unrotated(p.angle);
    if (!plain && map.Unturned() && (ByRuns(l, r, m_Width) || ByRuns(t, b, m_Height)))
        return AnyImageRun(map, region, [](const PixelRun&, const PixelRun&) { return true; });
    auto walk = [&](const CollisionRect& q)
    {
        for (int64_t px = q.left; px <= q.right; ++px)
            for (int64_t py = q.top; py <= q.bottom; ++py)
                if (plain ? map.SolidAt(double(m_XOrigin) + px - p.x, double(m_YOrigin) + py - p.y)
                          : map.Rotated(px, py))
                    return true;
        return false;
    };
    if (!plain && ByBlocks(region, int64_t(m_Width) * m_Height))
    {
        const MaskReach reach(map, false);
        return AnyByHalves(
            region, [&](const CollisionRect& q) { return reach.OfBlock(q); }, walk, int64_t(m_Width) * m_Height, p.x,
            p.y);
    }
    return walk(region);
}

bool CSprite::CollideEllipse(const SpritePlacement& p, CollisionRect rect) const
{
    if (!m_MasksPresent) return true;
    if (m_NumFrames <= 0) return false;
    FrameMap map(this, p);
    const CollisionRect region = WalkRegion(p.box, rect, ImageReach(map));
    const int32_t l = region.left, r = region.right, t = region.top, b = region.bottom;
    const float ex = float((int64_t(rect.left) + rect.right) / 2), ew = float((int64_t(rect.right) - rect.left) / 2);
    const float ey = float((int64_t(rect.top) + rect.bottom) / 2), eh = float((int64_t(rect.bottom) - rect.top) / 2);
    const bool plain = p.xscale == 1.0f && p.yscale == 1.0f && Unrotated(p.angle);
    auto inside = [&](int64_t px, int64_t py)
    {
        const float dx = ew != 0 ? (float(px) - ex) / ew : 0.0f, dy = eh != 0 ? (float(py) - ey) / eh : 0.0f;
        return dx * dx + dy * dy <= 1.0f;
    };
    // A run of columns and a run of rows meet the ellipse when their pixel nearest its centre does.
    if (!plain && map.Unturned() && (ByRuns(l, r, m_Width) || ByRuns(t, b, m_Height)))
        return AnyImageRun(map, region,
                           [&](const PixelRun& column, const PixelRun& row)
                           {
                               return inside(std::clamp(int64_t(ex), column.first, column.last),
                                             std::clamp(int64_t(ey), row.first, row.last));
                           });
    auto walk = [&](const CollisionRect& q)
    {
        for (int64_t px = q.left; px <= q.right; ++px)
            for (int64_t py = q.top; py <= q.bottom; ++py)
            {
                // A half size of 0 (a box two pixels across) puts both its columns, or rows, on the axis, as the
                // one column of a box a pixel across is; dividing by it would leave no pixel in the ellipse.
                if (!inside(px, py)) continue;
                if (plain ? map.SolidAt(double(m_XOrigin) + px - p.x, double(m_YOrigin) + py - p.y)
                          : map.Rotated(px, py))
                    return true;
            }
        return false;
    };
    if (!plain && ByBlocks(region, int64_t(m_Width) * m_Height))
    {
        // A block lies wholly outside the ellipse when its place nearest the centre does, wholly inside when its
        // corner farthest from it does; held wide by the single-precision rounding of the places.
        auto away = [&](double px, double ex_, double ew_) { return ew_ != 0 ? (px - ex_) / ew_ : 0.0; };
        auto ellipse = [&](const CollisionRect& q)
        {
            const double nx = away(std::clamp(double(ex), double(q.left), double(q.right)), ex, ew);
            const double ny = away(std::clamp(double(ey), double(q.top), double(q.bottom)), ey, eh);
            const double fx = std::max(std::fabs(away(q.left, ex, ew)), std::fabs(away(q.right, ex, ew)));
            const double fy = std::max(std::fabs(away(q.top, ey, eh)), std::fabs(away(q.bottom, ey, eh)));
            const double wx =
                ew != 0 ? (std::max(std::fabs(double(q.left)), std::fabs(double(q.right))) + std::fabs(double(ex))) /
                              std::fabs(double(ew))
                        : 0.0;
            const double wy =
                eh != 0 ? (std::max(std::fabs(double(q.top)), std::fabs(double(q.bottom))) + std::fabs(double(ey))) /
                              std::fabs(double(eh))
                        : 0.0;
            const double margin = 1e-5 + 1e-6 * (wx + wy) * (1.0 + fx + fy);
            if (std::sqrt(nx * nx + ny * ny) > 1.0 + margin) return Cover::None;
            return std::sqrt(fx * fx + fy * fy) < 1.0 - margin ? Cover::All : Cover::Some;
        };
        const MaskReach reach(map, false);
        return AnyByHalves(
            region,
            [&](const CollisionRect& q)
            {
                const Cover inEllipse = ellipse(q);
                if (inEllipse == Cover::None) return Cover::None;
                const Cover covered = reach.OfBlock(q);
                return covered == Cover::All && inEllipse != Cover::All ? Cover::Some : covered;
            },
            walk, int64_t(m_Width) * m_Height, p.x, p.y);
    }
    return walk(region);
}

bool CSprite::CollideLine(const SpritePlacement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    if (!m_MasksPresent) return true;
    if (m_NumFrames <= 0) return false;
    if (x1 == x2 || y1 == y2)
        return CollideRectangle(p, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    FrameMap map(this, p);
    const CollisionRect reach = ImageReach(map);
    // The places of a stretch of the segment map onto a line in the image: the stretch is held by its ends.
    const MaskReach masks(map, false);
    const double ends = std::fabs(double(x1)) + std::fabs(double(y1)) + std::fabs(double(x2)) + std::fabs(double(y2));
    auto Along = [&](const CollisionRect& q, double fromY, double toY)
    {
        const double places[2][2] = {{double(q.left), fromY}, {double(q.right), toY}};
        return masks.Of(places, 2, 1e-6 * ends);
    };
    auto Across = [&](const CollisionRect& q, double fromX, double toX)
    {
        const double places[2][2] = {{fromX, double(q.left)}, {toX, double(q.right)}};
        return masks.Of(places, 2, 1e-12 * ends);
    };
    if (std::abs(int64_t(x2) - x1) >= std::abs(int64_t(y2) - y1))
    {
        if (x1 > x2)
        {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float slope = float(int64_t(y2) - y1) / float(int64_t(x2) - x1);
        const int64_t from = std::max({x1, p.box.left, reach.left}), to = std::min({x2, p.box.right, reach.right});
        auto height = [&](int64_t px) { return double(float(px - x1) * slope + float(y1)); };
        // Unturned, neither half of the mapped place turns back along the segment: it goes by their runs.
        if (map.Unturned() && ByRuns(from, to, int64_t(m_Width) + m_Height))
        {
            return AnyRun(
                from, to, [&](int64_t px) { return map.Keys(px, height(px)); },
                [&](const PixelRun& run) { return map.SolidPixel(run.key.first, run.key.second); });
        }
        auto walk = [&](const CollisionRect& q)
        {
            for (int64_t px = q.left; px <= q.right; ++px)
                if (map.Rotated(px, height(px))) return true;
            return false;
        };
        const CollisionRect span{Int64_ClampInt32(from), 0, Int64_ClampInt32(to), 0};
        if (from <= to && ByBlocks(span, int64_t(m_Width) + m_Height))
            return AnyByHalves(
                span, [&](const CollisionRect& q) { return Along(q, height(q.left), height(q.right)); }, walk,
                int64_t(m_Width) * m_Height, p.x, 0);
        return walk(span);
    }
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t from = std::max({y1, p.box.top, reach.top}), to = std::min({y2, p.box.bottom, reach.bottom});
    auto across = [&](int64_t py)
    { return x1 + double(py - y1) * double(int64_t(x2) - x1) / double(int64_t(y2) - y1); };
    if (map.Unturned() && ByRuns(from, to, int64_t(m_Width) + m_Height))
    {
        return AnyRun(
            from, to, [&](int64_t py) { return map.Keys(across(py), py); },
            [&](const PixelRun& run) { return map.SolidPixel(run.key.first, run.key.second); });
    }
    auto walk = [&](const CollisionRect& q)
    {
        for (int64_t py = q.left; py <= q.right; ++py)
            if (map.Rotated(across(py), py)) return true;
        return false;
    };
    const CollisionRect span{Int64_ClampInt32(from), 0, Int64_ClampInt32(to), 0};
    if (from <= to && ByBlocks(span, int64_t(m_Width) + m_Height))
        return AnyByHalves(
            span, [&](const CollisionRect& q) { return Across(q, across(q.left), across(q.right)); }, walk,
            int64_t(m_Width) * m_Height, p.y, 0);
    return walk(span);
}

bool CSprite::CollideSprite(const SpritePlacement& p, const CSprite* other, const SpritePlacement& q) const
{
    const ProfilerScope marker(PROFILER_KIND_STAGE, 3);
    ZV_ASSERT(other != nullptr, "the instance collision test passes the other instance's sprite");
    if (m_NumFrames <= 0 || other->m_NumFrames <= 0) return false;
    FrameMap a(this, p), c(other, q);
    const CollisionRect reachA = ImageReach(a), reachB = ImageReach(c);
    int32_t l = std::max({p.box.left, q.box.left, reachA.left, reachB.left});
    int32_t r = std::min({p.box.right, q.box.right, reachA.right, reachB.right});
    int32_t t = std::max({p.box.top, q.box.top, reachA.top, reachB.top});
    int32_t b = std::min({p.box.bottom, q.box.bottom, reachA.bottom, reachB.bottom});
    if (l > r || t > b) return false;
    const float ixa = 1.0f / p.xscale, iya = 1.0f / p.yscale, ixb = 1.0f / q.xscale, iyb = 1.0f / q.yscale;
    const int64_t largerImage = std::max(int64_t(m_Width) * m_Height, int64_t(other->m_Width) * other->m_Height);
    if (ByBlocks({l, t, r, b}, largerImage))
    {
        // A region many times the images is cut down to the places inside both, with a pixel to spare on every
        // side. The margins grow with the places' distances from the origins: each pass measures them over what
        // the last one kept.
        const std::vector<RoomPoint> whole{{double(l), double(t)}, {double(r), double(t)}, {double(r), double(b)},
                                           {double(l), double(b)}};
        std::vector<RoomPoint> polygon = whole;
        for (int32_t pass = 0; pass < 3 && !polygon.empty(); ++pass)
        {
            double reach[2][2] = {};
            for (const RoomPoint& point : polygon)
                for (int32_t i = 0; i < 2; ++i)
                {
                    const FrameMap& m = i == 0 ? a : c;
                    reach[i][0] = std::max(reach[i][0], std::fabs(point.x - m.x));
                    reach[i][1] = std::max(reach[i][1], std::fabs(point.y - m.y));
                }
            polygon = whole;
            KeepInsideImage(&polygon, a, ixa, iya, reach[0][0], reach[0][1]);
            KeepInsideImage(&polygon, c, ixb, iyb, reach[1][0], reach[1][1]);
        }
        if (polygon.empty()) return false;
        double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
        for (const RoomPoint& point : polygon)
        {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y);
            maxY = std::max(maxY, point.y);
        }
        l = std::max(l, Real_ClampInt32(std::floor(minX) - 1));
        r = std::min(r, Real_ClampInt32(std::ceil(maxX) + 1));
        t = std::max(t, Real_ClampInt32(std::floor(minY) - 1));
        b = std::min(b, Real_ClampInt32(std::ceil(maxY) + 1));
        if (l > r || t > b) return false;
    }
    const bool plain = ixa == 1.0f && iya == 1.0f && ixb == 1.0f && iyb == 1.0f && p.angle == 0.0f && q.angle == 0.0f;
    const bool unturned = p.angle == 0.0f && q.angle == 0.0f;
    // Truncation toward zero here, unlike the floor of the single-sprite tests.
    auto solid = [](const FrameMap& m, double u, double v)
    {
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        const double tu = std::trunc(u), tv = std::trunc(v);
        if (tu < 0 || tv < 0 || tu >= m.sprite->m_Width || tv >= m.sprite->m_Height) return false;
        if (!m.sprite->m_MasksPresent) return true;
        const int64_t at = int64_t(tv) * m.sprite->m_Width + int64_t(tu);
        return m.mask != nullptr && at < m.mask->size && m.mask->bytes[at] != 0;
    };
    if (unturned && !plain &&
        (ByRuns(l, r, std::max(m_Width, other->m_Width)) || ByRuns(t, b, std::max(m_Height, other->m_Height))))
    {
        // Each sprite's column depends on the room column alone and its row on the room row alone: the walk goes
        // by runs over which both sprites' columns (and rows) stay the same.
        auto column = [](const CSprite* sprite, const SpritePlacement& at, float ix, int64_t px)
        { return LineKey(float(float(px - at.x) * ix + float(sprite->m_XOrigin)), sprite->m_Width, true); };
        auto row = [](const CSprite* sprite, const SpritePlacement& at, float iy, int64_t py)
        { return LineKey(float(float(py - at.y) * iy + float(sprite->m_YOrigin)), sprite->m_Height, true); };
        const std::vector<PixelRun> rows =
            RunsOf(t, b, [&](int64_t py) { return std::pair(row(this, p, iya, py), row(other, q, iyb, py)); });
        auto solidPixel = [](const FrameMap& m, int32_t u, int32_t v)
        {
            if (u < 0 || v < 0 || u >= m.sprite->m_Width || v >= m.sprite->m_Height) return false;
            if (!m.sprite->m_MasksPresent) return true;
            const int64_t at = int64_t(v) * m.sprite->m_Width + u;
            return m.mask != nullptr && at < m.mask->size && m.mask->bytes[at] != 0;
        };
        return AnyRun(
            l, r, [&](int64_t px) { return std::pair(column(this, p, ixa, px), column(other, q, ixb, px)); },
            [&](const PixelRun& x)
            {
                for (const PixelRun& y : rows)
                    if (solidPixel(a, x.key.first, y.key.first) && solidPixel(c, x.key.second, y.key.second))
                        return true;
                return false;
            });
    }
    auto local = [](const FrameMap& m, float ix, float iy, int64_t px, int64_t py, double* u, double* v)
    {
        const float dx = float(px - m.x), dy = float(py - m.y);
        *u = float((double(dy) * m.s + double(dx) * m.c) * ix + m.sprite->m_XOrigin);
        *v = float((double(dy) * m.c - double(dx) * m.s) * iy + m.sprite->m_YOrigin);
    };
    auto walk = [&](const CollisionRect& block)
    {
        for (int64_t px = block.left; px <= block.right; ++px)
            for (int64_t py = block.top; py <= block.bottom; ++py)
            {
                double ua, va, ub, vb;
                if (plain)
                {
                    ua = double(m_XOrigin) + px - p.x;
                    va = double(m_YOrigin) + py - p.y;
                    ub = double(other->m_XOrigin) + px - q.x;
                    vb = double(other->m_YOrigin) + py - q.y;
                }
                else if (unturned)
                {
                    ua = float(float(px - p.x) * ixa + float(m_XOrigin));
                    va = float(float(py - p.y) * iya + float(m_YOrigin));
                    ub = float(float(px - q.x) * ixb + float(other->m_XOrigin));
                    vb = float(float(py - q.y) * iyb + float(other->m_YOrigin));
                }
                else
                {
                    local(a, ixa, iya, px, py, &ua, &va);
                    local(c, ixb, iyb, px, py, &ub, &vb);
                }
                if (solid(a, ua, va) && solid(c, ub, vb)) return true;
            }
        return false;
    };
    const CollisionRect region{l, t, r, b};
    if (!unturned && ByBlocks(region, largerImage))
    {
        const MaskReach first(a, true), second(c, true);
        return AnyByHalves(
            region,
            [&](const CollisionRect& block)
            {
                const Cover one = first.OfBlock(block);
                if (one == Cover::None) return Cover::None;
                const Cover two = second.OfBlock(block);
                return two == Cover::None                       ? Cover::None
                       : one == Cover::All && two == Cover::All ? Cover::All
                                                                : Cover::Some;
            },
            walk, largerImage, p.x, p.y);
    }
    return walk(region);
}
