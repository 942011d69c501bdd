// The physics variables of an instance: its body's state in pixels, degrees and steps, and the contact
// points of the collision being processed.
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/Variable_BuiltIn.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace
{
// Pi in single precision, widened to double. Box2D holds angles as floats, so a body turned by the
// float value of pi converts to exactly 180 degrees, even before the result is narrowed.
constexpr double kPi = 3.1415927410125732;

// Null covers a null instance, one without a physics object, and an object whose body is null. The
// accessors below turn it into a false return and leave the result or the body untouched.
b2Body* Body(CInstance* self)
{
    if (self == nullptr || self->m_pPhysicsObject == nullptr) return nullptr;
    return self->m_pPhysicsObject->m_pBody;
}

// The pointer is borrowed, as the room's smart pointer keeps ownership. It is null when there is
// no current room or that room has no physics world.
CPhysicsWorld* World()
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
}

// The variables marked scaled need a body and its world: a body waiting in a kept room's world is read and
// moved at that world's scale, not the current room's.
bool Scaled(CInstance* self, b2Body** body, double* scale)
{
    *body = Body(self);
    // On a false return the scale stays unwritten, and callers declare it without a value, so they
    // must return before using it.
    if (*body == nullptr) return false;
    CPhysicsWorld* world = self->m_pPhysicsObject->m_pWorld != nullptr ? self->m_pPhysicsObject->m_pWorld : World();
    if (world == nullptr) return false;
    *scale = world->m_PixelToMetre;
    // The scale is metres per pixel: getters divide by it and setters multiply. At 0.1 a body at
    // 3.2 metres reads as 32 pixels, and a write of 32 goes back as 3.2. Success also proves that
    // self and its physics object are not null, which callers rely on when they dereference them.
    return true;
}

// The speed the room's frames run at: one of 0 or below runs at 1, and a step's speed is a second's over it.
double RoomSpeed()
{
    return Run_Room != nullptr ? std::max(Run_Room->m_Speed, 1) : 0.0;
}

bool GV_PhyRotation(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, static_cast<float>(body->GetAngle() * 180.0 / kPi));
    return true;
}

// The value goes on as written, with no conversion to radians here, and through the physics object
// rather than straight to the body.
bool SV_PhyRotation(CInstance* self, int32_t, const RValue* value)
{
    if (Body(self) == nullptr) return false;
    self->m_pPhysicsObject->SetRotation(static_cast<float>(BuiltinVariable_Real(value)));
    return true;
}

// Axis picks the component through b2Vec2's call operator, 0 for x and 1 for y. Both variables
// therefore share one body of code, and any other Axis would read outside the vector.
template <int Axis> bool GV_PhyPosition(CInstance* self, int32_t, RValue* result)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    BuiltinVariable_SetReal(result, body->GetPosition()(Axis) / scale);
    return true;
}

template <int Axis> bool SV_PhyPosition(CInstance* self, int32_t, const RValue* value)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    // SetPosition takes both coordinates in metres, so the current position is read first and only
    // one component is replaced. At a scale of 0.1, writing 50 to phy_position_x on a body at (3,
    // 4) sets (5, 4).
    b2Vec2 at = body->GetPosition();
    at(Axis) = static_cast<float>(BuiltinVariable_Real(value) * scale);
    self->m_pPhysicsObject->SetPosition(at.x, at.y);
    return true;
}

// Box2D's radians per second become degrees per second. Neither the pixel scale nor the room speed
// takes part, so a body is enough and its world is not looked up.
bool GV_PhyAngularVelocity(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, static_cast<float>(body->GetAngularVelocity() * 180.0 / kPi));
    return true;
}

bool SV_PhyAngularVelocity(CInstance* self, int32_t, const RValue* value)
{
    if (Body(self) == nullptr) return false;
    self->m_pPhysicsObject->SetAngularVelocity(static_cast<float>(BuiltinVariable_Real(value)));
    return true;
}

// Velocity per second (PerStep false) or per step of the room speed.
template <int Axis, bool PerStep> bool GV_PhyVelocity(CInstance* self, int32_t, RValue* result)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    // With a scale of 0.1 and a room speed of 30, a velocity of 6 metres per second reads as 60
    // pixels per second, or as 2 pixels per step when PerStep is set.
    double answer = body->GetLinearVelocity()(Axis) / scale;
    // The room speed is the current room's, even when the scale came from the world the body
    // belongs to.
    if (PerStep) answer /= RoomSpeed();
    BuiltinVariable_SetReal(result, answer);
    return true;
}

template <int Axis, bool PerStep> bool SV_PhyVelocity(CInstance* self, int32_t, const RValue* value)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    double written = BuiltinVariable_Real(value) * scale;
    // The inverse of the getter: at a scale of 0.1 and a room speed of 30, a write of 2 pixels per
    // step becomes 0.2 and then 6 metres per second.
    if (PerStep) written *= RoomSpeed();
    // The other axis keeps its present speed, because SetLinearVelocity replaces both components
    // at once.
    b2Vec2 velocity = body->GetLinearVelocity();
    velocity(Axis) = static_cast<float>(written);
    self->m_pPhysicsObject->SetLinearVelocity(velocity.x, velocity.y);
    return true;
}

