// The physics built-ins of the world, the fixture definitions and the bodies: each checks its arguments,
// converts pixels and degrees, and hands over to the world, the fixture or the instance's physics object.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr float kPi = 3.1415927410125732f;
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";

// Ids, indexes and targets round to the nearest integer, ties to even; beyond the integers (NaN below them)
// they are held at the nearest limit.
int32_t Rounded(RValue* arguments, int32_t i)
{
    return Real_ClampInt32(std::nearbyint(ZVGetReal(arguments, i)));
}

float Real(RValue* arguments, int32_t i)
{
    return float(ZVGetReal(arguments, i));
}

bool Flag(RValue* arguments, int32_t i)
{
    return ZVGetReal(arguments, i) > 0.5;
}

CPhysicsWorld* World()
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
}

CPhysicsWorld* NeedWorld()
{
    CPhysicsWorld* world = World();
    if (world == nullptr) Error_ShowAction(kNoWorld, false);
    return world;
}

// The world built-ins that may make a world need a room first.
CPhysicsWorld* NeedRoomAndWorld()
{
    if (Run_Room == nullptr)
    {
        Error_ShowAction(kNoRoom, false);
        return nullptr;
    }
    return NeedWorld();
}

CPhysicsFixture* NeedFixture(RValue* arguments, int32_t* id = nullptr)
{
    const int32_t found = Rounded(arguments, 0);
    if (id != nullptr) *id = found;
    CPhysicsFixture* fixture = PhysicsFixture_Find(found);
    if (fixture == nullptr) Error_ShowAction(kNoFixture, false);
    return fixture;
}

// The definition, body or joint a built-in found before it converted its further arguments: a script object's
// valueOf, run by a conversion, may have deleted the definition or joint, or changed the instance's object,
// which takes its body. Null, without a report, when it has gone; the call then does nothing.
CPhysicsFixture* StillFixture(int32_t id, CPhysicsFixture* fixture)
{
    return fixture != nullptr && PhysicsFixture_Find(id) == fixture ? fixture : nullptr;
}

CPhysicsObject* StillBody(CInstance* self, CPhysicsObject* object)
{
    return object != nullptr && self->m_pPhysicsObject == object && object->m_pBody != nullptr ? object : nullptr;
}

CPhysicsObject* NeedBody(CInstance* self)
{
    CPhysicsObject* object = self != nullptr ? self->m_pPhysicsObject : nullptr;
    if (object == nullptr || object->m_pBody == nullptr)
    {
        Error_ShowAction(kNoBody, false);
        return nullptr;
    }
    return object;
}

// Metres per pixel of the world the object's body is in: a body waiting in a kept room's world is placed at
// that world's scale.
float ScaleOf(const CPhysicsObject* object, const CPhysicsWorld* current)
{
    return object->m_pWorld != nullptr ? object->m_pWorld->m_PixelToMetre : current->m_PixelToMetre;
}

// The instances a target names: -1 self, -3 every active instance of the room, from 100000 an instance id,
// else every instance in the object's list, those marked for deletion included. False (after the report) for
// an instance id that names none.
bool Targets(int32_t target, CInstance* self, const char* invalid, std::vector<CInstance*>* out)
{
    if (target == -1)
    {
        if (self != nullptr) out->push_back(self);
        return true;
    }
    if (target == -3)
    {
        if (Run_Room == nullptr) return true;
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
            if (instance->IsActive()) out->push_back(instance);
        return true;
    }
    if (target > OBJECT_INDEX_MAX)
    {
        CInstance* instance = FindInstance(target);
        if (instance == nullptr)
        {
            Error_ShowAction(invalid, false);
            return false;
        }
        out->push_back(instance);
        return true;
    }
    const CObject* object = FindObject(target);
    if (object == nullptr) return true;
    for (const CObjectInstanceNode* node = object->m_Instances.m_pFirst; node != nullptr && node->m_pInstance != nullptr;
         node = node->m_pNext)
        out->push_back(node->m_pInstance);
    return true;
}

// World.

