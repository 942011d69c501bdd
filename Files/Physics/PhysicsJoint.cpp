// Joint handles over the physics library's joints. Handles live in one run-wide table so that ids stay
// valid across rooms; a handle goes when its joint goes, whether by script, with a body or with a world.
#include "Files/Physics/PhysicsJoint.h"

#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Platform/Hash.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kPi = 3.1415927410125732f;
// A length no joint reaches: the bound of a spring that has none.
constexpr float kUnbounded = 100000.0f;

HashMap<CPhysicsJoint>* s_pTable = nullptr;
int32_t s_LastID = 0;

HashMap<CPhysicsJoint>& Table()
{
    if (s_pTable == nullptr) s_pTable = new HashMap<CPhysicsJoint>(512);
    return *s_pTable;
}

void WakeBoth(b2Body* a, b2Body* b)
{
    a->SetAwake(true);
    b->SetAwake(true);
}

b2Vec2 Scaled(const CPhysicsWorld* world, float x, float y)
{
    return b2Vec2(x * world->m_PixelToMetre, y * world->m_PixelToMetre);
}

// The packaged library stops the process where its own checks fail; the game gets the library's check as a
// report instead, and the joint is not made or not changed.
bool Refused(bool sound, const wchar_t* check)
{
    if (!sound) Physics_AssertHook(false, check);
    return !sound;
}

// An anchor farther from its body than any length a joint reaches is no place the solver can hold it to: a
// weld's anchor 1e9 metres off put its bodies at a place that is none within a step, the other joints' from
// 1e19 metres. False, after the report, for such an anchor.
bool Far(const b2Body* body, const b2Vec2& anchor)
{
    const double dx = double(anchor.x) - double(body->GetPosition().x);
    const double dy = double(anchor.y) - double(body->GetPosition().y);
    return Refused(std::hypot(dx, dy) <= double(kUnbounded), L"b2Distance(anchor, body->GetPosition()) <= 100000.0f");
}

// The direction of an axis as the library's solver takes it, of length 1 (no axis stays none). A wheel's axis
// reaches the library as it is given, and along one of any other length its line was held too softly, or so
// hard that each of its iterations pushed the body past the line: along (0, 2) a body nudged off it was at a
// place that is none within a second. The library makes a prismatic axis of length 1 itself, but in floats: one
// whose square passes the float range, or falls below it, became no axis, and the body slid freely.
b2Vec2 UnitAxis(float x, float y)
{
    const double length = std::hypot(double(x), double(y));
    if (!(length > 0.0)) return b2Vec2(0.0f, 0.0f);
    return b2Vec2(float(double(x) / length), float(double(y) / length));
}

// A joint's one anchor, near enough to both its bodies.
bool Far(const CPhysicsObject* a, const CPhysicsObject* b, const b2Vec2& anchor)
{
    return Far(a->m_pBody, anchor) || Far(b->m_pBody, anchor);
}

int32_t Finish(CPhysicsWorld* world, b2JointDef* definition, bool collide, int32_t kind, float frequency = 0.0f,
               float dampingRatio = 0.0f)
{
    if (Refused(definition->bodyA != definition->bodyB, L"def->bodyA != def->bodyB")) return -1;
    definition->collideConnected = collide;
    CPhysicsJoint* joint = CPhysicsJoint::Create(world, definition, kind);
    joint->m_Frequency = frequency;
    joint->m_DampingRatio = dampingRatio;
    return joint->m_ID;
}

// A spring's damping ratio below 0 drives it on instead of holding it back: the library's step of it put the
// bodies at a place that is none within a few frames, or spun a weld up to the fastest turn a step allows.
// False, after the report, for such a spring.
bool DampsBelowZero(float dampingRatio)
{
    return Refused(!(dampingRatio < 0.0f), L"dampingRatio >= 0.0f");
}

