// A path's control points, the straight or smooth polyline computed from them, and lookups along it.
#include "Files/Path/Path_Class.h"

#include "Files/Graphics_API/Primitives.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

PathComputedPoint Midpoint(const PathComputedPoint& a, const PathComputedPoint& b)
{
    return {static_cast<float>((double(a.x) + b.x) / 2), static_cast<float>((double(a.y) + b.y) / 2),
            static_cast<float>((double(a.speed) + b.speed) / 2), 0.0f};
}

PathComputedPoint FromControl(const PathPoint& p)
{
    return {p.x, p.y, p.speed, 0.0f};
}

bool FartherThan4(const PathComputedPoint& a, const PathComputedPoint& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy > 16.0;
}

// The user primitive keeps at most this many vertices; more would be dropped by the graphics layer.
constexpr int32_t PRIMITIVE_VERTEX_LIMIT = 1001;
constexpr int32_t PRIMITIVE_LINE_STRIP = 3;
// The most steps a path is drawn in: 64 strips, a path of 256,000 units at the pitch of 4.
constexpr int32_t PATH_DRAW_MOST_STEPS = 64 * (PRIMITIVE_VERTEX_LIMIT - 1);
} // namespace

CPath::CPath()
    : m_ControlCapacity(0), m_pControl(nullptr), m_ComputedCapacity(0), m_pComputed(nullptr), m_ControlCount(0),
      m_Kind(PATH_KIND_STRAIGHT), m_Closed(1), m_Precision(4), m_ComputedCount(0), m_Length(0.0f), m_Time(0.0f)
{
}

CPath::~CPath()
{
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
}

void CPath::LoadFromChunk(const uint8_t* record)
{
    m_Kind = static_cast<int32_t>(ReadU32(record + 4));
    m_Closed = ReadU32(record + 8) != 0 ? 1 : 0;
    m_Precision = static_cast<int32_t>(ReadU32(record + 12));
    const int32_t count = static_cast<int32_t>(ReadU32(record + 16));
    m_ControlCount = 0;
    GrowControl(count);
    if (count > 0) std::memcpy(m_pControl, record + PATH_RECORD_HEADER_SIZE, sizeof(PathPoint) * size_t(count));
    m_ControlCount = count;
    Recompute();
}

void CPath::Assign(const CPath* source)
{
    ZV_ASSERT(source != nullptr, "a path is assigned only from a path of the table that exists");
    if (source == this) return;
    m_Kind = source->m_Kind;
    m_Closed = source->m_Closed;
    m_Precision = source->m_Precision;
    MemoryManager::Free(m_pControl);
    m_pControl = nullptr;
    m_ControlCapacity = 0;
    m_ControlCount = 0;
    GrowControl(source->m_ControlCount);
    if (source->m_ControlCount > 0)
        std::memcpy(m_pControl, source->m_pControl, sizeof(PathPoint) * size_t(source->m_ControlCount));
    m_ControlCount = source->m_ControlCount;
    Recompute();
}

void CPath::Clear()
{
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
    m_pControl = nullptr;
    m_pComputed = nullptr;
    m_ControlCapacity = 0;
    m_ComputedCapacity = 0;
    m_ControlCount = 0;
    Recompute();
}

void CPath::GrowControl(int32_t needed)
{
    if (needed <= m_ControlCapacity) return;
    MemoryManager::SetLength(&m_pControl, sizeof(PathPoint) * size_t(needed), __FILE__, __LINE__);
    m_ControlCapacity = needed;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index > m_ControlCount) return;
    // Grown by half again (at least 5): the planners add thousands of points one at a time.
    if (m_ControlCount >= m_ControlCapacity) GrowControl(m_ControlCount + std::max(5, m_ControlCount / 2));
    std::memmove(m_pControl + index + 1, m_pControl + index, sizeof(PathPoint) * size_t(m_ControlCount - index));
    m_pControl[index] = {x, y, speed};
    ++m_ControlCount;
    // A point added at the end of an open straight path extends what is worked out already, by the same sums
    // in the same order as working the whole path out again; anything else is worked out afresh.
    if (index == m_ControlCount - 1 && m_Kind != PATH_KIND_SMOOTH && !m_Closed && m_ComputedCount == index)
    {
        Output(FromControl(m_pControl[index]));
        ExtendLength(index);
        return;
    }
    Recompute();
}

int32_t CPath::AddPoint(float x, float y, float speed)
{
    const int32_t index = m_ControlCount;
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= m_ControlCount) return;
    m_pControl[index] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= m_ControlCount) return;
    std::memmove(m_pControl + index, m_pControl + index + 1, sizeof(PathPoint) * size_t(m_ControlCount - index - 1));
    --m_ControlCount;
    Recompute();
}

PathPoint CPath::GetPoint(int32_t index) const
{
    if (index < 0 || index >= m_ControlCount) return {0.0f, 0.0f, 1.0f};
    return m_pControl[index];
}

