// The room's physics world: its step, the bodies of its instances, the contacts that become collision events
// and the collision categories; shapes are checked before the library sees them.
#include "Files/Physics/PhysicsWorld.h"

#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsContactStack.h"
#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Run_Walk.h"
#include "Platform/Assert.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <vector>

namespace
{
constexpr float kPi = 3.1415927410125732f;

CInstance* InstanceOf(b2Body* body)
{
    return reinterpret_cast<CInstance*>(body->GetUserData().pointer);
}

CInstance* InstanceOf(b2Fixture* fixture)
{
    return fixture != nullptr ? InstanceOf(fixture->GetBody()) : nullptr;
}

const char* ObjectName(const CInstance* instance)
{
    const char* name = instance != nullptr ? Object_GetName(instance->m_ObjectIndex) : nullptr;
    return name != nullptr ? name : "<undefined>";
}

void RotateOffset(float ox, float oy, float angle, float* rx, float* ry)
{
    if (ox == 0.0f && oy == 0.0f)
    {
        *rx = *ry = 0.0f;
        return;
    }
    const float c = std::cos(angle), s = std::sin(angle);
    *rx = ox * c - oy * s;
    *ry = ox * s + oy * c;
}

// The two instances of a collision pair, when both fixtures are still there and both bodies belong to one.
bool PairInstances(const PhysicsContactEntry* entry, CInstance** a, CInstance** b)
{
    if (entry->m_pFixtureA == nullptr || entry->m_pFixtureB == nullptr) return false;
    *a = InstanceOf(entry->m_pFixtureA);
    *b = InstanceOf(entry->m_pFixtureB);
    return *a != nullptr && *b != nullptr;
}
// The library's own checks of a body definition: the first that fails, or null.
const wchar_t* FailedBodyCheck(const b2BodyDef& definition)
{
    if (!definition.position.IsValid()) return L"bd->position.IsValid()";
    if (!b2IsValid(definition.angle)) return L"b2IsValid(bd->angle)";
    if (!(b2IsValid(definition.angularDamping) && definition.angularDamping >= 0.0f))
        return L"b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f";
    if (!(b2IsValid(definition.linearDamping) && definition.linearDamping >= 0.0f))
        return L"b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f";
    return nullptr;
}

// What a fixture definition may not carry: the library mixes two fixtures' frictions as the root of their
// product, multiplies the restitution by the speed at which two bodies meet and weighs by the density, so that a
// friction below 0, a friction or restitution whose square passes the float range (two such frictions mix to no
// number; such a restitution takes a box dropped onto a floor from 1e36 on), or any of them beyond the float
// range, takes every contact or the body's mass to no number. The first that fails, or null.
const wchar_t* FailedFixtureCheck(const b2FixtureDef& definition)
{
    if (!(b2IsValid(definition.friction) && definition.friction >= 0.0f))
        return L"b2IsValid(def->friction) && def->friction >= 0.0f";
    if (!b2IsValid(definition.friction * definition.friction)) return L"b2IsValid(def->friction * def->friction)";
    if (!b2IsValid(definition.restitution)) return L"b2IsValid(def->restitution)";
    if (!b2IsValid(definition.restitution * definition.restitution))
        return L"b2IsValid(def->restitution * def->restitution)";
    if (!b2IsValid(definition.density)) return L"b2IsValid(def->density)";
    return nullptr;
}

// Whether every child of the shape stays within PHYSICS_MAX_EXTENT of its body's origin.
bool ShapeWithinReach(const b2Shape* shape)
{
    b2Transform origin;
    origin.SetIdentity();
    for (int32_t child = 0; child < shape->GetChildCount(); ++child)
    {
        b2AABB box;
        shape->ComputeAABB(&box, origin, child);
        for (float bound : {box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y})
            if (!(std::fabs(bound) <= PHYSICS_MAX_EXTENT)) return false;
    }
    return true;
}

// Whether the library can weigh a shape: a polygon needs an area (the library sums its triangles about the
// first point, as here).
bool ShapeWeighable(const b2Shape* shape)
{
    if (shape->GetType() != b2Shape::e_polygon) return true;
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    float area = 0.0f;
    for (int32_t i = 1; i + 1 < polygon->m_count; ++i)
        area += 0.5f * b2Cross(polygon->m_vertices[i] - polygon->m_vertices[0],
                               polygon->m_vertices[i + 1] - polygon->m_vertices[0]);
    return area > 4.0f * b2_epsilon;
}
} // namespace

bool Physics_BodyWeighable(const b2Body* body, bool fixedRotation, const b2Shape* added, float addedDensity,
                           const b2Fixture* changed, float changedDensity)
{
    // The library weighs every fixture with a density, sums the rotational inertia about the body's origin
    // and moves it to the centre of mass; it stops the process when none is left there.
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    bool sound = true;
    auto weigh = [&](const b2Shape* shape, float density)
    {
        if (density == 0.0f) return;
        if (!ShapeWeighable(shape))
        {
            sound = false;
            return;
        }
        b2MassData data;
        shape->ComputeMass(&data, density);
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    };
    if (body != nullptr)
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            weigh(f->GetShape(), f == changed ? changedDensity : f->GetDensity());
    if (added != nullptr) weigh(added, addedDensity);
    // Shapes whose weight or inertia passes the float range (a box of half a light year) leave none that the
    // library can take from its sums; nor does a weight so small that its inverse passes it (a density of
    // 1e-39), which the library divides the body's pushes, and its pull of gravity, by.
    if (!sound || !std::isfinite(mass) || !std::isfinite(inertia) || !centre.IsValid()) return false;
    if (mass > 0.0f && !std::isfinite(1.0f / mass)) return false;
    if (mass > 0.0f) centre *= 1.0f / mass;
    if (!(inertia > 0.0f) || fixedRotation) return true;
    return Physics_InertiaInvertible(inertia - mass * b2Dot(centre, centre));
}