// A damping that is no number or below 0 (refused as a body is made, by the library's check) would take the
// body's speed to no number at the next step: it is reported and the body keeps its own.
bool Damping(float damping, const wchar_t* check)
{
    // b2IsValid is false for NaN and the infinities. A damping of exactly 0 passes and means no
    // damping.
    if (b2IsValid(damping) && damping >= 0.0f) return true;
    Physics_AssertHook(false, check);
    return false;
}

bool GV_PhyAngularDamping(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, body->GetAngularDamping());
    return true;
}

bool SV_PhyAngularDamping(CInstance* self, int32_t, const RValue* value)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    // Narrowed before the check, so the value tested is the very one the body will hold.
    const float damping = static_cast<float>(BuiltinVariable_Real(value));
    // A refused damping still returns true, since the body exists and the refusal has been
    // reported. False is kept for an instance without a body. The text is the failed condition as
    // passed to the assert hook.
    if (!Damping(damping, L"b2IsValid(angularDamping) && angularDamping >= 0.0f")) return true;
    body->SetAngularDamping(damping);
    return true;
}

bool GV_PhyLinearDamping(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, body->GetLinearDamping());
    return true;
}

bool SV_PhyLinearDamping(CInstance* self, int32_t, const RValue* value)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    const float damping = static_cast<float>(BuiltinVariable_Real(value));
    if (!Damping(damping, L"b2IsValid(linearDamping) && linearDamping >= 0.0f")) return true;
    body->SetLinearDamping(damping);
    return true;
}

// The b2Body query is a template argument, so one getter serves each on/off property and answers 1
// or 0.
template <bool (b2Body::*Test)() const> bool GetBodyFlag(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, (body->*Test)() ? 1.0 : 0.0);
    return true;
}

// Values above 0.5 switch the property on. Exactly 0.5, negative numbers and NaN switch it off.
// The setter is called on the body itself.
template <void (b2Body::*Set)(bool)> bool SetBodyFlag(CInstance* self, int32_t, const RValue* value)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    (body->*Set)(BuiltinVariable_Real(value) > 0.5);
    return true;
}

// Uses the same 0.5 threshold as SetBodyFlag, but has its own setter because this change must pass
// through the physics object.
bool SV_PhyFixedRotation(CInstance* self, int32_t, const RValue* value)
{
    if (Body(self) == nullptr) return false;
    self->m_pPhysicsObject->SetFixedRotation(BuiltinVariable_Real(value) > 0.5);
    return true;
}

bool GV_PhyMass(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, body->GetMass());
    return true;
}

// Box2D answers the inertia about the body origin.
bool GV_PhyInertia(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    // Box2D's own units are kept: neither inertia nor mass is converted to pixels.
    BuiltinVariable_SetReal(result, body->GetInertia());
    return true;
}

// The centre of mass in world coordinates. It differs from phy_position when the body's mass is
// not centred on its origin.
template <int Axis> bool GV_PhyCom(CInstance* self, int32_t, RValue* result)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    BuiltinVariable_SetReal(result, body->GetWorldCenter()(Axis) / scale);
    return true;
}

bool GV_PhySpeed(CInstance* self, int32_t, RValue* result)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    double speed = RoomSpeed();
    // The components and the sum of squares are each narrowed to float, unlike phy_speed_x and
    // phy_speed_y, which stay in double, so the last digits can differ. At a scale of 0.1 and a
    // room speed of 30, a velocity of (9, 12) gives 3 and 4, and so a speed of 5.
    float sx = static_cast<float>(body->GetLinearVelocity().x / scale / speed);
    float sy = static_cast<float>(body->GetLinearVelocity().y / scale / speed);
    float squares = static_cast<float>(sx * sx + sy * sy);
    BuiltinVariable_SetReal(result, static_cast<float>(std::sqrt(squares)));
    return true;
}

// Each instantiation tests for one body type, so a static body answers 0 to both phy_dynamic and
// phy_kinematic.
template <b2BodyType Type> bool GV_PhyType(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, body->GetType() == Type ? 1.0 : 0.0);
    return true;
}

bool GV_PhySleeping(CInstance* self, int32_t, RValue* result)
{
    b2Body* body = Body(self);
    if (body == nullptr) return false;
    BuiltinVariable_SetReal(result, body->IsAwake() ? 0.0 : 1.0);
    return true;
}

