// Fixture definitions and their id table; the shape checks keep the physics library's own assertions on
// degenerate shapes from ever firing.
#include "Files/Physics/PhysicsFixture.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

#include <box2d/b2_common.h>
#include <box2d/b2_math.h>

#include <cmath>
#include <cstdio>

namespace
{
HashMap<CPhysicsFixture>* g_pFixtureTable = nullptr;
int32_t g_LastFixtureId = 0;

HashMap<CPhysicsFixture>& Table()
{
    if (g_pFixtureTable == nullptr) g_pFixtureTable = new HashMap<CPhysicsFixture>(1024);
    return *g_pFixtureTable;
}

bool Finite(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// The squared length of a side between two points (x, y pairs): one that passes the float range leaves the
// side no direction (the library's normal of it is 0, and a body that comes near it stops the library).
float SquaredLength(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    return dx * dx + dy * dy;
}

// The library merges polygon points closer than half its linear slop, wraps a hull round the rest from the
// rightmost point and asserts on a hull of fewer than three points, of more than it holds, with an edge of no
// length or without area. Points all but on one line (straight to within the float precision of their
// length) can give a hull that runs the wrong way round: the same steps are taken here, in the same float
// operations, so that what they answer is what the library would find.
bool PolygonHasArea(const float* points, int32_t pointCount)
{
    b2Vec2 unique[PHYSICS_POLYGON_MAX_POINTS];
    int32_t count = 0;
    for (int32_t i = 0; i < pointCount && i < PHYSICS_POLYGON_MAX_POINTS; ++i)
    {
        const b2Vec2 v(points[i * 2], points[i * 2 + 1]);
        if (!Finite(v.x, v.y)) return false;
        bool merged = false;
        for (int32_t j = 0; j < count && !merged; ++j)
            merged = b2DistanceSquared(v, unique[j]) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        if (!merged) unique[count++] = v;
    }
    if (count < 3) return false;
    int32_t first = 0;
    for (int32_t i = 1; i < count; ++i)
        if (unique[i].x > unique[first].x || (unique[i].x == unique[first].x && unique[i].y < unique[first].y))
            first = i;
    b2Vec2 hull[PHYSICS_POLYGON_MAX_POINTS];
    int32_t m = 0;
    for (int32_t current = first;;)
    {
        if (m == PHYSICS_POLYGON_MAX_POINTS) return false;
        hull[m] = unique[current];
        int32_t next = 0;
        for (int32_t j = 1; j < count; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = unique[next] - hull[m];
            const b2Vec2 v = unique[j] - hull[m];
            const float c = b2Cross(r, v);
            if (c < 0.0f) next = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) next = j;
        }
        ++m;
        current = next;
        if (next == first) break;
    }
    if (m < 3) return false;
    // An edge whose squared length passes the float range has no direction (the library's normal of it is 0).
    for (int32_t i = 0; i < m; ++i)
    {
        const float length = (hull[i + 1 < m ? i + 1 : 0] - hull[i]).LengthSquared();
        if (!(length > b2_epsilon * b2_epsilon) || !std::isfinite(length)) return false;
    }
    // The centroid and its area, summed as the library sums them, about the first point: a polygon so large that
    // either passes the float range has its centre at no place, where every body that comes near it stops the
    // library.
    float area = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (int32_t i = 0; i < m; ++i)
    {
        const b2Vec2 p1 = hull[0] - hull[0];
        const b2Vec2 p2 = hull[i] - hull[0];
        const b2Vec2 p3 = (i + 1 < m ? hull[i + 1] : hull[0]) - hull[0];
        const float a = 0.5f * b2Cross(p2 - p1, p3 - p1);
        area += a;
        centre += a * (1.0f / 3.0f) * (p1 + p2 + p3);
    }
    if (!(area > 4.0f * b2_epsilon) || !std::isfinite(area)) return false;
    centre = (1.0f / area) * centre + hull[0];
    return centre.IsValid();
}
} // namespace

CPhysicsFixture::~CPhysicsFixture()
{
    Destroy();
}

void CPhysicsFixture::Destroy()
{
    MemoryManager::Free(m_pPoints);
    m_pPoints = nullptr;
    m_PointCount = 0;
    m_PointCapacity = 0;
    m_Kind = PhysicsShapeKind::None;
}

void CPhysicsFixture::ResetPoints(int32_t capacity)
{
    Destroy();
    if (capacity <= 0) return;
    m_pPoints = static_cast<float*>(
        MemoryManager::Alloc(sizeof(float) * 2 * size_t(capacity), __FILE__, __LINE__, true));
    m_PointCapacity = capacity;
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    ResetPoints(0);
    m_Kind = PhysicsShapeKind::Circle;
    m_Radius = radius;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ResetPoints(0);
    m_Kind = PhysicsShapeKind::Box;
    m_HalfWidth = halfWidth;
    m_HalfHeight = halfHeight;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ResetPoints(2);
    m_Kind = PhysicsShapeKind::Edge;
    m_pPoints[0] = x1;
    m_pPoints[1] = y1;
    m_pPoints[2] = x2;
    m_pPoints[3] = y2;
    m_PointCount = 2;
}

void CPhysicsFixture::SetPolygonShape()
{
    ResetPoints(PHYSICS_POLYGON_MAX_POINTS);
    m_Kind = PhysicsShapeKind::Polygon;
}

