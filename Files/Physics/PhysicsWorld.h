// The physics world of a room and the physics objects of its instances, over the physics library.
#pragma once

#include <cstdint>

class b2Body;
class b2World;
class CInstance;
class CPhysicsFixture;
class CPhysicsWorld;

// Body types as the physics library numbers them.
constexpr int32_t PHYSICS_BODY_STATIC = 0;
constexpr int32_t PHYSICS_BODY_KINEMATIC = 1;
constexpr int32_t PHYSICS_BODY_DYNAMIC = 2;

class CPhysicsObject
{
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body) : m_pWorld(world), m_pBody(body) {}
    // Destroys the body in its world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    CPhysicsWorld* m_pWorld;
    b2Body* m_pBody;
    // Metres; kept by the world step.
    float m_PreviousX = 0.0f;
    float m_PreviousY = 0.0f;
    // Pixels, from the shape's first point: where the body's shapes sit against the instance position.
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
};

class CPhysicsWorld
{
public:
    // Gravity starts at (0, 10) metres per second squared.
    CPhysicsWorld(float pixelToMetreScale, int32_t updateSpeed);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float x, float y);
    // Makes the instance's physics object at its position with the fixture's shape and material, and stores
    // it in the instance. The offset (pixels) is the negated centre of a circle, (0, 0) for polygons.
    CPhysicsObject* CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // Deletes the physics object, which destroys its body.
    void DestroyBody(CPhysicsObject* object);

    float GetScale() const { return m_Scale; }
    int32_t GetUpdateSpeed() const { return m_UpdateSpeed; }
    b2World* GetWorld() const { return m_pWorld; }

private:
    friend class CPhysicsObject;
    b2World* m_pWorld;
    float m_Scale;
    int32_t m_UpdateSpeed;
};
