// The physics world of a room and the physics objects of its instances, over the physics library.
#pragma once

#include <cstdint>

class b2Body;
class b2Contact;
class b2World;
class CInstance;
class CPhysicsDebugRender;
class CPhysicsFixture;
class CPhysicsParticleSystem;
class CPhysicsWorld;

// Body types as the physics library numbers them.
constexpr int32_t PHYSICS_BODY_STATIC = 0;
constexpr int32_t PHYSICS_BODY_KINEMATIC = 1;
constexpr int32_t PHYSICS_BODY_DYNAMIC = 2;

class CPhysicsObject
{
public:
    explicit CPhysicsObject(CPhysicsWorld* world = nullptr, b2Body* body = nullptr) : m_pWorld(world), m_pBody(body) {}
    // Destroys the body in its world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Metres; the body keeps its angle. Each of these wakes the body.
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // Metres per second; a static body given a velocity becomes kinematic first.
    void SetLinearVelocity(float x, float y);
    void SetAngularVelocity(float degreesPerSecond);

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
    // A new world with the source's scale, update speed and gravity, and no bodies.
    static CPhysicsWorld* CopyConstruct(const CPhysicsWorld* source);
    // Makes the instance's physics object at its position with the fixture's shape and material, and stores
    // it in the instance. The offset (pixels) is the negated centre of a circle, (0, 0) for polygons.
    CPhysicsObject* CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // Deletes the physics object, which destroys its body.
    void DestroyBody(CPhysicsObject* object);

    // Of the collision being processed, when the instance is one of its two instances; points and normals
    // in pixels.
    int32_t GetContactPointCount(CInstance* instance);
    bool GetContactPoint(CInstance* instance, int32_t index, float* x, float* y);
    bool GetContactNormal(CInstance* instance, int32_t index, float* x, float* y);

    int32_t GetUpdateSpeed() const { return m_UpdateSpeed; }
    b2World* GetWorld() const { return m_pWorld; }

    // Joints (their handles with them); a joint's id not in the table gives false.
    void DestroyAllJoints();
    bool DeleteJoint(int32_t id);
    // The whole world through the debug renderer, parts chosen by the game's debug-render bits.
    void DrawDebug(int32_t flags);
    // The world's particles, made at the first use.
    CPhysicsParticleSystem* GetParticleSystem();

    // Metres per pixel.
    float m_PixelToMetre;
    // The contact whose collision events are running; set by the world step, null outside them.
    b2Contact* m_pProcessingContact = nullptr;

private:
    friend class CPhysicsObject;
    // The contact of the collision being processed when the instance takes part in it.
    b2Contact* ContactOf(CInstance* instance) const;

    b2World* m_pWorld;
    int32_t m_UpdateSpeed;
    CPhysicsDebugRender* m_pDebugRender = nullptr;
    CPhysicsParticleSystem* m_pParticleSystem = nullptr;
};