bool Physics_InertiaInvertible(float inertiaAboutCentre)
{
    return inertiaAboutCentre > 0.0f && std::isfinite(1.0f / inertiaAboutCentre);
}

uintptr_t Physics_PackFilter(uint32_t category, uint32_t mask)
{
    return uintptr_t(category) | (uintptr_t(mask) << 32);
}

void Physics_UnpackFilter(uintptr_t packed, uint32_t* category, uint32_t* mask)
{
    *category = uint32_t(packed & 0xFFFFFFFFu);
    *mask = uint32_t(uint64_t(packed) >> 32);
}

// Solid contacts are filed for every step the solver handled them, sensor contacts once as they begin.
class CRunnerContactListener : public b2ContactListener
{
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_pWorld(world) {}

    void BeginContact(b2Contact* contact) override
    {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_pWorld->PushContact(contact);
    }
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_pWorld->PushContact(contact); }

    CPhysicsWorld* m_pWorld;
};

// The library's filter bits are 16 wide; the categories need 32, kept in the fixture's user data.
class CRunnerContactFilter : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        const b2Filter& a = fixtureA->GetFilterData();
        const b2Filter& b = fixtureB->GetFilterData();
        if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
        uint32_t categoryA, maskA, categoryB, maskB;
        Physics_UnpackFilter(fixtureA->GetUserData().pointer, &categoryA, &maskA);
        Physics_UnpackFilter(fixtureB->GetUserData().pointer, &categoryB, &maskB);
        return (categoryA & maskB) != 0 && (categoryB & maskA) != 0;
    }
};

// The library's chains meet bodies from one side only, to the right of each edge as its points run; a game's
// chain is a wall from both sides, as an edge shape is. Each side of a chain meets circles and polygons as a
// two-sided edge.
namespace
{
class CTwoSidedChainContact : public b2Contact
{
public:
    // The library's own kinds stand for the other shape pairs.
    static void Install()
    {
        static const bool installed = []
        {
            if (!s_initialized)
            {
                InitializeRegisters();
                s_initialized = true;
            }
            AddType(Create, Destroy, b2Shape::e_chain, b2Shape::e_circle);
            AddType(Create, Destroy, b2Shape::e_chain, b2Shape::e_polygon);
            return true;
        }();
        (void)installed;
    }

    void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override
    {
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(m_fixtureA->GetShape())->GetChildEdge(&edge, m_indexA);
        edge.m_oneSided = false;
        const b2Shape* other = m_fixtureB->GetShape();
        if (other->GetType() == b2Shape::e_circle)
            b2CollideEdgeAndCircle(manifold, &edge, xfA, static_cast<const b2CircleShape*>(other), xfB);
        else
            b2CollideEdgeAndPolygon(manifold, &edge, xfA, static_cast<const b2PolygonShape*>(other), xfB);
    }

private:
    CTwoSidedChainContact(b2Fixture* chain, int32_t indexA, b2Fixture* other, int32_t indexB)
        : b2Contact(chain, indexA, other, indexB)
    {
    }

    static b2Contact* Create(b2Fixture* chain, int32_t indexA, b2Fixture* other, int32_t indexB,
                             b2BlockAllocator* allocator)
    {
        return new (allocator->Allocate(sizeof(CTwoSidedChainContact)))
            CTwoSidedChainContact(chain, indexA, other, indexB);
    }

    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator)
    {
        static_cast<CTwoSidedChainContact*>(contact)->~CTwoSidedChainContact();
        allocator->Free(contact, sizeof(CTwoSidedChainContact));
    }
};

// The library weighs a dynamic body of weightless fixtures (a density of 0, an edge, a chain) at nothing, and
// such a body neither falls nor takes a push: it counts as 1 kg, as a mass set at 0 or below does.
void KeepMass(b2Body* body)
{
    if (body->GetType() != b2_dynamicBody || body->GetMass() > 0.0f) return;
    b2MassData data;
    data.mass = 1.0f;
    data.center = body->GetLocalCenter();
    data.I = 0.0f;
    body->SetMassData(&data);
}

// Values beyond the float range (a game's real past 3.4e38, or one scaled past it) put the body at no place
// at the next step: the methods that take them change nothing.
bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void WriteFilter(b2Fixture* fixture, uint32_t category, uint32_t mask)
{
    const uintptr_t packed = Physics_PackFilter(category, mask);
    b2Filter filter = fixture->GetFilterData();
    if (fixture->GetUserData().pointer == packed && filter.categoryBits == uint16_t(category) &&
        filter.maskBits == uint16_t(mask))
        return;
    fixture->GetUserData().pointer = packed;
    filter.categoryBits = uint16_t(category);
    filter.maskBits = uint16_t(mask);
    // Re-flags the fixture's contacts, so that the filter is asked again.
    fixture->SetFilterData(filter);
}
} // namespace