void CPath::SetKind(int32_t kind)
{
    m_Kind = (kind == PATH_KIND_STRAIGHT || kind == PATH_KIND_SMOOTH) ? kind : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetClosed(bool closed)
{
    m_Closed = closed ? 1 : 0;
    Recompute();
}

void CPath::SetPrecision(int32_t precision)
{
    m_Precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
    Recompute();
}

void CPath::Recompute()
{
    m_ComputedCount = 0;
    if (m_Kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

void CPath::Output(PathComputedPoint point)
{
    if (m_ComputedCount >= m_ComputedCapacity)
    {
        const int32_t capacity = m_ComputedCount + 1 + std::max(10, m_ComputedCount / 2);
        MemoryManager::SetLength(&m_pComputed, sizeof(PathComputedPoint) * size_t(capacity), __FILE__, __LINE__);
        m_ComputedCapacity = capacity;
    }
    m_pComputed[m_ComputedCount++] = point;
}

void CPath::ComputeStraight()
{
    for (int32_t i = 0; i < m_ControlCount; ++i)
        Output(FromControl(m_pControl[i]));
    if (m_Closed && m_ControlCount > 0) Output(FromControl(m_pControl[0]));
}

void CPath::ComputeSmooth()
{
    const int32_t n = m_ControlCount;
    if (n <= 0) return;
    // Precision read from a container is stored as read; the subdivision never goes deeper than the
    // setter allows, so that a damaged record cannot make the point count explode.
    const int32_t depth = std::clamp(m_Precision, 0, PATH_PRECISION_MAX);
    if (!m_Closed) Output(FromControl(m_pControl[0]));
    const int32_t last = m_Closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i)
    {
        const PathComputedPoint p = FromControl(m_pControl[(i - 1) % n]);
        const PathComputedPoint q = FromControl(m_pControl[i % n]);
        const PathComputedPoint r = FromControl(m_pControl[(i + 1) % n]);
        Subdivide(depth, Midpoint(p, q), q, Midpoint(q, r));
    }
    if (m_Closed)
    {
        // Precision 0 computes no curve points: there is no first point to close the loop with.
        if (m_ComputedCount > 0) Output(m_pComputed[0]);
    }
    else
    {
        Output(FromControl(m_pControl[n - 1]));
    }
}

void CPath::Subdivide(int32_t depth, PathComputedPoint start, PathComputedPoint control, PathComputedPoint end)
{
    if (depth <= 0) return;
    const PathComputedPoint middle = {static_cast<float>((double(start.x) + 2.0 * control.x + end.x) / 4),
                                      static_cast<float>((double(start.y) + 2.0 * control.y + end.y) / 4),
                                      static_cast<float>((double(start.speed) + 2.0 * control.speed + end.speed) / 4),
                                      0.0f};
    if (FartherThan4(control, start)) Subdivide(depth - 1, start, Midpoint(start, control), middle);
    Output(middle);
    if (FartherThan4(control, end)) Subdivide(depth - 1, middle, Midpoint(control, end), end);
}

void CPath::ComputeLength()
{
    m_Length = 0.0f;
    m_Time = 0.0f;
    for (int32_t i = 0; i < m_ComputedCount; ++i)
        ExtendLength(i);
}

void CPath::ExtendLength(int32_t i)
{
    if (i == 0)
    {
        m_Length = 0.0f;
        m_Time = 0.0f;
        m_pComputed[0].distance = 0.0f;
        return;
    }
    const PathComputedPoint& a = m_pComputed[i - 1];
    PathComputedPoint& b = m_pComputed[i];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    float d = std::sqrt(dx * dx + dy * dy);
    // A segment whose square, or the difference of whose ends, is past the float range is measured in double
    // precision: its length may well be a float, and an infinite one would put every point along the path at
    // no place.
    if (std::isinf(d) && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
    {
        const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        d = length <= std::numeric_limits<float>::max() ? float(length) : std::numeric_limits<float>::infinity();
    }
    m_Length += d;
    b.distance = m_Length;
    m_Time += d / (((a.speed + b.speed) * 0.5f) / 100.0f);
}

PathPoint CPath::GetPosition(float t) const
{
    if (m_ComputedCount <= 0) return {0.0f, 0.0f, 100.0f};
    const PathComputedPoint& first = m_pComputed[0];
    if (m_ComputedCount == 1 || m_Length == 0.0f || !(t > 0.0f)) return {first.x, first.y, first.speed};
    if (t >= 1.0f)
    {
        const PathComputedPoint& last = m_pComputed[m_ComputedCount - 1];
        return {last.x, last.y, last.speed};
    }
    const float target = m_Length * t;
    // Distances never decrease along the polyline: the first point beyond the target ends the segment.
    const PathComputedPoint* begin = m_pComputed + 1;
    const PathComputedPoint* end = m_pComputed + m_ComputedCount;
    const PathComputedPoint* after = std::upper_bound(
        begin, end, target, [](float value, const PathComputedPoint& p) { return value < p.distance; });
    int32_t i = static_cast<int32_t>(after - m_pComputed) - 1;
    if (i > m_ComputedCount - 2) i = m_ComputedCount - 2;
    const PathComputedPoint& a = m_pComputed[i];
    const PathComputedPoint& b = m_pComputed[i + 1];
    if (b.distance == a.distance) return {a.x, a.y, a.speed};
    const float f = (target - a.distance) / (b.distance - a.distance);
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

void CPath::Shift(float dx, float dy)
{
    for (int32_t i = 0; i < m_ControlCount; ++i)
    {
        m_pControl[i].x += dx;
        m_pControl[i].y += dy;
    }
    Recompute();
}

void CPath::Reverse()
{
    std::reverse(m_pControl, m_pControl + m_ControlCount);
    Recompute();
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->m_ControlCount <= 0) return;
    const int32_t added = other->m_ControlCount;
    GrowControl(m_ControlCount + added);
    // Read the source after growing: appending a path to itself reads the grown array.
    std::memcpy(m_pControl + m_ControlCount, other->m_pControl, sizeof(PathPoint) * size_t(added));
    m_ControlCount += added;
    Recompute();
}

void CPath::Centre(float* cx, float* cy) const
{
    // The box grows from nothing, so that a path lying wholly far out has its own middle; coordinates that are
    // no number take no part, and an axis without any number has its middle at 0.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    for (int32_t i = 0; i < m_ControlCount; ++i)
    {
        minX = std::min(minX, m_pControl[i].x);
        maxX = std::max(maxX, m_pControl[i].x);
        minY = std::min(minY, m_pControl[i].y);
        maxY = std::max(maxY, m_pControl[i].y);
    }
    *cx = minX <= maxX ? (minX + maxX) / 2.0f : 0.0f;
    *cy = minY <= maxY ? (minY + maxY) / 2.0f : 0.0f;
}

void CPath::Mirror()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_ControlCount; ++i)
        m_pControl[i].x = -(m_pControl[i].x - cx) + cx;
    Recompute();
}

void CPath::Flip()
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_ControlCount; ++i)
        m_pControl[i].y = -(m_pControl[i].y - cy) + cy;
    Recompute();
}

