// Drawing the physics state with the runner's 2D primitives, in room pixels: the whole world through the
// physics library's debug drawing, or one instance's body in the current draw colour.
#pragma once

#include <box2d/b2_draw.h>

#include <cstdint>

class CPhysicsObject;
class CPhysicsWorld;

// The game's debug-render bits.
constexpr int32_t PHYSICS_DEBUG_SHAPES = 1;
constexpr int32_t PHYSICS_DEBUG_JOINTS = 2;
constexpr int32_t PHYSICS_DEBUG_COMS = 4;
constexpr int32_t PHYSICS_DEBUG_AABB = 8;
constexpr int32_t PHYSICS_DEBUG_OBB = 16;
constexpr int32_t PHYSICS_DEBUG_CORE_SHAPES = 32;
constexpr int32_t PHYSICS_DEBUG_COLLISION_PAIRS = 64;

class CPhysicsDebugRender : public b2Draw
{
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_pWorld(world) {}

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    // Each particle as an outline of the radius in its own colour.
    void DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4], int32 count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

    // The library's colour as a game colour: each component x 256, its low 8 bits.
    static uint32_t GameColour(const b2Color& colour);

    CPhysicsWorld* m_pWorld;

private:
    float PixelsPerMetre() const;
};

// The body's fixtures and then its joints, in the current draw colour; the object is one with its body.
void PhysicsDebug_DrawObject(CPhysicsObject* object, float inverseScale);
void PhysicsDebug_DrawFixtures(CPhysicsObject* object, float inverseScale);
void PhysicsDebug_DrawJoints(CPhysicsObject* object, float inverseScale);
