// The room's physics world and the bodies of its instances; shapes are checked by the fixture before the
// library sees them.
#include "Files/Physics/PhysicsWorld.h"

#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Run/Instance.h"

#include <box2d/box2d.h>

namespace
{
constexpr float kPi = 3.1415927410125732f;

CInstance* InstanceOf(b2Fixture* fixture)
{
    return reinterpret_cast<CInstance*>(fixture->GetBody()->GetUserData().pointer);
}
} // namespace

CPhysicsObject::~CPhysicsObject()
{
    PhysicsJoint_DeleteBodyJoints(m_pBody);
    if (m_pWorld != nullptr && m_pBody != nullptr) m_pWorld->m_pWorld->DestroyBody(m_pBody);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    if (m_pBody == nullptr) return;
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    if (m_pBody == nullptr) return;
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kPi / 180.0f);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float x, float y)
{
    if (m_pBody == nullptr) return;
    if (m_pBody->GetType() == b2_staticBody && (x != 0.0f || y != 0.0f)) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() == b2_staticBody) return;
    m_pBody->SetLinearVelocity(b2Vec2(x, y));
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    if (m_pBody == nullptr || m_pBody->GetType() == b2_staticBody) return;
    m_pBody->SetAngularVelocity(degreesPerSecond * kPi / 180.0f);
    m_pBody->SetAwake(true);
}

CPhysicsWorld::CPhysicsWorld(float pixelToMetreScale, int32_t updateSpeed)
    : m_PixelToMetre(pixelToMetreScale), m_pWorld(new b2World(b2Vec2(0.0f, 10.0f))), m_UpdateSpeed(updateSpeed)
{
    m_pDebugRender = new CPhysicsDebugRender(this);
    m_pWorld->SetDebugDraw(m_pDebugRender);
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Handles must not outlive the library's joints, which go with the world.
    DestroyAllJoints();
    delete m_pParticleSystem;
    m_pParticleSystem = nullptr;
    // The library frees every body with the world: the instances must not keep objects that point at them.
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        auto* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (instance == nullptr || instance->m_pPhysicsObject == nullptr) continue;
        if (instance->m_pPhysicsObject->m_pBody != body) continue;
        instance->m_pPhysicsObject->m_pBody = nullptr;
        delete instance->m_pPhysicsObject;
        instance->m_pPhysicsObject = nullptr;
    }
    delete m_pWorld;
    delete m_pDebugRender;
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_pWorld->SetGravity(b2Vec2(x, y));
}

CPhysicsWorld* CPhysicsWorld::CopyConstruct(const CPhysicsWorld* source)
{
    auto* world = new CPhysicsWorld(source->m_PixelToMetre, source->m_UpdateSpeed);
    world->m_pWorld->SetGravity(source->m_pWorld->GetGravity());
    return world;
}

CPhysicsObject* CPhysicsWorld::CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                                          float offsetY)
{
    if (fixture == nullptr || instance == nullptr || !fixture->IsBuildable()) return nullptr;
    b2BodyDef bodyDef;
    if (fixture->m_Density > 0.0f)
        bodyDef.type = b2_dynamicBody;
    else
        bodyDef.type = fixture->m_Kinematic ? b2_kinematicBody : b2_staticBody;
    bodyDef.position.Set(instance->m_X * m_PixelToMetre, instance->m_Y * m_PixelToMetre);
    bodyDef.linearDamping = fixture->m_LinearDamping;
    bodyDef.angularDamping = fixture->m_AngularDamping;
    bodyDef.awake = fixture->m_Awake;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);

    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef fixtureDef;
    if (fixture->m_Kind == PhysicsShapeKind::Circle)
    {
        circle.m_radius = fixture->m_Radius;
        circle.m_p.Set(-offsetX * m_PixelToMetre, -offsetY * m_PixelToMetre);
        fixtureDef.shape = &circle;
    }
    else
    {
        b2Vec2 points[PHYSICS_POLYGON_MAX_POINTS];
        for (int32_t i = 0; i < fixture->m_PointCount; ++i)
            points[i].Set(fixture->m_Points[i * 2], fixture->m_Points[i * 2 + 1]);
        polygon.Set(points, fixture->m_PointCount);
        fixtureDef.shape = &polygon;
    }
    fixtureDef.density = fixture->m_Density;
    fixtureDef.restitution = fixture->m_Restitution;
    fixtureDef.friction = fixture->m_Friction;
    fixtureDef.isSensor = fixture->m_IsSensor;
    fixtureDef.filter.groupIndex = int16_t(fixture->m_CollisionGroup);

    b2Body* body = m_pWorld->CreateBody(&bodyDef);
    body->CreateFixture(&fixtureDef);
    auto* object = new CPhysicsObject(this, body);
    object->m_PreviousX = bodyDef.position.x;
    object->m_PreviousY = bodyDef.position.y;
    object->m_OffsetX = offsetX;
    object->m_OffsetY = offsetY;
    instance->m_pPhysicsObject = object;
    return object;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (object == nullptr) return;
    if (object->m_pBody != nullptr)
    {
        auto* instance = reinterpret_cast<CInstance*>(object->m_pBody->GetUserData().pointer);
        if (instance != nullptr && instance->m_pPhysicsObject == object) instance->m_pPhysicsObject = nullptr;
    }
    delete object;
}

b2Contact* CPhysicsWorld::ContactOf(CInstance* instance) const
{
    b2Contact* contact = m_pProcessingContact;
    if (contact == nullptr || instance == nullptr) return nullptr;
    if (InstanceOf(contact->GetFixtureA()) != instance && InstanceOf(contact->GetFixtureB()) != instance)
        return nullptr;
    return contact;
}

int32_t CPhysicsWorld::GetContactPointCount(CInstance* instance)
{
    b2Contact* contact = ContactOf(instance);
    return contact != nullptr ? contact->GetManifold()->pointCount : 0;
}

bool CPhysicsWorld::GetContactPoint(CInstance* instance, int32_t index, float* x, float* y)
{
    b2Contact* contact = ContactOf(instance);
    if (contact == nullptr || index < 0 || index >= contact->GetManifold()->pointCount) return false;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    *x = manifold.points[index].x / m_PixelToMetre;
    *y = manifold.points[index].y / m_PixelToMetre;
    return true;
}

bool CPhysicsWorld::GetContactNormal(CInstance* instance, int32_t index, float* x, float* y)
{
    b2Contact* contact = ContactOf(instance);
    if (contact == nullptr || index < 0 || index >= contact->GetManifold()->pointCount) return false;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    *x = manifold.normal.x;
    *y = manifold.normal.y;
    return true;
}