CPhysicsObject::~CPhysicsObject()
{
    PhysicsJoint_DeleteBodyJoints(m_pBody);
    if (m_pWorld != nullptr && m_pBody != nullptr)
    {
        // Contacts still waiting for their events must not keep the fixtures that go with the body.
        for (b2Fixture* fixture = m_pBody->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            m_pWorld->ForgetFixture(fixture);
        m_pWorld->m_pWorld->DestroyBody(m_pBody);
    }
    m_Fixtures.Clear(HASH_KEEP_VALUE);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (!Finite({x, y})) return;
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (!Finite({degrees * kPi / 180.0f})) return;
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kPi / 180.0f);
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float x, float y)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    // Against a floor the library's contact sums of a speed near the float range pass it, and put the floor and
    // all that rests on it at no place: no step could use such a speed.
    if (!Finite({x, y}) || std::hypot(double(x), double(y)) > double(PHYSICS_MAX_SPEED)) return;
    const bool moving = x * x + y * y > 0.0f;
    if (m_pBody->GetType() == b2_staticBody && moving) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() != b2_staticBody)
    {
        if (moving) m_pBody->SetAwake(true);
        m_pBody->SetLinearVelocity(b2Vec2(x, y));
    }
    m_pBody->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (!Finite({degreesPerSecond * kPi / 180.0f}) || std::fabs(degreesPerSecond * kPi / 180.0f) > PHYSICS_MAX_TURN)
        return;
    if (m_pBody->GetType() != b2_staticBody)
    {
        const float radians = degreesPerSecond * kPi / 180.0f;
        if (radians * radians > 0.0f) m_pBody->SetAwake(true);
        m_pBody->SetAngularVelocity(radians);
    }
    m_pBody->SetAwake(true);
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    const int32_t index = m_NextFixtureIndex++;
    if (fixture != nullptr && m_pBody != nullptr && fixture->GetBody() == m_pBody) m_Fixtures.Insert(index, fixture);
    return index;
}

bool CPhysicsObject::RemoveFixture(int32_t index)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    b2Fixture* fixture = FindFixture(index);
    if (fixture == nullptr) return false;
    // The library weighs the fixtures left and stops the process when they leave no rotational inertia about
    // their centre of mass (a small shape far from the body origin, once the shapes near it have gone).
    if (m_pBody->GetType() == b2_dynamicBody &&
        !Physics_BodyWeighable(m_pBody, m_pBody->IsFixedRotation(), nullptr, 0.0f, fixture, 0.0f))
    {
        Physics_AssertHook(false, L"m_I > 0.0f");
        return false;
    }
    if (m_pWorld != nullptr) m_pWorld->ForgetFixture(fixture);
    m_pBody->DestroyFixture(fixture);
    KeepMass(m_pBody);
    m_Fixtures.Delete(index, HASH_KEEP_VALUE);
    return true;
}

bool CPhysicsObject::SetFixedRotation(bool fixed)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    // Turning free again weighs the body's fixtures, which the library stops on when they leave no rotational
    // inertia about the centre of mass; a body held fixed could be given such fixtures.
    if (!fixed && m_pBody->IsFixedRotation() && m_pBody->GetType() == b2_dynamicBody &&
        !Physics_BodyWeighable(m_pBody, false, nullptr, 0.0f))
    {
        Physics_AssertHook(false, L"m_I > 0.0f");
        return false;
    }
    m_pBody->SetFixedRotation(fixed);
    KeepMass(m_pBody);
    return true;
}

namespace
{
// The inverses of the body's mass and of its rotational inertia about its centre of mass, as the library
// divides by them.
void InverseMass(const b2Body* body, float* inverseMass, float* inverseInertia)
{
    const float mass = body->GetMass();
    *inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    const b2Vec2 centre = body->GetLocalCenter();
    const float inertia = body->GetInertia() - mass * b2Dot(centre, centre);
    *inverseInertia = !body->IsFixedRotation() && inertia > 0.0f ? 1.0f / inertia : 0.0f;
}

// Whether the body's speeds stay within what a step can use once changed by these: the library caps a step's
// travel by scaling the speed down, and a speed beyond the float range scaled so becomes no number, which puts
// the body at no place; one near it passes the float range in the sums of a contact, which put both bodies
// there.
bool SpeedsStayUsable(const b2Body* body, b2Vec2 linear, float angular)
{
    const b2Vec2 speed = body->GetLinearVelocity() + linear;
    const float turn = body->GetAngularVelocity() + angular;
    return linear.IsValid() && b2IsValid(angular) && speed.IsValid() && b2IsValid(turn) &&
           std::hypot(double(speed.x), double(speed.y)) <= double(PHYSICS_MAX_SPEED) &&
           std::fabs(turn) <= PHYSICS_MAX_TURN;
}
} // namespace

void CPhysicsObject::TakeForce(b2Vec2 force, b2Vec2 point)
{
    // Forces add up until the world clears them after its frame's sub-steps, each of at most a second, and
    // each sub-step adds the sum, over the mass, to the body's speed.
    const b2Vec2 total(m_ForceX + force.x, m_ForceY + force.y);
    const float torque = m_Torque + b2Cross(point - m_pBody->GetWorldCenter(), force);
    float inverseMass, inverseInertia;
    InverseMass(m_pBody, &inverseMass, &inverseInertia);
    if (!total.IsValid() || !b2IsValid(torque) ||
        !SpeedsStayUsable(m_pBody, inverseMass * total, inverseInertia * torque))
        return;
    m_ForceX = total.x;
    m_ForceY = total.y;
    m_Torque = torque;
    m_pBody->ApplyForce(force, point, true);
}

void CPhysicsObject::TakeImpulse(b2Vec2 impulse, b2Vec2 point)
{
    float inverseMass, inverseInertia;
    InverseMass(m_pBody, &inverseMass, &inverseInertia);
    if (!SpeedsStayUsable(m_pBody, inverseMass * impulse,
                          inverseInertia * b2Cross(point - m_pBody->GetWorldCenter(), impulse)))
        return;
    m_pBody->ApplyLinearImpulse(impulse, point, true);
}

void CPhysicsObject::ForgetForces()
{
    m_ForceX = m_ForceY = m_Torque = 0.0f;
}

void CPhysicsObject::ApplyForce(float x, float y, float forceX, float forceY)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({x, y, forceX, forceY})) return;
    TakeForce(b2Vec2(forceX, forceY), b2Vec2(x, y));
}