// The spring the library keeps for a frequency and damping ratio, weighed by the joint's bodies (a distance or
// wheel joint pulls along a line, a weld turns). A frequency whose stiffness passes the float range (1e20 Hz on
// bodies of a kilogram) is no spring the library can take: the joint's next step put both bodies at a place
// that is none; nor is one damped below 0. False, after the report, for such a spring.
bool SpringOf(const CPhysicsJoint* handle, float frequency, float dampingRatio, float* stiffness, float* damping)
{
    *stiffness = *damping = 0.0f;
    if (!(frequency > 0.0f)) return true;
    if (DampsBelowZero(dampingRatio)) return false;
    b2Joint* joint = handle->m_pJoint;
    if (handle->m_Kind == PHYSICS_JOINT_WELD)
        b2AngularStiffness(*stiffness, *damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    else
        b2LinearStiffness(*stiffness, *damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    return !Refused(b2IsValid(*stiffness), L"b2IsValid(stiffness)");
}

// A distance joint without a spring holds its length exactly; with one it swings freely about it.
void ApplyDistanceSpring(CPhysicsJoint* handle, float stiffness, float damping)
{
    auto* joint = static_cast<b2DistanceJoint*>(handle->m_pJoint);
    joint->SetMaxLength(kUnbounded);
    if (handle->m_Frequency > 0.0f)
        joint->SetMinLength(0.0f);
    else
    {
        joint->SetMinLength(joint->GetLength());
        joint->SetMaxLength(joint->GetLength());
    }
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// The joint's spring from the handle's frequency and damping ratio; false (reported, nothing changed) for one
// the library cannot take.
bool ApplySpring(CPhysicsJoint* handle, float frequency, float dampingRatio)
{
    float stiffness, damping;
    if (!SpringOf(handle, frequency, dampingRatio, &stiffness, &damping)) return false;
    handle->m_Frequency = frequency;
    handle->m_DampingRatio = dampingRatio;
    b2Joint* joint = handle->m_pJoint;
    switch (handle->m_Kind)
    {
    case PHYSICS_JOINT_DISTANCE:
        ApplyDistanceSpring(handle, stiffness, damping);
        break;
    case PHYSICS_JOINT_WHEEL:
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case PHYSICS_JOINT_WELD:
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default:
        break;
    }
    return true;
}

void Destroy(CPhysicsJoint* handle)
{
    b2Joint* joint = handle->m_pJoint;
    // A gear keeps pointers to the joints it couples: it goes before either of them.
    if (handle->m_Kind == PHYSICS_JOINT_REVOLUTE || handle->m_Kind == PHYSICS_JOINT_PRISMATIC)
    {
        std::vector<int32_t> gears;
        for (int32_t i = 0; i <= Table().m_Mask; ++i)
            for (HashNode<CPhysicsJoint>* node = Table().m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
            {
                CPhysicsJoint* other = node->m_pValue;
                if (other->m_Kind != PHYSICS_JOINT_GEAR) continue;
                auto* gear = static_cast<b2GearJoint*>(other->m_pJoint);
                if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(other->m_ID);
            }
        for (int32_t id : gears)
            PhysicsJoint_Delete(id);
    }
    Table().Delete(handle->m_ID, HASH_KEEP_VALUE);
    handle->m_pWorld->GetWorld()->DestroyJoint(joint);
    delete handle;
}
} // namespace

CPhysicsJoint* CPhysicsJoint::Create(CPhysicsWorld* world, const b2JointDef* definition, int32_t kind)
{
    auto* handle = new CPhysicsJoint;
    handle->m_pWorld = world;
    handle->m_pJoint = world->GetWorld()->CreateJoint(definition);
    handle->m_ID = ++s_LastID;
    handle->m_Kind = kind;
    Table().Insert(handle->m_ID, handle);
    return handle;
}

int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                    float x2, float y2, bool collide)
{
    if (Far(a->m_pBody, Scaled(world, x1, y1)) || Far(b->m_pBody, Scaled(world, x2, y2))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2DistanceJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x1, y1), Scaled(world, x2, y2));
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    return Finish(world, &definition, collide, PHYSICS_JOINT_DISTANCE);
}

int32_t PhysicsJoint_CreateRope(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                float x2, float y2, float maxLength, bool collide)
{
    // A rope shorter than nothing holds the bodies at no distance it could keep.
    if (Refused(!(maxLength < 0.0f), L"def->maxLength >= 0.0f")) return -1;
    if (Far(a->m_pBody, Scaled(world, x1, y1)) || Far(b->m_pBody, Scaled(world, x2, y2))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2DistanceJointDef definition;
    definition.bodyA = a->m_pBody;
    definition.bodyB = b->m_pBody;
    definition.localAnchorA = a->m_pBody->GetLocalPoint(Scaled(world, x1, y1));
    definition.localAnchorB = b->m_pBody->GetLocalPoint(Scaled(world, x2, y2));
    // Slack below the maximum, held at it: no spring and no lower bound.
    definition.maxLength = maxLength * world->m_PixelToMetre;
    definition.length = definition.maxLength;
    definition.minLength = 0.0f;
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    const int32_t id = Finish(world, &definition, collide, PHYSICS_JOINT_ROPE);
    if (id > 0)
    {
        CPhysicsJoint* handle = PhysicsJoint_Find(id);
        handle->m_MaxLength = static_cast<b2DistanceJoint*>(handle->m_pJoint)->GetMaxLength();
    }
    return id;
}

int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float lowerDegrees, float upperDegrees, bool limit, float maxMotorTorque,
                                    float motorSpeed, bool motor, bool collide)
{
    if (Far(a, b, Scaled(world, x, y))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2RevoluteJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x, y));
    definition.lowerAngle = lowerDegrees * kPi / 180.0f;
    definition.upperAngle = upperDegrees * kPi / 180.0f;
    definition.enableLimit = limit;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motor;
    return Finish(world, &definition, collide, PHYSICS_JOINT_REVOLUTE);
}

