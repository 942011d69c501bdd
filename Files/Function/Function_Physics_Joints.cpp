// The joint built-ins: the two instances an argument pair names, the checks and messages every creator
// shares, and the unit conversions on the way to the joints.
#include "Files/Function/Function_Physics_Joints.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace
{
// Shared report texts. The first two are shown as they stand, while kBeyondFloat is joined to a
// creator's name and a colon first, so it must read on from there.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoJoint = "A joint does not exist";
constexpr const char* kBeyondFloat = "The values must be numbers within the float range";

// Looked up afresh on each call and null both when no room is running and when the room has no
// physics world, so callers test a single pointer for both cases.
CPhysicsWorld* World()
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
}

// Ids, selectors and instance targets are rounded to the nearest integer, ties to even.
int32_t RoundedNumber(double number)
{
    // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
    const double value = std::nearbyint(number);
    // The test is written as a negated range so that NaN, which fails both comparisons, also lands
    // here instead of reaching the cast, where an out-of-range value is undefined. 1e10 gives
    // INT32_MAX, while -1e10 and NaN both give INT32_MIN.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return value > 0.0 ? INT32_MAX : INT32_MIN;
    return int32_t(value);
}

// The conversion can run a script object's valueOf, so whatever was looked up before this call may
// be gone after it.
int32_t Rounded(RValue* arguments, int32_t i)
{
    return RoundedNumber(ZVGetReal(arguments, i));
}

// Flags count when they round to 1 or more: 0.5 rounds to 0.
bool Flag(RValue* arguments, int32_t i)
{
    // Negative numbers and NaN count as off, since NaN rounds to INT32_MIN; 0.6 rounds to 1 and
    // counts as on.
    return double(Rounded(arguments, i)) > 0.5;
}

// Only the gear's ratio and the value setter use this; the other creators go through Numbers.
float Float(RValue* arguments, int32_t i)
{
    return float(ZVGetReal(arguments, i));
}

// A creator's arguments after its two instances, each converted once before the joint is made.
struct Numbers
{
    // Indexed by the built-in's own argument numbers, so slots 0 and 1, the two instances, stay
    // zero. Thirteen slots fit the longest creator, the prismatic one; a creator with more
    // arguments needs a larger array.
    double v[13] = {};
    int32_t count;

    Numbers(RValue* arguments, int32_t n) : count(n)
    {
        // Each argument is converted exactly once and in order, so a valueOf with side effects
        // runs once, and all of them have run before StillJoinable is asked.
        for (int32_t i = 2; i < count; ++i)
            v[i] = ZVGetReal(arguments, i);
    }
    // Narrowing may turn a finite double into an infinity: 1e39 fits a double but not a float.
    // Refused therefore tests this result and not v itself.
    float F(int32_t i) const { return float(v[i]); }
    bool Flag(int32_t i) const { return double(RoundedNumber(v[i])) > 0.5; }

    // A number beyond the float range (a real past 3.4e38) is no place, length, speed or spring the library can
    // take: the joint's next step put both bodies at a place that is none. The creator then makes no joint,
    // after the report. Flags are only compared, so they may be any number.
    bool Refused(const char* creator, std::initializer_list<int32_t> flags) const
    {
        // The flags list holds the argument numbers to skip. With count 7 and flags {6}, as the
        // distance joint passes, arguments 2 to 5 are tested. The first bad one reports and ends
        // the loop, so one call shows one message at most.
        for (int32_t i = 2; i < count; ++i)
            if (std::find(flags.begin(), flags.end(), i) == flags.end() && !std::isfinite(F(i)))
            {
                Error_ShowAction((std::string(creator) + ": " + kBeyondFloat).c_str(), false);
                return true;
            }
        return false;
    }
};

// Turns a rounded target into one instance, or null. The order of the tests matters: -1 and -2 are
// also below 100000 and would otherwise be looked up as objects.
CInstance* Target(int32_t id, CInstance* self, CInstance* other)
{
    if (id == -1) return self;
    if (id == -2) return other;
    // Numbers below 100000 name an object, and its first listed instance stands for it: 42 gives
    // the first instance of object 42, and null when it has none. 100000 and above are instance
    // ids.
    if (id < 100000)
    {
        CObject* object = FindObject(id);
        if (object == nullptr || object->m_Instances.m_pFirst == nullptr) return nullptr;
        return object->m_Instances.m_pFirst->m_pInstance;
    }
    return FindInstance(id);
}