void CPhysicsObject::ApplyImpulse(float x, float y, float impulseX, float impulseY)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({x, y, impulseX, impulseY})) return;
    TakeImpulse(b2Vec2(impulseX, impulseY), b2Vec2(x, y));
}

void CPhysicsObject::ApplyLocalForce(float x, float y, float forceX, float forceY)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({x, y, forceX, forceY})) return;
    TakeForce(m_pBody->GetWorldVector(b2Vec2(forceX, forceY)), m_pBody->GetWorldPoint(b2Vec2(x, y)));
}

void CPhysicsObject::ApplyLocalImpulse(float x, float y, float impulseX, float impulseY)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({x, y, impulseX, impulseY})) return;
    TakeImpulse(m_pBody->GetWorldVector(b2Vec2(impulseX, impulseY)), m_pBody->GetWorldPoint(b2Vec2(x, y)));
}

void CPhysicsObject::ApplyTorque(float torque)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({torque})) return;
    const float total = m_Torque + torque;
    float inverseMass, inverseInertia;
    InverseMass(m_pBody, &inverseMass, &inverseInertia);
    if (!b2IsValid(total) || !SpeedsStayUsable(m_pBody, b2Vec2_zero, inverseInertia * total)) return;
    m_Torque = total;
    m_pBody->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (m_pBody->GetType() != b2_dynamicBody || !Finite({impulse})) return;
    float inverseMass, inverseInertia;
    InverseMass(m_pBody, &inverseMass, &inverseInertia);
    if (!SpeedsStayUsable(m_pBody, b2Vec2_zero, inverseInertia * impulse)) return;
    m_pBody->ApplyAngularImpulse(impulse, true);
}

bool CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia)
{
    ZV_ASSERT(m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    if (!std::isfinite(mass) || !std::isfinite(centreX) || !std::isfinite(centreY) || !std::isfinite(inertia))
        return false;
    // The library keeps the inertia about the centre of mass and stops the process when none is left; it
    // divides by both, so that one whose inverse passes the float range sends the body to no place.
    const float effectiveMass = mass > 0.0f ? mass : 1.0f;
    if (m_pBody->GetType() == b2_dynamicBody && inertia > 0.0f && !m_pBody->IsFixedRotation() &&
        !Physics_InertiaInvertible(inertia - effectiveMass * (centreX * centreX + centreY * centreY)))
        return false;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    m_pBody->SetMassData(&data);
    return true;
}

float CPhysicsObject::GetFriction(int32_t index) const
{
    const b2Fixture* fixture = FindFixture(index);
    return fixture != nullptr ? fixture->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t index) const
{
    const b2Fixture* fixture = FindFixture(index);
    return fixture != nullptr ? fixture->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t index) const
{
    const b2Fixture* fixture = FindFixture(index);
    return fixture != nullptr ? fixture->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int32_t index, float value)
{
    if (b2Fixture* fixture = FindFixture(index)) fixture->SetFriction(value);
}

bool CPhysicsObject::SetDensity(int32_t index, float value)
{
    b2Fixture* fixture = FindFixture(index);
    if (fixture == nullptr) return true;
    // The library stops the process when it weighs a polygon without area, or a body with no rotational
    // inertia left about its centre of mass.
    if (value > 0.0f && !ShapeWeighable(fixture->GetShape())) return false;
    b2Body* body = fixture->GetBody();
    if (body->GetType() == b2_dynamicBody &&
        !Physics_BodyWeighable(body, body->IsFixedRotation(), nullptr, 0.0f, fixture, value))
        return false;
    fixture->SetDensity(value);
    fixture->GetBody()->ResetMassData();
    KeepMass(fixture->GetBody());
    return true;
}

void CPhysicsObject::SetRestitution(int32_t index, float value)
{
    if (b2Fixture* fixture = FindFixture(index)) fixture->SetRestitution(value);
}

CPhysicsWorld::CPhysicsWorld(float pixelToMetreScale, int32_t updateSpeed)
    : m_PixelToMetre(pixelToMetreScale), m_pWorld(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f))),
      m_UpdateSpeed(updateSpeed)
{
    m_pDebugRender = std::make_unique<CPhysicsDebugRender>(this);
    m_pWorld->SetDebugDraw(m_pDebugRender.get());
    Init();
}

void CPhysicsWorld::Init()
{
    CTwoSidedChainContact::Install();
    m_pContacts = std::make_unique<PhysicsContactStack>();
    m_pCurrentPair = nullptr;
    m_Paused = false;
    m_pListener = std::make_unique<CRunnerContactListener>(this);
    m_pWorld->SetContactListener(m_pListener.get());
    m_pFilter = std::make_unique<CRunnerContactFilter>();
    m_pWorld->SetContactFilter(m_pFilter.get());
    // Forces act through every sub-step of a frame and are cleared once after the last.
    m_pWorld->SetAutoClearForces(false);
    for (PhysicsCategory& category : m_Categories)
        category = {-1, 0, 0};
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Handles must not outlive the library's joints, which go with the world.
    DestroyAllJoints();
    m_pParticleSystem.reset();
    m_pWorld->SetContactListener(nullptr);
    m_pWorld->SetContactFilter(nullptr);
    // The library frees every body with the world: the instances must not keep objects that point at them.
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        CInstance* instance = InstanceOf(body);
        if (instance == nullptr || instance->m_pPhysicsObject == nullptr) continue;
        if (instance->m_pPhysicsObject->m_pBody != body) continue;
        instance->m_pPhysicsObject->m_pBody = nullptr;
        delete instance->m_pPhysicsObject;
        instance->m_pPhysicsObject = nullptr;
    }
    // The library's world goes before the listener, filter and renderer it was given.
    m_pWorld.reset();
    m_pListener.reset();
    m_pFilter.reset();
    m_pContacts.reset();
    m_pDebugRender.reset();
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    // A pull that is no number (a game's text or script object that names none) takes every falling body to no
    // place: the world keeps the gravity it has.
    if (std::isnan(x) || std::isnan(y)) return;
    // The library weighs gravity by each body's mass before its cap on a step's travel: a pull near the float
    // limit came out infinite and put every falling body at no place.
    x = std::clamp(x, -PHYSICS_MAX_GRAVITY, PHYSICS_MAX_GRAVITY);
    y = std::clamp(y, -PHYSICS_MAX_GRAVITY, PHYSICS_MAX_GRAVITY);
    m_pWorld->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