void CPath::Rotate(float angle)
{
    // An angle that is infinite or no number names no turn: its cosine would put every point at no place.
    if (!std::isfinite(angle)) return;
    float cx, cy;
    Centre(&cx, &cy);
    float radians = angle * std::numbers::pi_v<float> / 180.0f;
    // An angle whose radians pass the float range turns by what is left of it after whole turns.
    if (!std::isfinite(radians))
        radians = static_cast<float>(std::fmod(double(angle), 360.0)) * std::numbers::pi_v<float> / 180.0f;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    for (int32_t i = 0; i < m_ControlCount; ++i)
    {
        const float x = m_pControl[i].x - cx;
        const float y = m_pControl[i].y - cy;
        m_pControl[i].x = static_cast<float>(c * x + s * y) + cx;
        m_pControl[i].y = static_cast<float>(c * y - s * x) + cy;
    }
    Recompute();
}

void CPath::Scale(float sx, float sy)
{
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_ControlCount; ++i)
    {
        m_pControl[i].x = (m_pControl[i].x - cx) * sx + cx;
        m_pControl[i].y = (m_pControl[i].y - cy) * sy + cy;
    }
    Recompute();
}

void CPath::Draw(float x, float y, bool absolute) const
{
    const PathPoint start = GetPosition(0.0f);
    const float offsetX = absolute ? x : x - start.x;
    const float offsetY = absolute ? y : y - start.y;
    // A step every 4 units, up to the most steps a path is drawn in: a longer path takes longer steps.
    const double steps = std::min(std::nearbyint(double(m_Length) * 0.25), double(PATH_DRAW_MOST_STEPS));
    if (!(steps >= 1.0)) return;
    const int32_t count = static_cast<int32_t>(steps);
    // The strips are built apart from a primitive the game may be building around this call. A strip holds
    // the primitive's vertices at most: a longer path goes in several, each starting where the last one ended.
    Draw_PrimitiveSetAside();
    for (int32_t first = 0; first < count; first += PRIMITIVE_VERTEX_LIMIT - 1)
    {
        const int32_t last = std::min(count, first + PRIMITIVE_VERTEX_LIMIT - 1);
        Draw_PrimitiveBegin(PRIMITIVE_LINE_STRIP, -1);
        for (int32_t i = first; i <= last; ++i)
        {
            const PathPoint p = GetPosition(static_cast<float>(i / steps));
            Draw_Vertex(p.x + offsetX, p.y + offsetY);
        }
        Draw_PrimitiveEnd();
    }
    Draw_PrimitiveTakeBack();
}