// A body this world can join: one made by another room's world would corrupt both.
bool Joinable(const CInstance* instance, const CPhysicsWorld* world)
{
    const CPhysicsObject* object = instance->m_pPhysicsObject;
    // With no world, a body from any world passes. Resolve can then tell an instance without a
    // body from a room without a world, and the gear can go on to look at its joints.
    return object != nullptr && object->m_pBody != nullptr && (world == nullptr || object->m_pWorld == world);
}

// What Resolve found: the bodies as they were at that moment, and the instances they came from so
// that StillJoinable can compare again. The world may be null only when Resolve was called with
// needWorld false.
struct Pair
{
    CPhysicsWorld* world;
    CPhysicsObject* a;
    CPhysicsObject* b;
    CInstance* instances[2];

    // The bodies are still the instances' own once the further arguments are converted: a script object's
    // valueOf, run by a conversion, may have changed an instance's object, which takes its body away. The
    // creator then makes no joint.
    bool StillJoinable() const { return instances[0]->m_pPhysicsObject == a && instances[1]->m_pPhysicsObject == b; }
};

// A joint found before the further arguments were converted, null when a conversion deleted it.
CPhysicsJoint* StillJoint(int32_t id, CPhysicsJoint* joint)
{
    // The id is looked up again and only the addresses are compared, so a pointer to a deleted
    // joint is never followed here.
    return joint != nullptr && PhysicsJoint_Find(id) == joint ? joint : nullptr;
}

// The two instances of a creator's first two arguments, both with bodies in the room's world; false after
// the report. The gear looks at its joints before it asks for the world, so it leaves that test to itself.
bool Resolve(const char* creator, CInstance* self, CInstance* other, RValue* arguments, Pair* pair,
             bool needWorld = true)
{
    CInstance* instances[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        // The first argument is resolved completely before the second is converted, so a bad first
        // instance returns without running the second argument's conversion.
        const int32_t id = Rounded(arguments, i);
        instances[i] = Target(id, self, other);
        if (instances[i] == nullptr)
        {
            // The number shown is the rounded one: an argument of 12.4 that matches nothing is
            // reported as 12.
            char message[256];
            std::snprintf(message, sizeof message, "Unable to find instance: %d", id);
            Error_ShowAction(message, false);
            return false;
        }
    }
    // Fetched after both instance conversions, as the bodies are, so world and bodies are read
    // with no script code running in between.
    CPhysicsWorld* world = World();
    if (!Joinable(instances[0], world) || !Joinable(instances[1], world))
    {
        // Without a world the missing body is not the news, so the world message is shown, even to
        // a caller that passed needWorld as false.
        if (world != nullptr)
            Error_ShowAction((std::string(creator) + ": An instance does not have an associated physics representation")
                                 .c_str(),
                             false);
        else
            Error_ShowAction(kNoWorld, false);
        return false;
    }
    // Reached with no world only when both instances have bodies, for instance bodies made in
    // another room's world.
    if (world == nullptr && needWorld)
    {
        Error_ShowAction(kNoWorld, false);
        return false;
    }
    *pair = {world, instances[0]->m_pPhysicsObject, instances[1]->m_pPhysicsObject, {instances[0], instances[1]}};
    return true;
}

// The pattern for all creators but the gear. The result is set to -1 first, so each early return
// leaves that answer. Resolve comes before the conversions, so its reports win over those about
// numbers, and StillJoinable must come after them because they may run script code. A body lost on
// the way ends the call without a message; only Refused reports at that point.
void F_JointDistanceCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_distance_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 7);
    if (!p.StillJoinable() || n.Refused("physics_joint_distance_create", {6})) return;
    ZVSetReal(result, PhysicsJoint_CreateDistance(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.Flag(6)));
}