int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                     float axisX, float axisY, float lower, float upper, bool limit,
                                     float maxMotorForce, float motorSpeed, bool motor, bool collide)
{
    if (Far(a, b, Scaled(world, x, y))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2PrismaticJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x, y), UnitAxis(axisX, axisY));
    definition.lowerTranslation = lower * world->m_PixelToMetre;
    definition.upperTranslation = upper * world->m_PixelToMetre;
    // Limits that are off are never read back, but the library takes no inverted pair even then.
    if (!limit && !(definition.lowerTranslation <= definition.upperTranslation))
        definition.lowerTranslation = definition.upperTranslation = 0.0f;
    if (Refused(definition.lowerTranslation <= definition.upperTranslation,
                L"m_lowerTranslation <= m_upperTranslation"))
        return -1;
    definition.enableLimit = limit;
    definition.maxMotorForce = maxMotorForce;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motor;
    return Finish(world, &definition, collide, PHYSICS_JOINT_PRISMATIC);
}

int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float groundX1,
                                  float groundY1, float groundX2, float groundY2, float localX1, float localY1,
                                  float localX2, float localY2, float ratio, bool collide)
{
    if (Refused(ratio > b2_epsilon, L"ratio > b2_epsilon")) return -1;
    const b2Vec2 anchorA = a->m_pBody->GetWorldPoint(b2Vec2(localX1, localY1));
    const b2Vec2 anchorB = b->m_pBody->GetWorldPoint(b2Vec2(localX2, localY2));
    if (Far(a->m_pBody, anchorA) || Far(b->m_pBody, anchorB) || Far(a->m_pBody, Scaled(world, groundX1, groundY1)) ||
        Far(b->m_pBody, Scaled(world, groundX2, groundY2)))
        return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2PulleyJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, groundX1, groundY1), Scaled(world, groundX2, groundY2),
                          anchorA, anchorB, ratio);
    // The library weighs the second side by the ratio squared and holds the first length plus the ratio times
    // the second: a ratio within the float range (3e38) may take either past it, and the joint's next step put
    // both bodies at a place that is none.
    if (Refused(b2IsValid(ratio * ratio) && b2IsValid(definition.lengthA + ratio * definition.lengthB),
                L"b2IsValid(ratio * ratio) && b2IsValid(lengthA + ratio * lengthB)"))
        return -1;
    return Finish(world, &definition, collide, PHYSICS_JOINT_PULLEY);
}

int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                 float axisX, float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                 float frequency, float dampingRatio, bool collide)
{
    if (Far(a, b, Scaled(world, x, y))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2WheelJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x, y), UnitAxis(axisX, axisY));
    definition.enableMotor = motor;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    if (frequency > 0.0f && DampsBelowZero(dampingRatio)) return -1;
    if (frequency > 0.0f)
        b2LinearStiffness(definition.stiffness, definition.damping, frequency, dampingRatio, a->m_pBody, b->m_pBody);
    if (Refused(b2IsValid(definition.stiffness), L"b2IsValid(def->stiffness)")) return -1;
    return Finish(world, &definition, collide, PHYSICS_JOINT_WHEEL, frequency, dampingRatio);
}

