// A fixture description: one circle or polygon shape with its material, and the table that gives fixtures
// their ids.
#pragma once

#include <cstdint>

constexpr int32_t PHYSICS_POLYGON_MAX_POINTS = 8;

enum class PhysicsShapeKind : int32_t
{
    None,
    Circle,
    Polygon
};

class CPhysicsFixture
{
public:
    explicit CPhysicsFixture(int32_t id) : m_ID(id) {}

    void SetCircleShape(float radius);
    // An empty polygon; points follow through AddPoint.
    void SetPolygonShape();
    // Points past the eighth, or on a fixture that is not a polygon, are ignored.
    void AddPoint(float x, float y);
    // Whether the physics library can build the shape: a circle, or a polygon of at least three points
    // whose hull keeps an area after close points are merged.
    bool IsBuildable() const;

    int32_t m_ID;
    PhysicsShapeKind m_Kind = PhysicsShapeKind::None;
    float m_Radius = 0.0f;
    int32_t m_PointCount = 0;
    float m_Points[PHYSICS_POLYGON_MAX_POINTS * 2] = {};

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
};

// A new fixture with the next free id.
CPhysicsFixture* PhysicsFixture_Create();
// The fixture of an id, null when there is none.
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
void PhysicsFixture_Delete(int32_t id);
// Shut-down: deletes every fixture and frees the table.
void PhysicsFixture_FreeAll();