std::unique_ptr<CPhysicsWorld> CPhysicsWorld::CopyConstruct(const CPhysicsWorld* source)
{
    auto world = std::make_unique<CPhysicsWorld>(source->m_PixelToMetre, source->m_UpdateSpeed);
    world->m_Iterations = source->m_Iterations;
    world->m_pWorld->SetGravity(source->m_pWorld->GetGravity());
    return world;
}

CPhysicsObject* CPhysicsWorld::CreateBody(const CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                                          float offsetY, int32_t* fixtureIndex)
{
    if (fixtureIndex != nullptr) *fixtureIndex = -1;
    ZV_ASSERT(fixture != nullptr && instance != nullptr,
              "a body is made only from an existing fixture, for an existing instance");
    char text[512];
    // A shape the library cannot measure against others is reported as one that cannot be built.
    const auto outOfReach = [&]() -> CPhysicsObject*
    {
        std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", ObjectName(instance));
        Error_ShowAction(text, false);
        return nullptr;
    };
    if (fixture->m_Kind == PhysicsShapeKind::None)
    {
        std::snprintf(text, sizeof text, "No fixture shape data present for %s\n", ObjectName(instance));
        Error_Show(text, true);
        return nullptr;
    }
    if (!fixture->IsBuildable())
    {
        // Polygons the library cannot weigh or hull fail like those of too few points.
        if (fixture->m_Kind == PhysicsShapeKind::Polygon)
        {
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", ObjectName(instance));
            Error_ShowAction(text, true);
        }
        else
        {
            std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", ObjectName(instance));
            Error_ShowAction(text, false);
        }
        return nullptr;
    }

    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2FixtureDef fixtureDef;
    const float* p = fixture->m_pPoints;
    switch (fixture->m_Kind)
    {
    case PhysicsShapeKind::Circle:
        // A radius below zero is taken by its size, as a box's half extents are: the library's circle of it
        // has bounds turned inside out and meets nothing.
        circle.m_radius = std::fabs(fixture->m_Radius);
        fixtureDef.shape = &circle;
        break;
    case PhysicsShapeKind::Box:
        polygon.SetAsBox(std::fabs(fixture->m_HalfWidth), std::fabs(fixture->m_HalfHeight));
        fixtureDef.shape = &polygon;
        break;
    case PhysicsShapeKind::Edge:
        edge.SetTwoSided(b2Vec2(p[0], p[1]), b2Vec2(p[2], p[3]));
        fixtureDef.shape = &edge;
        break;
    case PhysicsShapeKind::Polygon:
    {
        b2Vec2 points[PHYSICS_POLYGON_MAX_POINTS];
        for (int32_t i = 0; i < fixture->m_PointCount; ++i)
            points[i].Set(p[i * 2], p[i * 2 + 1]);
        polygon.Set(points, fixture->m_PointCount);
        fixtureDef.shape = &polygon;
        break;
    }
    default:
    {
        const int32_t count = fixture->ChainPointCount();
        std::vector<b2Vec2> points(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            points[size_t(i)].Set(p[i * 2], p[i * 2 + 1]);
        if (fixture->m_ChainClosed)
            chain.CreateLoop(points.data(), count);
        else
            chain.CreateChain(points.data(), count, points.front(), points.back());
        fixtureDef.shape = &chain;
        break;
    }
    }

    fixtureDef.density = fixture->m_Density;
    fixtureDef.restitution = fixture->m_Restitution;
    fixtureDef.friction = fixture->m_Friction;
    fixtureDef.isSensor = fixture->m_IsSensor;
    // An object's group is stored in 32 bits; one beyond the filter's 16 keeps its sign at the end of the range.
    fixtureDef.filter.groupIndex =
        int16_t(std::clamp(fixture->m_CollisionGroup, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    b2BodyDef bodyDef;
    if (fixture->m_Density > 0.0f)
        bodyDef.type = b2_dynamicBody;
    else
        bodyDef.type = fixture->m_Kinematic ? b2_kinematicBody : b2_staticBody;
    bodyDef.awake = fixture->m_Awake;
    bodyDef.linearDamping = fixture->m_LinearDamping;
    bodyDef.angularDamping = fixture->m_AngularDamping;
    // The definition is read whole before the category is asked for: a category that cannot be given is
    // reported, and whoever takes the report (a debugger) may delete the definition.
    const int32_t slot = GetCategoryForObject(instance->m_ObjectIndex);
    const uint32_t category = slot >= 0 ? m_Categories[slot].m_Bit : 0u;
    const uint32_t mask = slot >= 0 ? m_Categories[slot].m_Mask : 0u;
    fixtureDef.filter.categoryBits = uint16_t(category);
    fixtureDef.filter.maskBits = uint16_t(mask);
    fixtureDef.userData.pointer = Physics_PackFilter(category, mask);

    if (const wchar_t* check = FailedFixtureCheck(fixtureDef))
    {
        Physics_AssertHook(false, check);
        return nullptr;
    }

    // A body carried from another room's world goes back to that world; the instance starts again here.
    if (instance->m_pPhysicsObject != nullptr && instance->m_pPhysicsObject->m_pWorld != this)
        instance->DestroyPhysicsBody();
    if (CPhysicsObject* object = instance->m_pPhysicsObject)
    {
        b2Body* body = object->m_pBody;
        // The library weighs every fixture of a dynamic body whose density is not 0 each time it weighs the
        // body again (a dense fixture added, its rotation fixed): one below 0 weighs the body at less than
        // nothing, which puts its centre of mass anywhere, and one without area stops the library. A density
        // below 0 is what the library refuses a fixture's density setter.
        if (body->GetType() == b2_dynamicBody && fixtureDef.density < 0.0f)
        {
            Physics_AssertHook(false, L"b2IsValid(density) && density >= 0.0f");
            return nullptr;
        }
        if (body->GetType() == b2_dynamicBody && fixtureDef.density > 0.0f &&
            !Physics_BodyWeighable(body, body->IsFixedRotation(), fixtureDef.shape, fixtureDef.density))
        {
            Physics_AssertHook(false, L"m_I > 0.0f");
            return nullptr;
        }
        if (!ShapeWithinReach(fixtureDef.shape)) return outOfReach();
        const int32_t index = object->AddFixture(object->m_pBody->CreateFixture(&fixtureDef));
        KeepMass(body);
        if (fixtureIndex != nullptr) *fixtureIndex = index;
        return object;
    }

    bodyDef.allowSleep = true;
    bodyDef.enabled = true;
    bodyDef.bullet = false;
    bodyDef.fixedRotation = false;
    bodyDef.gravityScale = 1.0f;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    bodyDef.angle = -instance->m_ImageAngle * kPi / 180.0f;
    float rx, ry;
    RotateOffset(offsetX, offsetY, bodyDef.angle, &rx, &ry);
    bodyDef.position.Set((instance->m_X - rx) * m_PixelToMetre, (instance->m_Y - ry) * m_PixelToMetre);
    // What the library would stop on is reported instead, and the instance stays without a body.
    if (const wchar_t* check = FailedBodyCheck(bodyDef))
    {
        Physics_AssertHook(false, check);
        return nullptr;
    }
    if (bodyDef.type == b2_dynamicBody && !Physics_BodyWeighable(nullptr, false, fixtureDef.shape, fixtureDef.density))
    {
        Physics_AssertHook(false, L"m_I > 0.0f");
        return nullptr;
    }
    if (!ShapeWithinReach(fixtureDef.shape)) return outOfReach();

    b2Body* body = m_pWorld->CreateBody(&bodyDef);
    b2Fixture* created = body->CreateFixture(&fixtureDef);
    KeepMass(body);
    auto* object = new CPhysicsObject(this, body);
    object->m_PreviousX = bodyDef.position.x;
    object->m_PreviousY = bodyDef.position.y;
    object->m_OffsetX = offsetX;
    object->m_OffsetY = offsetY;
    object->m_Category = slot;
    instance->m_pPhysicsObject = object;
    const int32_t index = object->AddFixture(created);
    RefreshFilters();
    if (fixtureIndex != nullptr) *fixtureIndex = index;
    return object;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (object == nullptr) return;
    if (object->m_pBody != nullptr)
    {
        CInstance* instance = InstanceOf(object->m_pBody);
        if (instance != nullptr && instance->m_pPhysicsObject == object) instance->m_pPhysicsObject = nullptr;
    }
    delete object;
}

void CPhysicsWorld::Step(int32_t roomSpeed, bool pathInstancesPresent)
{
    Profiler::BeginMarker(6, 6);
    if (roomSpeed > 0)
    {
        if (pathInstancesPresent) MovePathBodies();
        if (!m_Paused)
        {
            SavePreviousPositions();
            const float updates = float(m_UpdateSpeed);
            const float step = 1.0f / updates;
            // A frame takes at most so many sub-steps of its step: beyond them it would not end in any time a
            // game could wait for (and from 2^24 on, taking one away no longer changes the count at all).
            int32_t subSteps = 0;
            for (float e = updates / float(roomSpeed); e > 0.0f && subSteps < PHYSICS_MAX_SUB_STEPS; e -= 1.0f)
            {
                ++subSteps;
                const float timeStep = e > 1.0f ? step : e * step;
                PhysicsJoint_HoldLengths(this);
                m_pWorld->Step(timeStep, m_Iterations, m_Iterations);
                // Particles move with every sub-step of their world; a world without any has no system yet.
                if (m_pParticleSystem != nullptr) m_pParticleSystem->Step(timeStep);
            }
            m_pWorld->ClearForces();
            for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
            {
                CInstance* instance = InstanceOf(body);
                if (instance != nullptr && instance->m_pPhysicsObject != nullptr)
                    instance->m_pPhysicsObject->ForgetForces();
            }
            UpdateInstances();
            DispatchCollisions();
        }
    }
    Profiler::EndMarker();
}

void CPhysicsWorld::SavePreviousPositions()
{
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        CInstance* instance = InstanceOf(body);
        if (instance == nullptr || instance->m_pPhysicsObject == nullptr) continue;
        instance->m_pPhysicsObject->m_PreviousX = body->GetPosition().x;
        instance->m_pPhysicsObject->m_PreviousY = body->GetPosition().y;
    }
}

void CPhysicsWorld::UpdateInstances()
{
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        CInstance* instance = InstanceOf(body);
        if (instance == nullptr || instance->m_pPhysicsObject == nullptr) continue;
        const float angle = body->GetAngle();
        float rx, ry;
        RotateOffset(instance->m_pPhysicsObject->m_OffsetX, instance->m_pPhysicsObject->m_OffsetY, angle, &rx, &ry);
        instance->m_X = body->GetPosition().x / m_PixelToMetre + rx;
        instance->m_Y = body->GetPosition().y / m_PixelToMetre + ry;
        instance->SetImageAngle(-angle * 180.0f / kPi);
        instance->MarkBBoxDirty();
    }
}

void CPhysicsWorld::MovePathBodies()
{
    if (Run_Room == nullptr) return;
    // As in the motion stage: an instance that an End of Path event makes goes along its path in this walk, but
    // fires no End of Path in it; paths that end at every step would have each new one make the next for ever.
    const uint64_t stamp = Event_TakeStageStamp();
    Walk_Active<2>(&Run_Room->m_Active, [this, stamp](CInstance* instance) {
        if (!instance->IsActive() || instance->m_PathIndex < 0) return false;
        const bool fired = instance->AdvancePath() && instance->m_CreationStamp <= stamp;
        if (fired) PerformInstanceEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        CPhysicsObject* object = instance->m_pPhysicsObject;
        if (object != nullptr && object->m_pBody != nullptr && object->m_pWorld == this &&
            object->m_pBody->GetType() != b2_dynamicBody)
            object->SetPosition(instance->m_X * m_PixelToMetre, instance->m_Y * m_PixelToMetre);
        return fired;
    });
}

void CPhysicsWorld::PushContact(b2Contact* contact)
{
    m_pContacts->Push(contact);
}

void CPhysicsWorld::ForgetFixture(b2Fixture* fixture)
{
    m_pContacts->Forget(fixture);
    // The pair whose events run has left the stack; its queries must not reach a destroyed fixture either.
    if (m_pCurrentPair != nullptr)
    {
        if (m_pCurrentPair->m_pFixtureA == fixture) m_pCurrentPair->m_pFixtureA = nullptr;
        if (m_pCurrentPair->m_pFixtureB == fixture) m_pCurrentPair->m_pFixtureB = nullptr;
    }
}

void CPhysicsWorld::DispatchCollisions()
{
    while (PhysicsContactEntry* entry = m_pContacts->Pop())
    {
        CInstance *a, *b;
        if (!PairInstances(entry, &a, &b)) continue;
        // As in the ordinary collision stage: an instance destroyed or deactivated (before the dispatch, or by
        // the events of an earlier pair) keeps its body until it goes, but meets nothing any more.
        if (!a->IsActive() || !b->IsActive()) continue;
        const int32_t objectA = a->m_ObjectIndex, objectB = b->m_ObjectIndex;
        m_pCurrentPair = entry;
        PerformInstanceEvent(a, b, EVENT_COLLISION, objectB);
        // Deactivated by a's event, b is out of the game at once and runs nothing; destroyed, it still meets a.
        if (!b->m_Deactivated) PerformInstanceEvent(b, a, EVENT_COLLISION, objectA);
        m_pCurrentPair = nullptr;
    }
}

PhysicsContactEntry* CPhysicsWorld::PairOf(CInstance* instance) const
{
    PhysicsContactEntry* pair = m_pCurrentPair;
    if (pair == nullptr || instance == nullptr) return nullptr;
    if (InstanceOf(pair->m_pFixtureA) != instance && InstanceOf(pair->m_pFixtureB) != instance) return nullptr;
    return pair;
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
    if (m_pCurrentPair != nullptr)
    {
        const PhysicsContactEntry* pair = PairOf(instance);
        if (pair == nullptr) return 0;
        int32_t total = 0;
        for (int32_t k = 0; k < pair->m_ManifoldCount; ++k)
            total += pair->m_Manifolds[k].pointCount;
        return total;
    }
    b2Contact* contact = ContactOf(instance);
    return contact != nullptr ? contact->GetManifold()->pointCount : 0;
}

namespace
{
// The world manifold and its point that the running index falls on.
const b2WorldManifold* ManifoldOfPoint(const PhysicsContactEntry* pair, int32_t index, int32_t* point)
{
    if (index < 0) return nullptr;
    int32_t total = 0;
    for (int32_t k = 0; k < pair->m_ManifoldCount; ++k)
    {
        const int32_t count = pair->m_Manifolds[k].pointCount;
        if (total + count > index)
        {
            *point = index - total;
            return &pair->m_WorldManifolds[k];
        }
        total += count;
    }
    return nullptr;
}
} // namespace

bool CPhysicsWorld::GetContactPoint(CInstance* instance, int32_t index, float* x, float* y)
{
    if (m_pCurrentPair != nullptr)
    {
        const PhysicsContactEntry* pair = PairOf(instance);
        int32_t point = 0;
        const b2WorldManifold* manifold = pair != nullptr ? ManifoldOfPoint(pair, index, &point) : nullptr;
        if (manifold == nullptr) return false;
        *x = manifold->points[point].x / m_PixelToMetre;
        *y = manifold->points[point].y / m_PixelToMetre;
        return true;
    }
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
    if (m_pCurrentPair != nullptr)
    {
        const PhysicsContactEntry* pair = PairOf(instance);
        int32_t point = 0;
        const b2WorldManifold* manifold = pair != nullptr ? ManifoldOfPoint(pair, index, &point) : nullptr;
        if (manifold == nullptr) return false;
        *x = manifold->normal.x;
        *y = manifold->normal.y;
        return true;
    }
    b2Contact* contact = ContactOf(instance);
    if (contact == nullptr || index < 0 || index >= contact->GetManifold()->pointCount) return false;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    *x = manifold.normal.x;
    *y = manifold.normal.y;
    return true;
}

int32_t CPhysicsWorld::GetCategoryForObject(int32_t objectIndex)
{
    std::vector<int32_t> partners;
    for (int32_t i = 0; i < g_CollisionPairCount; ++i)
    {
        const CollisionPair& pair = g_pCollisionPairs[i];
        int32_t partner;
        if (pair.m_IndexA == objectIndex)
            partner = pair.m_IndexB;
        else if (pair.m_IndexB == objectIndex)
            partner = pair.m_IndexA;
        else
            continue;
        if (partner != -1) partners.push_back(partner);
    }
    if (partners.empty()) return -1;
    const int32_t slot = AssignCategory(FindCategoryOwner(objectIndex, int32_t(partners.size())));
    if (slot < 0) return -1;
    for (int32_t partner : partners)
        for (int32_t s = 0; s < PHYSICS_CATEGORY_SLOTS; ++s)
        {
            if (m_Categories[s].m_ObjectIndex != partner) continue;
            m_Categories[slot].m_Mask |= m_Categories[s].m_Bit;
            m_Categories[s].m_Mask |= m_Categories[slot].m_Bit;
        }
    return slot;
}

int32_t CPhysicsWorld::FindCategoryOwner(int32_t objectIndex, int32_t partnerCount) const
{
    int32_t current = objectIndex;
    // Bounded against parent cycles.
    for (int32_t steps = 0; steps <= OBJECT_INDEX_MAX; ++steps)
    {
        const CObject* object = FindObject(current);
        const CObject* parent = object != nullptr ? object->GetParent() : nullptr;
        if (parent == nullptr) break;
        int32_t records = 0;
        for (int32_t i = 0; i < g_CollisionPairCount; ++i)
        {
            const CollisionPair& pair = g_pCollisionPairs[i];
            if ((pair.m_IndexA == parent->m_Index && pair.m_IndexB != -1) ||
                (pair.m_IndexB == parent->m_Index && pair.m_IndexA != -1))
                ++records;
        }
        if (records != partnerCount) break;
        current = parent->m_Index;
    }
    return current;
}

int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex)
{
    int32_t free = -1;
    for (int32_t s = 0; s < PHYSICS_CATEGORY_SLOTS; ++s)
    {
        if (m_Categories[s].m_ObjectIndex == objectIndex) return s;
        if (free < 0 && m_Categories[s].m_ObjectIndex == -1) free = s;
    }
    if (free < 0)
    {
        const char* name = Object_GetName(objectIndex);
        char text[512];
        std::snprintf(text, sizeof text,
                      "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                      "collision overheads where possible.",
                      name != nullptr ? name : "<undefined>");
        Error_ShowAction(text, false);
        return -1;
    }
    m_Categories[free] = {objectIndex, 1u << free, 0u};
    return free;
}