// As the distance joint with one more number: arguments 2 to 6 are floats and 7 is the flag.
void F_JointRopeCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_rope_distance_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 8);
    if (!p.StillJoinable() || n.Refused("physics_rope_distance_create", {7})) return;
    ZVSetReal(result, PhysicsJoint_CreateRope(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.F(6), n.Flag(7)));
}

// Has three flags, at 6, 9 and 10. The list given to Refused must name the same positions that are
// read with Flag, or a flag of 1e39 would stop the joint.
void F_JointRevoluteCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_revolute_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 11);
    if (!p.StillJoinable() || n.Refused("physics_joint_revolute_create", {6, 9, 10})) return;
    ZVSetReal(result, PhysicsJoint_CreateRevolute(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.Flag(6), n.F(7),
                                                  n.F(8), n.Flag(9), n.Flag(10)));
}

// The longest creator: arguments 2 to 12, with flags at 8, 11 and 12, fill Numbers up to its last
// slot.
void F_JointPrismaticCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_prismatic_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 13);
    if (!p.StillJoinable() || n.Refused("physics_joint_prismatic_create", {8, 11, 12})) return;
    ZVSetReal(result, PhysicsJoint_CreatePrismatic(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.F(6), n.F(7),
                                                   n.Flag(8), n.F(9), n.F(10), n.Flag(11), n.Flag(12)));
}

// Arguments 2 to 10 are all numbers and must all be finite as floats; only 11 is a flag.
void F_JointPulleyCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_pulley_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 12);
    if (!p.StillJoinable() || n.Refused("physics_joint_pulley_create", {11})) return;
    ZVSetReal(result, PhysicsJoint_CreatePulley(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.F(6), n.F(7),
                                                n.F(8), n.F(9), n.F(10), n.Flag(11)));
}

// Takes as many arguments as the pulley, but 6 is a flag here as well as 11, so the two lists for
// Refused differ.
void F_JointWheelCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_wheel_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 12);
    if (!p.StillJoinable() || n.Refused("physics_joint_wheel_create", {6, 11})) return;
    ZVSetReal(result, PhysicsJoint_CreateWheel(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.Flag(6), n.F(7),
                                               n.F(8), n.F(9), n.F(10), n.Flag(11)));
}

// Five numbers at 2 to 6, then the flag at 7.
void F_JointWeldCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_weld_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 8);
    if (!p.StillJoinable() || n.Refused("physics_joint_weld_create", {7})) return;
    ZVSetReal(result, PhysicsJoint_CreateWeld(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.F(6), n.Flag(7)));
}

// Four numbers at 2 to 5, then the flag at 6.
void F_JointFrictionCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_friction_create", self, other, arguments, &p)) return;
    const Numbers n(arguments, 7);
    if (!p.StillJoinable() || n.Refused("physics_joint_friction_create", {6})) return;
    ZVSetReal(result, PhysicsJoint_CreateFriction(p.world, p.a, p.b, n.F(2), n.F(3), n.F(4), n.F(5), n.Flag(6)));
}

// Does not use Numbers, because arguments 2 and 3 are joint ids to be rounded and looked up. The
// order of reports is instances, then joints, then world: with bodies present but no world, a
// wrong joint id gives the joint message. Hence needWorld is false and the world is tested further
// down.
void F_JointGearCreate(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    Pair p;
    if (!Resolve("physics_joint_gear_create", self, other, arguments, &p, false)) return;
    const int32_t id1 = Rounded(arguments, 2);
    const int32_t id2 = Rounded(arguments, 3);
    // Both lookups wait until both ids are converted, so the second conversion cannot delete a
    // joint already found.
    CPhysicsJoint* joint1 = PhysicsJoint_Find(id1);
    CPhysicsJoint* joint2 = PhysicsJoint_Find(id2);
    if (joint1 == nullptr || joint2 == nullptr)
    {
        Error_ShowAction(kNoJoint, false);
        return;
    }
    if (p.world == nullptr)
    {
        Error_ShowAction(kNoWorld, false);
        return;
    }
    // A gear couples joints of this world only.
    if (joint1->m_pWorld != p.world || joint2->m_pWorld != p.world) return;
    const float ratio = Float(arguments, 4);
    // The ratio's conversion was the last chance for script code to run, so bodies and joints are
    // checked together here, just before use. Any loss ends the call with -1 and no message.
    if (!p.StillJoinable() || StillJoint(id1, joint1) == nullptr || StillJoint(id2, joint2) == nullptr) return;
    if (!std::isfinite(ratio))
    {
        Error_ShowAction((std::string("physics_joint_gear_create: ") + kBeyondFloat).c_str(), false);
        return;
    }
    ZVSetReal(result, PhysicsJoint_CreateGear(p.world, p.a, p.b, joint1, joint2, ratio));
}