// The previous position comes from the physics object, not the body, and is divided by the same
// scale as the current one. A body is still required, because Scaled fails without it.
template <float CPhysicsObject::*Previous> bool GV_PhyPositionPrevious(CInstance* self, int32_t, RValue* result)
{
    b2Body* body;
    double scale;
    if (!Scaled(self, &body, &scale)) return false;
    BuiltinVariable_SetReal(result, self->m_pPhysicsObject->*Previous / scale);
    return true;
}

// The contact variables need the world but no body, and pass their index unchanged.
bool GV_PhyCollisionPoints(CInstance* self, int32_t, RValue* result)
{
    CPhysicsWorld* world = World();
    if (world == nullptr) return false;
    BuiltinVariable_SetReal(result, world->GetContactPointCount(self));
    return true;
}

// Unlike the background and view records, the index is not clamped. When the world finds no
// contact for it, the read fails and the result is left unwritten.
template <bool Normal, int Axis> bool GV_PhyContact(CInstance* self, int32_t index, RValue* result)
{
    CPhysicsWorld* world = World();
    if (world == nullptr) return false;
    float x = 0.0f, y = 0.0f;
    // Both components are fetched on each call and Axis then selects one. They are passed on as
    // the world gives them, with no scaling here.
    bool found = Normal ? world->GetContactNormal(self, index, &x, &y) : world->GetContactPoint(self, index, &x, &y);
    if (!found) return false;
    BuiltinVariable_SetReal(result, Axis == 0 ? x : y);
    return true;
}
} // namespace

// Pairs each name with its accessors. A null setter means that no write function is supplied, as
// for values Box2D derives, such as mass and centre of mass.
void BuiltinVariables_AddPhysics()
{
    BuiltinVariable_Add("phy_rotation", GV_PhyRotation, SV_PhyRotation);
    BuiltinVariable_Add("phy_position_x", GV_PhyPosition<0>, SV_PhyPosition<0>);
    BuiltinVariable_Add("phy_position_y", GV_PhyPosition<1>, SV_PhyPosition<1>);
    BuiltinVariable_Add("phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity);
    BuiltinVariable_Add("phy_linear_velocity_x", GV_PhyVelocity<0, false>, SV_PhyVelocity<0, false>);
    BuiltinVariable_Add("phy_linear_velocity_y", GV_PhyVelocity<1, false>, SV_PhyVelocity<1, false>);
    // The same templates as the two linear velocity variables with PerStep set, so both pairs act
    // on one velocity in different units.
    BuiltinVariable_Add("phy_speed_x", GV_PhyVelocity<0, true>, SV_PhyVelocity<0, true>);
    BuiltinVariable_Add("phy_speed_y", GV_PhyVelocity<1, true>, SV_PhyVelocity<1, true>);
    BuiltinVariable_Add("phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping);
    BuiltinVariable_Add("phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping);
    BuiltinVariable_Add("phy_bullet", GetBodyFlag<&b2Body::IsBullet>, SetBodyFlag<&b2Body::SetBullet>);
    BuiltinVariable_Add("phy_fixed_rotation", GetBodyFlag<&b2Body::IsFixedRotation>, SV_PhyFixedRotation);
    // Maps to Box2D's enabled state, which is separate from the awake state that phy_sleeping
    // reports.
    BuiltinVariable_Add("phy_active", GetBodyFlag<&b2Body::IsEnabled>, SetBodyFlag<&b2Body::SetEnabled>);
    BuiltinVariable_Add("phy_mass", GV_PhyMass, nullptr);
    BuiltinVariable_Add("phy_inertia", GV_PhyInertia, nullptr);
    BuiltinVariable_Add("phy_com_x", GV_PhyCom<0>, nullptr);
    BuiltinVariable_Add("phy_com_y", GV_PhyCom<1>, nullptr);
    BuiltinVariable_Add("phy_speed", GV_PhySpeed, nullptr);
    BuiltinVariable_Add("phy_dynamic", GV_PhyType<b2_dynamicBody>, nullptr);
    BuiltinVariable_Add("phy_kinematic", GV_PhyType<b2_kinematicBody>, nullptr);
    BuiltinVariable_Add("phy_sleeping", GV_PhySleeping, nullptr);
    BuiltinVariable_Add("phy_position_xprevious", GV_PhyPositionPrevious<&CPhysicsObject::m_PreviousX>, nullptr);
    BuiltinVariable_Add("phy_position_yprevious", GV_PhyPositionPrevious<&CPhysicsObject::m_PreviousY>, nullptr);
    BuiltinVariable_Add("phy_collision_points", GV_PhyCollisionPoints, nullptr);
    BuiltinVariable_Add("phy_collision_x", GV_PhyContact<false, 0>, nullptr);
    BuiltinVariable_Add("phy_collision_y", GV_PhyContact<false, 1>, nullptr);
    BuiltinVariable_Add("phy_col_normal_x", GV_PhyContact<true, 0>, nullptr);
    BuiltinVariable_Add("phy_col_normal_y", GV_PhyContact<true, 1>, nullptr);
}