void CPhysicsWorld::RefreshFilters()
{
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        CInstance* instance = InstanceOf(body);
        if (instance == nullptr || instance->m_pPhysicsObject == nullptr) continue;
        const int32_t slot = instance->m_pPhysicsObject->m_Category;
        if (slot < 0 || slot >= PHYSICS_CATEGORY_SLOTS) continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            WriteFilter(fixture, m_Categories[slot].m_Bit, m_Categories[slot].m_Mask);
    }
}

int32_t PhysicsFixture_Bind(int32_t fixtureId, int32_t target, CInstance* self, float offsetX, float offsetY)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(fixtureId);
    if (fixture == nullptr)
    {
        Error_ShowAction("The physics fixture does not exist", false);
        return -1;
    }
    CPhysicsWorld* world = Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
    if (world == nullptr)
    {
        Error_ShowAction("Cannot bind a fixture if no physics world exists for the current room", false);
        return -1;
    }
    int32_t result = -1;
    auto bind = [&](CInstance* instance) {
        // Whoever takes a report of an earlier instance's binding (a debugger) may have deleted the definition:
        // the instances after it go without.
        const CPhysicsFixture* live = PhysicsFixture_Find(fixtureId);
        if (live == nullptr) return;
        int32_t index = -1;
        world->CreateBody(live, instance, offsetX, offsetY, &index);
        result = index;
    };
    if (target == -1) target = self != nullptr ? self->m_ID : -1;
    if (target == -3)
    {
        std::vector<CInstance*> instances;
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
            if (instance->IsActive()) instances.push_back(instance);
        for (CInstance* instance : instances)
            bind(instance);
        return result;
    }
    if (target > OBJECT_INDEX_MAX)
    {
        CInstance* instance = FindInstance(target);
        if (instance == nullptr)
        {
            Error_ShowAction("  is not valid.", false);
            return -1;
        }
        bind(instance);
        return result;
    }
    const CObject* object = FindObject(target);
    if (object == nullptr) return -1;
    std::vector<CInstance*> instances;
    for (const CObjectInstanceNode* node = object->m_Instances.m_pFirst; node != nullptr && node->m_pInstance != nullptr;
         node = node->m_pNext)
        if (node->m_pInstance->IsActive()) instances.push_back(node->m_pInstance);
    for (CInstance* instance : instances)
        bind(instance);
    return result;
}

bool Physics_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle)
{
    if (instance == nullptr || other == nullptr) return false;
    const CPhysicsObject* a = instance->m_pPhysicsObject;
    const CPhysicsObject* b = other->m_pPhysicsObject;
    if (a == nullptr || b == nullptr) return false;
    ZV_ASSERT(a->m_pBody != nullptr && b->m_pBody != nullptr,
              "a physics object has its body from when it is bound until it is deleted");
    // A place or angle beyond the float range is no place, which overlaps nothing: the library's test of it
    // answered true for shapes anywhere.
    if (!Finite({x, y, angle})) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& where = b->m_pBody->GetTransform();
    for (const b2Fixture* fa = a->m_pBody->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (const b2Fixture* fb = b->m_pBody->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, where)) return true;
    return false;
}

void Physics_StepWorld(CRoom* room, int32_t speed, bool anyPath)
{
    if (room != nullptr && room->m_pPhysicsWorld != nullptr) room->m_pPhysicsWorld->Step(speed, anyPath);
}