int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                float referenceDegrees, float frequency, float dampingRatio, bool collide)
{
    if (Far(a, b, Scaled(world, x, y))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2WeldJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x, y));
    definition.referenceAngle = -referenceDegrees * kPi / 180.0f;
    // Degrees near the float limit have no angle in radians: the weld would hold its bodies at none.
    if (Refused(b2IsValid(definition.referenceAngle), L"b2IsValid(def->referenceAngle)")) return -1;
    if (frequency > 0.0f && DampsBelowZero(dampingRatio)) return -1;
    if (frequency > 0.0f)
        b2AngularStiffness(definition.stiffness, definition.damping, frequency, dampingRatio, a->m_pBody, b->m_pBody);
    if (Refused(b2IsValid(definition.stiffness), L"b2IsValid(def->stiffness)")) return -1;
    return Finish(world, &definition, collide, PHYSICS_JOINT_WELD, frequency, dampingRatio);
}

int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float maxForce, float maxTorque, bool collide)
{
    // Bounds below 0 drive the bodies instead of holding them back; the library's setters refuse them.
    if (Refused(maxForce >= 0.0f, L"b2IsValid(force) && force >= 0.0f") ||
        Refused(maxTorque >= 0.0f, L"b2IsValid(torque) && torque >= 0.0f"))
        return -1;
    if (Far(a, b, Scaled(world, x, y))) return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2FrictionJointDef definition;
    definition.Initialize(a->m_pBody, b->m_pBody, Scaled(world, x, y));
    definition.maxForce = maxForce;
    definition.maxTorque = maxTorque;
    return Finish(world, &definition, collide, PHYSICS_JOINT_FRICTION);
}

int32_t PhysicsJoint_CreateGear(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* joint1,
                                CPhysicsJoint* joint2, float ratio)
{
    auto coupled = [](const CPhysicsJoint* j)
    { return j->m_Kind == PHYSICS_JOINT_REVOLUTE || j->m_Kind == PHYSICS_JOINT_PRISMATIC; };
    if (!coupled(joint1) || !coupled(joint2)) return -1;
    // The gear turns the second body of each joint it couples, which must be able to move.
    if (Refused(joint1->m_pJoint->GetBodyB()->GetType() == b2_dynamicBody, L"m_bodyA->m_type == b2_dynamicBody") ||
        Refused(joint2->m_pJoint->GetBodyB()->GetType() == b2_dynamicBody, L"m_bodyB->m_type == b2_dynamicBody"))
        return -1;
    // The library holds the first joint's angle or translation plus the ratio times the second's, and weighs
    // the second by the ratio squared: neither may pass the float range (a ratio of 3e38), or the gear's next
    // step put its bodies at a place that is none.
    auto coordinate = [](const CPhysicsJoint* j)
    {
        return j->m_Kind == PHYSICS_JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(j->m_pJoint)->GetJointAngle()
                                                   : static_cast<b2PrismaticJoint*>(j->m_pJoint)->GetJointTranslation();
    };
    if (Refused(b2IsValid(ratio * ratio) && b2IsValid(coordinate(joint1) + ratio * coordinate(joint2)),
                L"b2IsValid(ratio * ratio) && b2IsValid(coordinateA + ratio * coordinateB)"))
        return -1;
    WakeBoth(a->m_pBody, b->m_pBody);
    b2GearJointDef definition;
    definition.bodyA = a->m_pBody;
    definition.bodyB = b->m_pBody;
    definition.joint1 = joint1->m_pJoint;
    definition.joint2 = joint2->m_pJoint;
    definition.ratio = ratio;
    return Finish(world, &definition, false, PHYSICS_JOINT_GEAR);
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    return s_pTable != nullptr ? s_pTable->Find(id) : nullptr;
}