void F_PhysicsWorldCreate(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (Run_Room == nullptr)
    {
        Error_ShowAction(kNoRoom, false);
        return;
    }
    // Every position crosses between pixels and metres by the scale and back by its reciprocal: a scale of 0,
    // below it or beyond the float range put every instance with a body at no place.
    const float scale = Real(arguments, 0);
    if (!std::isnormal(scale) || scale < 0.0f)
    {
        Error_ShowAction("physics_world_create() The scale must be a number of metres per pixel above 0", false);
        return;
    }
    // A room of no speed runs its frames at a speed of 1: a world stepping at none would stand still for good.
    const int32_t speed = std::max(Run_Room->m_Speed, 1);
    if (CPhysicsWorld* world = Run_Room->m_pPhysicsWorld.get())
    {
        world->m_PixelToMetre = scale;
        world->SetUpdateSpeed(speed);
        return;
    }
    Run_Room->m_pPhysicsWorld = std::make_unique<CPhysicsWorld>(scale, speed);
}

void F_PhysicsWorldGravity(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPhysicsWorld* world = NeedRoomAndWorld()) world->SetGravity(Real(arguments, 0), Real(arguments, 1));
}

void F_PhysicsWorldUpdateSpeed(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPhysicsWorld* world = NeedRoomAndWorld()) world->SetUpdateSpeed(Rounded(arguments, 0));
}

void F_PhysicsWorldUpdateIterations(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPhysicsWorld* world = NeedRoomAndWorld()) world->SetIterations(Rounded(arguments, 0));
}

void F_PhysicsPauseEnable(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsWorld* world = World();
    if (world == nullptr)
    {
        Error_ShowAction("physics_pause_enable() The current room does not have a physics world representation", false);
        return;
    }
    world->SetPaused(Flag(arguments, 0));
}

// Fixture definitions.

void F_PhysicsFixtureCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, PhysicsFixture_Create()->m_ID);
}

void F_PhysicsFixtureSetKinematic(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPhysicsFixture* fixture = NeedFixture(arguments)) fixture->m_Kinematic = true;
}

void F_PhysicsFixtureSetAwake(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    if (fixture == nullptr) return;
    const bool awake = Flag(arguments, 1);
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->m_Awake = awake;
}

template <float CPhysicsFixture::*Field>
void F_PhysicsFixtureSetReal(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    if (fixture == nullptr) return;
    const float value = Real(arguments, 1);
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->*Field = value;
}

void F_PhysicsFixtureSetCollisionGroup(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    if (fixture == nullptr) return;
    // A filter's group is 16 bits wide; one beyond keeps its sign (meet always, or never) at the end of the range.
    const int16_t group = int16_t(std::clamp(Rounded(arguments, 1), int32_t(INT16_MIN), int32_t(INT16_MAX)));
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->m_CollisionGroup = group;
}

void F_PhysicsFixtureSetSensor(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    if (fixture == nullptr) return;
    const bool sensor = Flag(arguments, 1);
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->m_IsSensor = sensor;
}

void F_PhysicsFixtureSetCircleShape(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    CPhysicsWorld* world = fixture != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float radius = Real(arguments, 1) * world->m_PixelToMetre;
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->SetCircleShape(radius);
}

void F_PhysicsFixtureSetBoxShape(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    CPhysicsWorld* world = fixture != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = world->m_PixelToMetre;
    const float halfWidth = Real(arguments, 1) * scale;
    const float halfHeight = Real(arguments, 2) * scale;
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->SetBoxShape(halfWidth, halfHeight);
}

void F_PhysicsFixtureSetEdgeShape(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    CPhysicsWorld* world = fixture != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = world->m_PixelToMetre;
    float ends[4];
    for (int32_t i = 0; i < 4; ++i)
        ends[i] = Real(arguments, i + 1) * scale;
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->SetEdgeShape(ends[0], ends[1], ends[2], ends[3]);
}

void F_PhysicsFixtureSetPolygonShape(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPhysicsFixture* fixture = NeedFixture(arguments)) fixture->SetPolygonShape();
}

void F_PhysicsFixtureSetChainShape(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    if (fixture == nullptr) return;
    const bool loop = Flag(arguments, 1);
    if ((fixture = StillFixture(id, fixture)) != nullptr) fixture->SetChainShape(loop);
}