void CPhysicsFixture::SetChainShape(bool closed)
{
    ResetPoints(8);
    m_Kind = PhysicsShapeKind::Chain;
    m_ChainClosed = closed;
}

void CPhysicsFixture::SetPolygonPoints(const float* points, int32_t count)
{
    SetPolygonShape();
    m_PointCount = count < PHYSICS_POLYGON_MAX_POINTS ? (count > 0 ? count : 0) : PHYSICS_POLYGON_MAX_POINTS;
    for (int32_t i = 0; i < m_PointCount * 2; ++i)
        m_pPoints[i] = points[i];
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (m_Kind == PhysicsShapeKind::Polygon)
    {
        if (m_PointCount >= PHYSICS_POLYGON_MAX_POINTS) return false;
        m_pPoints[m_PointCount * 2] = x;
        m_pPoints[m_PointCount * 2 + 1] = y;
        ++m_PointCount;
        return IsConvexClockwise();
    }
    if (m_Kind != PhysicsShapeKind::Chain) return false;
    if (m_PointCount >= m_PointCapacity)
    {
        m_PointCapacity = m_PointCount * 3 / 2;
        MemoryManager::SetLength(&m_pPoints, sizeof(float) * 2 * size_t(m_PointCapacity),
                                 "Files/Physics/PhysicsFixture", __LINE__);
    }
    m_pPoints[m_PointCount * 2] = x;
    m_pPoints[m_PointCount * 2 + 1] = y;
    ++m_PointCount;
    return true;
}

bool CPhysicsFixture::IsConvexClockwise() const
{
    const int32_t count = m_PointCount;
    if (count <= 2) return true;
    const float* p = m_pPoints;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t n = (i + 1) % count;
        for (int32_t j = 0; j < count; ++j)
        {
            if (j == i || j == n) continue;
            const float value =
                (p[j * 2 + 1] - p[i * 2 + 1]) * (p[n * 2] - p[i * 2]) - (p[j * 2] - p[i * 2]) * (p[n * 2 + 1] - p[i * 2 + 1]);
            if (value <= 0.0f)
            {
                char text[256];
                std::snprintf(text, sizeof text,
                              "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_ID);
                Error_ShowAction(text, false);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::IsBuildable() const
{
    switch (m_Kind)
    {
    case PhysicsShapeKind::Circle:
        // A radius whose square passes the float range meets every body at no place.
        return std::isfinite(m_Radius) && std::isfinite(m_Radius * m_Radius);
    case PhysicsShapeKind::Box:
    {
        // A box without area is only refused where the library would weigh it; one whose diagonal's squared
        // length passes the float range meets bodies at no place, as such an edge does.
        const float corners[4] = {-m_HalfWidth, -m_HalfHeight, m_HalfWidth, m_HalfHeight};
        return Finite(m_HalfWidth, m_HalfHeight) && std::isfinite(SquaredLength(corners, corners + 2)) &&
               (m_Density <= 0.0f || 4.0f * std::fabs(m_HalfWidth * m_HalfHeight) > 4.0f * b2_epsilon);
    }
    case PhysicsShapeKind::Edge:
        return Finite(m_pPoints[0], m_pPoints[1]) && Finite(m_pPoints[2], m_pPoints[3]) &&
               std::isfinite(SquaredLength(m_pPoints, m_pPoints + 2));
    case PhysicsShapeKind::Polygon:
        return PolygonHasArea(m_pPoints, m_PointCount);
    case PhysicsShapeKind::Chain:
    {
        const int32_t count = ChainPointCount();
        if (count < (m_ChainClosed ? 3 : 2)) return false;
        // Too close for the library, or too far apart for a direction.
        auto tooClose = [this](int32_t i, int32_t j)
        {
            const float length = SquaredLength(m_pPoints + i * 2, m_pPoints + j * 2);
            return length <= b2_linearSlop * b2_linearSlop || !std::isfinite(length);
        };
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Finite(m_pPoints[i * 2], m_pPoints[i * 2 + 1])) return false;
            if (i > 0 && tooClose(i, i - 1)) return false;
        }
        // The library copies a loop with its first point again at the end, and checks that edge too.
        return !m_ChainClosed || !tooClose(count - 1, 0);
    }
    default:
        return false;
    }
}

int32_t CPhysicsFixture::ChainPointCount() const
{
    const int32_t count = m_PointCount;
    if (!m_ChainClosed || count < 2) return count;
    const float* last = m_pPoints + (count - 1) * 2;
    const float dx = last[0] - m_pPoints[0], dy = last[1] - m_pPoints[1];
    return dx * dx + dy * dy <= b2_linearSlop * b2_linearSlop ? count - 1 : count;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    auto* fixture = new CPhysicsFixture(++g_LastFixtureId);
    Table().Insert(fixture->m_ID, fixture);
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    return g_pFixtureTable != nullptr ? g_pFixtureTable->Find(id) : nullptr;
}

bool PhysicsFixture_Delete(int32_t id)
{
    if (PhysicsFixture_Find(id) == nullptr) return false;
    return g_pFixtureTable->Delete(id, HASH_DELETE_VALUE);
}

void PhysicsFixture_FreeAll()
{
    if (g_pFixtureTable != nullptr) g_pFixtureTable->Clear(HASH_DELETE_VALUE);
    delete g_pFixtureTable;
    g_pFixtureTable = nullptr;
    g_LastFixtureId = 0;
}