CPhysicsJoint* PhysicsJoint_FindByBox2DJoint(const b2Joint* joint)
{
    if (s_pTable == nullptr) return nullptr;
    for (int32_t i = 0; i <= s_pTable->m_Mask; ++i)
        for (HashNode<CPhysicsJoint>* node = s_pTable->m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_pValue->m_pJoint == joint) return node->m_pValue;
    return nullptr;
}

bool PhysicsJoint_Delete(int32_t id)
{
    CPhysicsJoint* handle = PhysicsJoint_Find(id);
    if (handle == nullptr) return false;
    Destroy(handle);
    return true;
}

void PhysicsJoint_DeleteBodyJoints(b2Body* body)
{
    if (body == nullptr) return;
    // Deleting one joint may take gears with it, so the list is read afresh each time.
    while (b2JointEdge* edge = body->GetJointList())
    {
        CPhysicsJoint* handle = PhysicsJoint_FindByBox2DJoint(edge->joint);
        if (handle != nullptr)
            Destroy(handle);
        else
            body->GetWorld()->DestroyJoint(edge->joint);
    }
}

void CPhysicsWorld::DestroyAllJoints()
{
    while (b2Joint* joint = m_pWorld->GetJointList())
    {
        CPhysicsJoint* handle = PhysicsJoint_FindByBox2DJoint(joint);
        if (handle != nullptr)
            Destroy(handle);
        else
            m_pWorld->DestroyJoint(joint);
    }
}

bool CPhysicsWorld::DeleteJoint(int32_t id)
{
    return PhysicsJoint_Delete(id);
}

void PhysicsJoint_EnableMotor(CPhysicsJoint* handle, bool on)
{
    b2Joint* joint = handle->m_pJoint;
    switch (handle->m_Kind)
    {
    case PHYSICS_JOINT_REVOLUTE:
        WakeBoth(joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on);
        break;
    case PHYSICS_JOINT_PRISMATIC:
        WakeBoth(joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on);
        break;
    case PHYSICS_JOINT_WHEEL:
        WakeBoth(joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2WheelJoint*>(joint)->EnableMotor(on);
        break;
    default:
        break;
    }
}

float PhysicsJoint_GetValue(CPhysicsJoint* handle, int32_t selector)
{
    b2Joint* joint = handle->m_pJoint;
    const float scale = handle->m_pWorld->m_PixelToMetre;
    const int32_t speed = handle->m_pWorld->GetUpdateSpeed();
    const float step = speed != 0 ? 1.0f / float(speed) : 0.0f;
    const int32_t kind = handle->m_Kind;
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    auto prismatic = [joint] { return static_cast<b2PrismaticJoint*>(joint); };
    auto wheel = [joint] { return static_cast<b2WheelJoint*>(joint); };
    auto distance = [joint] { return static_cast<b2DistanceJoint*>(joint); };
    auto pulley = [joint] { return static_cast<b2PulleyJoint*>(joint); };
    auto friction = [joint] { return static_cast<b2FrictionJoint*>(joint); };
    switch (selector)
    {
    case 0:
        return joint->GetAnchorA().x / scale;
    case 1:
        return joint->GetAnchorA().y / scale;
    case 2:
        return joint->GetAnchorB().x / scale;
    case 3:
        return joint->GetAnchorB().y / scale;
    case 4:
        return joint->GetReactionForce(step).x;
    case 5:
        return joint->GetReactionForce(step).y;
    case 6:
        return joint->GetReactionTorque(step);
    case 7:
        if (kind == PHYSICS_JOINT_REVOLUTE) return revolute()->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_PRISMATIC) return prismatic()->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_WHEEL) return wheel()->GetMotorSpeed();
        return 0.0f;
    case 8:
        if (kind == PHYSICS_JOINT_REVOLUTE) return revolute()->GetJointAngle();
        if (kind == PHYSICS_JOINT_WELD) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0f;
    case 9:
        if (kind == PHYSICS_JOINT_REVOLUTE) return revolute()->GetMotorTorque(step);
        if (kind == PHYSICS_JOINT_WHEEL) return wheel()->GetMotorTorque(step);
        return 0.0f;
    case 10:
        if (kind == PHYSICS_JOINT_REVOLUTE) return revolute()->GetMaxMotorTorque();
        if (kind == PHYSICS_JOINT_WHEEL) return wheel()->GetMaxMotorTorque();
        return 0.0f;
    case 11:
        if (kind == PHYSICS_JOINT_PRISMATIC) return prismatic()->GetJointTranslation() / scale;
        if (kind == PHYSICS_JOINT_WHEEL) return wheel()->GetJointTranslation() / scale;
        return 0.0f;
    case 12:
        if (kind == PHYSICS_JOINT_PRISMATIC) return prismatic()->GetJointSpeed();
        // A wheel's joint speed is how fast it turns against its carrier.
        if (kind == PHYSICS_JOINT_WHEEL) return wheel()->GetJointAngularSpeed();
        return 0.0f;
    case 13:
        return kind == PHYSICS_JOINT_PRISMATIC ? prismatic()->GetMotorForce(step) : 0.0f;
    case 14:
        return kind == PHYSICS_JOINT_PRISMATIC ? prismatic()->GetMaxMotorForce() : 0.0f;
    case 15:
        if (kind == PHYSICS_JOINT_DISTANCE) return distance()->GetLength() / scale;
        if (kind == PHYSICS_JOINT_PULLEY) return pulley()->GetLengthA() / scale;
        return 0.0f;
    case 16:
        return kind == PHYSICS_JOINT_PULLEY ? pulley()->GetLengthB() / scale : 0.0f;
    case 17:
    case 18:
        if (kind != PHYSICS_JOINT_DISTANCE && kind != PHYSICS_JOINT_WHEEL && kind != PHYSICS_JOINT_WELD) return 0.0f;
        return selector == 17 ? handle->m_DampingRatio : handle->m_Frequency;
    case 19:
        return kind == PHYSICS_JOINT_REVOLUTE ? revolute()->GetLowerLimit() * 180.0f / kPi : 0.0f;
    case 20:
        return kind == PHYSICS_JOINT_REVOLUTE ? revolute()->GetUpperLimit() * 180.0f / kPi : 0.0f;
    case 21:
        return kind == PHYSICS_JOINT_REVOLUTE && revolute()->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22:
        return kind == PHYSICS_JOINT_ROPE ? handle->m_MaxLength / scale : 0.0f;
    case 23:
        return kind == PHYSICS_JOINT_FRICTION ? friction()->GetMaxTorque() : 0.0f;
    case 24:
        return kind == PHYSICS_JOINT_FRICTION ? friction()->GetMaxForce() : 0.0f;
    default:
        return 0.0f;
    }
}