void F_PhysicsFixtureAddPoint(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsFixture* fixture = NeedFixture(arguments, &id);
    CPhysicsWorld* world = fixture != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = world->m_PixelToMetre;
    const float x = Real(arguments, 1) * scale;
    const float y = Real(arguments, 2) * scale;
    if ((fixture = StillFixture(id, fixture)) == nullptr) return;
    if (!fixture->AddPoint(x, y))
        Error_ShowAction("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points",
                         false);
}

void F_PhysicsFixtureBind(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, PhysicsFixture_Bind(Rounded(arguments, 0), Rounded(arguments, 1), self, 0.0f, 0.0f));
}

void F_PhysicsFixtureBindExt(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, PhysicsFixture_Bind(Rounded(arguments, 0), Rounded(arguments, 1), self, Real(arguments, 2),
                                          Real(arguments, 3)));
}

void F_PhysicsFixtureDelete(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    PhysicsFixture_Delete(Rounded(arguments, 0));
}

// Bodies of the calling instance.

template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void F_PhysicsApplyAtPoint(RValue*, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsObject* object = NeedBody(self);
    CPhysicsWorld* world = object != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = ScaleOf(object, world);
    float v[4];
    for (int32_t i = 0; i < 4; ++i)
        v[i] = Real(arguments, i) * (i < 2 ? scale : 1.0f);
    if ((object = StillBody(self, object)) != nullptr) (object->*Apply)(v[0], v[1], v[2], v[3]);
}

void F_PhysicsApplyAngularImpulse(RValue*, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsObject* object = NeedBody(self);
    if (object == nullptr || NeedWorld() == nullptr) return;
    const float impulse = Real(arguments, 0);
    if ((object = StillBody(self, object)) != nullptr) object->ApplyAngularImpulse(impulse);
}

void F_PhysicsApplyTorque(RValue*, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsObject* object = NeedBody(self);
    if (object == nullptr) return;
    const float torque = Real(arguments, 0);
    if ((object = StillBody(self, object)) != nullptr) object->ApplyTorque(torque);
}

void F_PhysicsMassProperties(RValue*, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsObject* object = NeedBody(self);
    CPhysicsWorld* world = object != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = ScaleOf(object, world);
    float v[4];
    for (int32_t i = 0; i < 4; ++i)
        v[i] = Real(arguments, i) * (i == 1 || i == 2 ? scale : 1.0f);
    if ((object = StillBody(self, object)) == nullptr) return;
    // The library divides every push, and the pull of gravity, by the mass.
    if (v[0] > 0.0f && !std::isfinite(1.0f / v[0]))
    {
        Error_ShowAction(
            "physics_mass_properties() The mass must be 0 or large enough that its inverse is within the float range",
            false);
        return;
    }
    // The library turns a body about its centre of mass (a mass of 0 or below counts as 1 kg): one so far out that
    // the mass times its squared distance passes the float range has the body's inertia, and then its place, at
    // no number.
    const float weighed = v[0] > 0.0f ? v[0] : 1.0f;
    if (!std::isfinite(weighed * (v[1] * v[1] + v[2] * v[2])))
    {
        Error_ShowAction("physics_mass_properties() The centre must be near enough the body origin that the mass x "
                         "its squared distance is within the float range",
                         false);
        return;
    }
    if (!object->SetMassProperties(v[0], v[1], v[2], v[3]))
        Error_ShowAction("physics_mass_properties() The inertia must be above mass x the squared distance of the "
                         "centre from the body origin",
                         false);
}

template <float (CPhysicsObject::*Get)(int32_t) const>
void F_PhysicsGetFixtureReal(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsObject* object = NeedBody(self);
    const int32_t index = object != nullptr ? Rounded(arguments, 0) : 0;
    object = StillBody(self, object);
    ZVSetReal(result, object != nullptr ? (object->*Get)(index) : -1.0);
}

// The library mixes two fixtures' frictions as the root of their product and their restitutions as the larger,
// which it multiplies by the speed at which the bodies meet: a friction below 0, a friction whose square passes
// the float range (the product of two such is no number), a restitution whose square does (a box dropped onto a
// floor from 1e36 on meets it at no speed), or either beyond the float range made every contact of the fixture
// push its bodies to no place. Such a value is reported and the fixture keeps its own.
constexpr char kFrictionRange[] =
    "physics_set_friction() The friction must be a number of 0 or more whose square is within the float range";
