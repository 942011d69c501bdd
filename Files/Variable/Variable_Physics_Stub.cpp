// Stand-ins for the physics object and world operations until the physics subsystem lands; its owner
// deletes this file.
#include "Files/Variable/Variable_Physics_Stub.h"

#include <box2d/box2d.h>

namespace
{
// Callers give degrees and Box2D takes radians: 90 * kPi / 180 is about 1.5708.
constexpr float kPi = 3.1415927410125732f;
}

// m_pBody must be set before this or the other setters run, as none checks it for null.
void CPhysicsObject::SetPosition(float x, float y)
{
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kPi / 180.0f);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float x, float y)
{
    // The type changes first because Box2D ignores a velocity set on a static body; a zero
    // velocity leaves it static.
    if (m_pBody->GetType() == b2_staticBody && (x != 0.0f || y != 0.0f)) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() == b2_staticBody) return;
    m_pBody->SetLinearVelocity(b2Vec2(x, y));
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    // Unlike SetLinearVelocity, this never changes the type, so a static body drops the request.
    if (m_pBody->GetType() == b2_staticBody) return;
    m_pBody->SetAngularVelocity(degreesPerSecond * kPi / 180.0f);
    m_pBody->SetAwake(true);
}

int32_t CPhysicsWorld::GetContactPointCount(CInstance*)
{
    return 0;
}

// Leaves both outputs unwritten, in step with the count of 0.
bool CPhysicsWorld::GetContactPoint(CInstance*, int32_t, float*, float*)
{
    return false;
}

bool CPhysicsWorld::GetContactNormal(CInstance*, int32_t, float*, float*)
{
    return false;
}
