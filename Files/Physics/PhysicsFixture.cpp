// Fixture descriptions and their id table; the shape checks keep the physics library's own assertions on
// degenerate polygons from ever firing.
#include "Files/Physics/PhysicsFixture.h"

#include "Platform/MemoryManager.h"

#include <box2d/b2_common.h>

#include <cmath>

namespace
{
CPhysicsFixture** g_ppFixtures = nullptr;
int32_t g_FixtureCount = 0;
} // namespace

void CPhysicsFixture::SetCircleShape(float radius)
{
    m_Kind = PhysicsShapeKind::Circle;
    m_Radius = radius;
    m_PointCount = 0;
}

void CPhysicsFixture::SetPolygonShape()
{
    m_Kind = PhysicsShapeKind::Polygon;
    m_PointCount = 0;
}

void CPhysicsFixture::AddPoint(float x, float y)
{
    if (m_Kind != PhysicsShapeKind::Polygon || m_PointCount >= PHYSICS_POLYGON_MAX_POINTS) return;
    m_Points[m_PointCount * 2] = x;
    m_Points[m_PointCount * 2 + 1] = y;
    ++m_PointCount;
}

bool CPhysicsFixture::IsBuildable() const
{
    if (m_Kind == PhysicsShapeKind::Circle) return std::isfinite(m_Radius);
    if (m_Kind != PhysicsShapeKind::Polygon) return false;
    // The library merges points closer than half its linear slop and asserts on a hull of fewer than three
    // points or without area; the hull is at least as large as its largest triangle.
    float unique[PHYSICS_POLYGON_MAX_POINTS * 2];
    int32_t count = 0;
    for (int32_t i = 0; i < m_PointCount; ++i)
    {
        const float x = m_Points[i * 2], y = m_Points[i * 2 + 1];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        bool merged = false;
        for (int32_t j = 0; j < count && !merged; ++j)
        {
            const float dx = x - unique[j * 2], dy = y - unique[j * 2 + 1];
            merged = dx * dx + dy * dy < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        }
        if (merged) continue;
        unique[count * 2] = x;
        unique[count * 2 + 1] = y;
        ++count;
    }
    if (count < 3) return false;
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = a + 1; b < count; ++b)
            for (int32_t c = b + 1; c < count; ++c)
            {
                const float abx = unique[b * 2] - unique[a * 2], aby = unique[b * 2 + 1] - unique[a * 2 + 1];
                const float acx = unique[c * 2] - unique[a * 2], acy = unique[c * 2 + 1] - unique[a * 2 + 1];
                if (0.5f * std::fabs(abx * acy - aby * acx) > 4.0f * b2_epsilon) return true;
            }
    return false;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    int32_t id = 0;
    while (id < g_FixtureCount && g_ppFixtures[id] != nullptr)
        ++id;
    if (id == g_FixtureCount)
    {
        MemoryManager::SetLength(&g_ppFixtures, sizeof(CPhysicsFixture*) * size_t(g_FixtureCount + 1),
                                 "Files/Physics/PhysicsFixture", __LINE__);
        ++g_FixtureCount;
    }
    g_ppFixtures[id] = new CPhysicsFixture(id);
    return g_ppFixtures[id];
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    return id >= 0 && id < g_FixtureCount ? g_ppFixtures[id] : nullptr;
}

void PhysicsFixture_Delete(int32_t id)
{
    if (PhysicsFixture_Find(id) == nullptr) return;
    delete g_ppFixtures[id];
    g_ppFixtures[id] = nullptr;
}

void PhysicsFixture_FreeAll()
{
    for (int32_t i = 0; i < g_FixtureCount; ++i)
        delete g_ppFixtures[i];
    MemoryManager::Free(g_ppFixtures);
    g_ppFixtures = nullptr;
    g_FixtureCount = 0;
}