void PhysicsJoint_SetValue(CPhysicsJoint* handle, int32_t selector, float value)
{
    b2Joint* joint = handle->m_pJoint;
    const int32_t kind = handle->m_Kind;
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    auto distance = [joint] { return static_cast<b2DistanceJoint*>(joint); };
    auto friction = [joint] { return static_cast<b2FrictionJoint*>(joint); };
    // A speed, bound, length or spring beyond the float range put both bodies at a place that is none at the
    // next step: it is reported and the joint keeps its own.
    auto unfit = [value] { return Refused(b2IsValid(value), L"b2IsValid(value)"); };
    switch (selector)
    {
    case 7:
        if (kind != PHYSICS_JOINT_REVOLUTE && kind != PHYSICS_JOINT_PRISMATIC && kind != PHYSICS_JOINT_WHEEL) return;
        if (unfit()) return;
        WakeBoth(joint->GetBodyA(), joint->GetBodyB());
        if (kind == PHYSICS_JOINT_REVOLUTE) revolute()->SetMotorSpeed(value);
        if (kind == PHYSICS_JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        if (kind == PHYSICS_JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        return;
    case 10:
        if (kind != PHYSICS_JOINT_REVOLUTE && kind != PHYSICS_JOINT_WHEEL) return;
        if (unfit()) return;
        if (kind == PHYSICS_JOINT_REVOLUTE) revolute()->SetMaxMotorTorque(value);
        if (kind == PHYSICS_JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        return;
    case 14:
        if (kind != PHYSICS_JOINT_PRISMATIC || unfit()) return;
        static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        return;
    case 15:
        if (kind != PHYSICS_JOINT_DISTANCE || unfit()) return;
        distance()->SetLength(value);
        ApplySpring(handle, handle->m_Frequency, handle->m_DampingRatio);
        return;
    case 17:
    case 18:
        if (kind != PHYSICS_JOINT_DISTANCE && kind != PHYSICS_JOINT_WHEEL && kind != PHYSICS_JOINT_WELD) return;
        if (unfit()) return;
        ApplySpring(handle, selector == 18 ? value : handle->m_Frequency,
                    selector == 17 ? value : handle->m_DampingRatio);
        return;
    case 19:
    case 20:
    {
        if (kind != PHYSICS_JOINT_REVOLUTE || unfit()) return;
        const float lower = selector == 19 ? value * kPi / 180.0f : revolute()->GetLowerLimit();
        const float upper = selector == 20 ? value * kPi / 180.0f : revolute()->GetUpperLimit();
        if (Refused(lower <= upper, L"lower <= upper")) return;
        revolute()->SetLimits(lower, upper);
        return;
    }
    case 21:
        if (kind == PHYSICS_JOINT_REVOLUTE) revolute()->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (kind != PHYSICS_JOINT_ROPE || unfit() || Refused(!(value < 0.0f), L"maxLength >= 0.0f")) return;
        distance()->SetMaxLength(value);
        distance()->SetLength(distance()->GetMaxLength());
        handle->m_MaxLength = distance()->GetMaxLength();
        return;
    case 23:
        if (kind != PHYSICS_JOINT_FRICTION ||
            Refused(b2IsValid(value) && value >= 0.0f, L"b2IsValid(torque) && torque >= 0.0f"))
            return;
        friction()->SetMaxTorque(value);
        return;
    case 24:
        if (kind != PHYSICS_JOINT_FRICTION ||
            Refused(b2IsValid(value) && value >= 0.0f, L"b2IsValid(force) && force >= 0.0f"))
            return;
        friction()->SetMaxForce(value);
        return;
    default:
        return;
    }
}

void PhysicsJoint_HoldLengths(CPhysicsWorld* world)
{
    if (s_pTable == nullptr) return;
    // Taken in all at once, a joint whose anchor lies far from its body's centre turned that body through
    // thousands of turns in one step, and a weld on the same body then put the bodies at a place that is none.
    for (int32_t i = 0; i <= s_pTable->m_Mask; ++i)
        for (HashNode<CPhysicsJoint>* node = s_pTable->m_pBuckets[i].m_pFirst; node != nullptr; node = node->m_pNext)
        {
            CPhysicsJoint* handle = node->m_pValue;
            if (handle->m_pWorld != world) continue;
            // A sprung distance joint is bounded by nothing the solver takes in at once.
            const bool rigid = handle->m_Kind == PHYSICS_JOINT_DISTANCE && !(handle->m_Frequency > 0.0f);
            if (handle->m_Kind != PHYSICS_JOINT_ROPE && !rigid) continue;
            auto* joint = static_cast<b2DistanceJoint*>(handle->m_pJoint);
            const float now = joint->GetCurrentLength();
            float lower = joint->GetMinLength();
            float upper = std::max(handle->m_MaxLength, now - b2_maxLinearCorrection);
            if (rigid)
                lower = upper =
                    std::clamp(joint->GetLength(), now - b2_maxLinearCorrection, now + b2_maxLinearCorrection);
            // The library forgets the joint's impulses whenever a bound is set: only a change sets them.
            if (lower == joint->GetMinLength() && upper == joint->GetMaxLength()) continue;
            joint->SetMaxLength(kUnbounded);
            joint->SetMinLength(lower);
            joint->SetMaxLength(upper);
            if (!rigid) joint->SetLength(joint->GetMaxLength());
            // Bodies taken in by their positions alone gain no speed: asleep, they would stay where they are.
            WakeBoth(joint->GetBodyA(), joint->GetBodyB());
        }
}

void PhysicsJointTable_Clear()
{
    // The next pass of the restart loop starts its ids at 1 again, as its fixtures do.
    s_LastID = 0;
    if (s_pTable == nullptr) return;
    s_pTable->Clear(HASH_DELETE_VALUE);
    delete s_pTable;
    s_pTable = nullptr;
}

int32_t PhysicsJointTable_Count()
{
    return s_pTable != nullptr ? s_pTable->Count() : 0;
}
