// A fixture definition: one shape with its material, kept by id until the game deletes it, and bound to any
// number of bodies by copying.
#pragma once

#include <cstdint>

class CInstance;

constexpr int32_t PHYSICS_POLYGON_MAX_POINTS = 8;

enum class PhysicsShapeKind : int32_t
{
    None,
    Circle,
    Polygon,
    Box,
    Edge,
    Chain
};

class CPhysicsFixture
{
public:
    explicit CPhysicsFixture(int32_t id) : m_ID(id) {}
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Sizes in metres. Each setter drops the previous shape and its points.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    // An empty polygon or chain; points follow through AddPoint.
    void SetPolygonShape();
    void SetChainShape(bool closed);
    // A polygon takes up to eight points and answers whether they still run convex and clockwise (a point
    // that fails stays); a chain grows without bound; any other shape refuses the point.
    bool AddPoint(float x, float y);
    // A polygon of the first eight points (x, y pairs) as they come, without the order check: for shapes
    // whose points the game did not add one by one.
    void SetPolygonPoints(const float* points, int32_t count);
    // Reports the first failing point trio.
    bool IsConvexClockwise() const;
    // Whether the physics library can build the shape without tripping its own checks: a circle, a box or a
    // polygon with area, an edge, a chain of enough points that are not too close to their neighbours.
    bool IsBuildable() const;
    // The points a chain is built from: a loop leaves out a last point on its first, which a game may add to
    // close the loop by hand (the loop closes itself, and an edge without length would trip the library).
    int32_t ChainPointCount() const;
    // Frees the shape and the points.
    void Destroy();

    int32_t m_ID;
    PhysicsShapeKind m_Kind = PhysicsShapeKind::None;
    float m_Radius = 0.0f;
    float m_HalfWidth = 0.0f;
    float m_HalfHeight = 0.0f;
    bool m_ChainClosed = false;
    int32_t m_PointCount = 0;
    int32_t m_PointCapacity = 0;
    // Pairs of x and y in metres, engine memory.
    float* m_pPoints = nullptr;

    // The definition's material.
    float m_Density = 0.0f;
    float m_Restitution = 0.0f;
    float m_Friction = 0.2f;
    bool m_IsSensor = false;
    int32_t m_CollisionGroup = 0;
    // What the body takes from the fixture.
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    bool m_Awake = true;
    bool m_Kinematic = false;

private:
    void ResetPoints(int32_t capacity);
};

// A new definition under the next id: the first is 1 and ids are never reused within a run.
CPhysicsFixture* PhysicsFixture_Create();
// The definition of an id, null when there is none.
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
// True when a definition was removed and deleted.
bool PhysicsFixture_Delete(int32_t id);
// End of the run: deletes every definition, frees the table and starts the ids again.
void PhysicsFixture_FreeAll();