// Converts the first argument and finds its joint, reporting when there is none. The rounded id is
// handed back too, because callers convert more arguments and then need it for StillJoint.
CPhysicsJoint* JointArgument(RValue* arguments, int32_t* id)
{
    *id = Rounded(arguments, 0);
    CPhysicsJoint* joint = PhysicsJoint_Find(*id);
    if (joint == nullptr) Error_ShowAction(kNoJoint, false);
    return joint;
}

void F_JointEnableMotor(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsJoint* joint = JointArgument(arguments, &id);
    if (joint == nullptr) return;
    const bool enable = Flag(arguments, 1);
    // The joint is looked up again because converting the flag may have deleted it; the call then
    // does nothing.
    if ((joint = StillJoint(id, joint)) != nullptr) PhysicsJoint_EnableMotor(joint, enable);
}

// The field number is converted before the joint is checked again. When the joint is missing or
// was deleted meanwhile, nothing is written to the result here.
void F_JointGetValue(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsJoint* joint = JointArgument(arguments, &id);
    if (joint == nullptr) return;
    const int32_t field = Rounded(arguments, 1);
    if ((joint = StillJoint(id, joint)) != nullptr) ZVSetReal(result, PhysicsJoint_GetValue(joint, field));
}

// Both further arguments are converted first, so one StillJoint check covers them both.
void F_JointSetValue(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t id;
    CPhysicsJoint* joint = JointArgument(arguments, &id);
    if (joint == nullptr) return;
    const int32_t field = Rounded(arguments, 1);
    const float value = Float(arguments, 2);
    if ((joint = StillJoint(id, joint)) != nullptr) PhysicsJoint_SetValue(joint, field, value);
}

// The world is tested before the id is converted, so without a world the argument is never
// evaluated. The deletion goes through the current room's world, by id, with no lookup or joint
// message here.
void F_JointDelete(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    CPhysicsWorld* world = World();
    if (world == nullptr)
    {
        Error_ShowAction(kNoWorld, false);
        return;
    }
    world->DeleteJoint(Rounded(arguments, 0));
}
} // namespace

// Each number is one more than the highest argument index its routine reads: the gear reads up to
// index 4 and is listed with 5. For the creators that use Numbers it must also agree with the
// count they pass there.
void Physics_RegisterJointFunctions()
{
    Function_Add("physics_joint_distance_create", F_JointDistanceCreate, 7, false);
    Function_Add("physics_joint_rope_create", F_JointRopeCreate, 8, false);
    Function_Add("physics_joint_revolute_create", F_JointRevoluteCreate, 11, false);
    Function_Add("physics_joint_prismatic_create", F_JointPrismaticCreate, 13, false);
    Function_Add("physics_joint_pulley_create", F_JointPulleyCreate, 12, false);
    Function_Add("physics_joint_wheel_create", F_JointWheelCreate, 12, false);
    Function_Add("physics_joint_gear_create", F_JointGearCreate, 5, false);
    Function_Add("physics_joint_weld_create", F_JointWeldCreate, 8, false);
    Function_Add("physics_joint_friction_create", F_JointFrictionCreate, 7, false);
    Function_Add("physics_joint_enable_motor", F_JointEnableMotor, 2, false);
    Function_Add("physics_joint_get_value", F_JointGetValue, 2, false);
    Function_Add("physics_joint_set_value", F_JointSetValue, 3, false);
    Function_Add("physics_joint_delete", F_JointDelete, 1, false);
}