constexpr char kRestitutionRange[] =
    "physics_set_restitution() The restitution must be a number whose square is within the float range";

template <void (CPhysicsObject::*Set)(int32_t, float), const char* Range>
void F_PhysicsSetFixtureReal(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    CPhysicsObject* object = NeedBody(self);
    if (object == nullptr) return;
    const float value = Real(arguments, 1);
    if (!std::isfinite(value) || !std::isfinite(value * value) || (Range == kFrictionRange && value < 0.0f))
    {
        Error_ShowAction(Range, false);
        return;
    }
    const int32_t index = Rounded(arguments, 0);
    if ((object = StillBody(self, object)) != nullptr) (object->*Set)(index, value);
}

void F_PhysicsSetDensity(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    CPhysicsObject* object = NeedBody(self);
    if (object == nullptr) return;
    // The library's own check of a density: one beyond the float range weighed the body at no number.
    const float density = Real(arguments, 1);
    if (!(std::isfinite(density) && density >= 0.0f))
    {
        Physics_AssertHook(false, L"b2IsValid(density) && density >= 0.0f");
        return;
    }
    const int32_t index = Rounded(arguments, 0);
    if ((object = StillBody(self, object)) == nullptr) return;
    if (!object->SetDensity(index, density))
        Error_ShowAction("physics_set_density() The fixture's shape has no area to weigh", false);
}

void F_PhysicsTestOverlap(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    CPhysicsObject* object = NeedBody(self);
    CPhysicsWorld* world = object != nullptr ? NeedWorld() : nullptr;
    if (world == nullptr) return;
    const float scale = ScaleOf(object, world);
    const float x = Real(arguments, 0) * scale, y = Real(arguments, 1) * scale;
    const float angle = Real(arguments, 2) * kPi / 180.0f;
    std::vector<CInstance*> targets;
    if (!Targets(Rounded(arguments, 3), self, "physics_test_overlap:   is not valid.", &targets)) return;
    if (StillBody(self, object) == nullptr) return;
    for (CInstance* other : targets)
        if (Physics_TestOverlap(self, other, x, y, angle))
        {
            ZVSetReal(result, 1.0);
            return;
        }
}

void F_PhysicsRemoveFixture(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    if (NeedWorld() == nullptr) return;
    std::vector<CInstance*> targets;
    if (!Targets(Rounded(arguments, 0), self, "  is not valid.", &targets)) return;
    const int32_t index = Rounded(arguments, 1);
    double answer = -1.0;
    for (CInstance* instance : targets)
        if (CPhysicsObject* object = instance->m_pPhysicsObject) answer = object->RemoveFixture(index) ? 1.0 : 0.0;
    ZVSetReal(result, answer);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetReal<&CPhysicsFixture::m_Density>, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetReal<&CPhysicsFixture::m_Restitution>, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetReal<&CPhysicsFixture::m_Friction>, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetReal<&CPhysicsFixture::m_LinearDamping>, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetReal<&CPhysicsFixture::m_AngularDamping>, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1},
    {"physics_apply_force", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyForce>, 4},
    {"physics_apply_impulse", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyImpulse>, 4},
    {"physics_apply_local_force", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyLocalForce>, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>, 4},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4},
    {"physics_get_friction", F_PhysicsGetFixtureReal<&CPhysicsObject::GetFriction>, 1},
    {"physics_get_density", F_PhysicsGetFixtureReal<&CPhysicsObject::GetDensity>, 1},
    {"physics_get_restitution", F_PhysicsGetFixtureReal<&CPhysicsObject::GetRestitution>, 1},
    {"physics_set_friction", F_PhysicsSetFixtureReal<&CPhysicsObject::SetFriction, kFrictionRange>, 2},
    {"physics_set_density", F_PhysicsSetDensity, 2},
    {"physics_set_restitution", F_PhysicsSetFixtureReal<&CPhysicsObject::SetRestitution, kRestitutionRange>, 2},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2},
};
} // namespace

void Physics_RegisterFunctions()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
