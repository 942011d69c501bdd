// Target arguments that are no whole number of 32 bits name no instance, whichever built-in reads them, while
// the roles, objects and ids keep their meaning.
#include "CommandTestSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace CommandTest
{
namespace
{
using TargetArguments = CommandWorld;

// Fills the value by hand with v64 and VALUE_INT64, so a number wider than 32 bits reaches a
// built-in as an integer and not as a double.
RValue Int64(int64_t value)
{
    RValue v{};
    v.v64 = value;
    v.kind = VALUE_INT64;
    return v;
}

// A bad target with the label that failure messages print, as NaN or 2^40 would be hard to tell
// apart from the result alone.
struct Named
{
    const char* label;
    RValue value;
};

// Read as 32-bit integers these were object 0 (NaN, the infinities, 2^40 as a 64-bit integer) or, by their
// low bits, the wall's own id.
std::vector<Named> NoTargets(int32_t wallId)
{
    // The list is built per call because its last entry depends on wallId. Given 0, that entry is
    // 2^32 exactly, whose low 32 bits are 0. The shifts start from an int64_t, since shifting an
    // int by 32 or 40 is undefined.
    const double inf = std::numeric_limits<double>::infinity();
    return {{"NaN", ZVReal(std::nan(""))},
            {"inf", ZVReal(inf)},
            {"-inf", ZVReal(-inf)},
            {"2^40", ZVReal(std::ldexp(1.0, 40))},
            {"int64 2^40", Int64(int64_t(1) << 40)},
            {"int64 2^32 + the wall's id", Int64((int64_t(1) << 32) + wallId)}};
}

// One built-in with otherwise valid arguments. The answer for "nothing found" varies: 0 for tests
// and counts, TARGET_NOONE where an id is returned, 1000000 for the distance.
struct Query
{
    const char* name;
    std::vector<double> args; // the target goes at targetAt
    size_t targetAt;
    double none;
};

// Self stands on the wall (object 0), so every query of object 0, of all or of the wall's id answers it.
const Query kQueries[] = {
    {"instance_exists", {0}, 0, 0},
    {"instance_number", {0}, 0, 0},
    {"instance_find", {0, 0}, 0, TARGET_NOONE},
    {"place_meeting", {100, 100, 0}, 2, 0},
    {"instance_place", {100, 100, 0}, 2, TARGET_NOONE},
    {"collision_point", {105, 105, 0, 0, 1}, 2, TARGET_NOONE},
    {"collision_rectangle", {100, 100, 110, 110, 0, 0, 1}, 4, TARGET_NOONE},
    {"collision_circle", {105, 105, 4, 0, 0, 1}, 3, TARGET_NOONE},
    {"collision_ellipse", {100, 100, 110, 110, 0, 0, 1}, 4, TARGET_NOONE},
    {"collision_line", {100, 105, 110, 105, 0, 0, 1}, 4, TARGET_NOONE},
    {"instance_position", {105, 105, 0}, 2, TARGET_NOONE},
    {"position_meeting", {105, 105, 0}, 2, 0},
    {"instance_nearest", {105, 105, 0}, 2, TARGET_NOONE},
    {"instance_furthest", {105, 105, 0}, 2, TARGET_NOONE},
    {"distance_to_object", {0}, 0, 1000000},
};

// Turns the row's numbers into reals, then overwrites the placeholder at targetAt, which must be a
// valid index into args. For collision_point and NaN the result is (105, 105, NaN, 0, 1).
std::vector<RValue> WithTarget(const Query& q, const RValue& target)
{
    std::vector<RValue> args;
    for (double a : q.args)
        args.push_back(ZVReal(a));
    args[q.targetAt] = target;
    return args;
}

TEST_F(TargetArguments, SearchesAndTestsFindNothingForATargetThatIsNoWholeNumber)
{
    CInstance* wall = Spawn(OBJ_WALL, 100, 100);
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    for (const Query& q : kQueries)
    {
        // This and the next two checks are controls: they show that the row's coordinates do hit
        // something, so an empty answer further down comes from the target alone.
        EXPECT_NE(CallWith(q.name, self, WithTarget(q, ZVReal(OBJ_WALL))).val, q.none) << q.name << " of object 0";
        EXPECT_NE(CallWith(q.name, self, WithTarget(q, Int64(OBJ_WALL))).val, q.none)
            << q.name << " of object 0 as a 64-bit integer";
        EXPECT_NE(CallWith(q.name, self, WithTarget(q, ZVReal(TARGET_ALL))).val, q.none) << q.name << " of all";
        for (const Named& n : NoTargets(wall->m_ID))
            EXPECT_EQ(CallWith(q.name, self, WithTarget(q, n.value)).val, q.none) << q.name << " of " << n.label;
    }
    EXPECT_EQ(Real("collision_point", self, {105, 105, double(wall->m_ID), 0, 1}), wall->m_ID) << "an id still names";
    // The extra wall argument plays the part of other here, so -2 has an instance to name.
    EXPECT_EQ(Real("place_meeting", self, {100, 100, TARGET_OTHER}, wall), 1) << "-2 is still other";
    EXPECT_EQ(Real("instance_exists", self, {TARGET_SELF}), 1) << "-1 is still self";
    // Here the target is valid and the bad value is the position in the list. Read as 0 it would
    // return the first instance.
    for (const Named& n : NoTargets(0))
        EXPECT_EQ(CallWith("instance_find", self, {ZVReal(TARGET_ALL), n.value}).val, TARGET_NOONE)
            << "the instance numbered " << n.label;
}

TEST_F(TargetArguments, ActivationChangeAndCreationTakeATargetThatIsNoWholeNumberForNone)
{
    CInstance* wall = Spawn(OBJ_WALL, 100, 100);
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    for (const Named& n : NoTargets(wall->m_ID))
    {
        // Both instances serve every round, so each call must leave them untouched for the next
        // value's checks to mean anything.
        CallWith("instance_deactivate_object", self, {n.value});
        EXPECT_EQ(wall->m_Deactivated, 0) << "deactivate " << n.label;
        EXPECT_EQ(self->m_Deactivated, 0) << "deactivate " << n.label;

        CallWith("position_change", self, {ZVReal(105), ZVReal(105), n.value, ZVReal(0)});
        EXPECT_EQ(wall->m_ObjectIndex, OBJ_WALL) << "position_change into " << n.label;
        EXPECT_EQ(self->m_ObjectIndex, OBJ_PLAIN) << "position_change into " << n.label;

        CallWith("instance_change", self, {n.value, ZVReal(0)});
        EXPECT_EQ(self->m_ObjectIndex, OBJ_PLAIN) << "instance_change into " << n.label;
        EXPECT_NE(LastError().find("Asking to change into non-existing object: "), std::string::npos) << n.label;
        // Without this, the message found after a later call could be one left by an earlier call.
        ForgetErrors();

        // Counted right before the call, so the comparison covers this creation only.
        const int32_t count = m_Room.m_Active.m_Count;
        EXPECT_EQ(CallWith("instance_create", self, {ZVReal(0), ZVReal(0), n.value}).val, -1) << n.label;
        EXPECT_EQ(m_Room.m_Active.m_Count, count) << "instance_create of " << n.label;
        EXPECT_NE(LastError().find("Creating instance for non-existing object: "), std::string::npos) << n.label;
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << "not fatal";
        ForgetErrors();
    }
    // A change that was queued and not yet applied would slip past the m_ObjectIndex checks above;
    // the empty queue rules that out.
    EXPECT_EQ(g_ObjectChangeQueue.m_Count, 0);

    // Set directly, so the loop tests activation alone and does not depend on a deactivating call.
    wall->m_Deactivated = 1;
    for (const Named& n : NoTargets(wall->m_ID))
    {
        CallWith("instance_activate_object", self, {n.value});
        EXPECT_EQ(wall->m_Deactivated, 1) << "activate " << n.label;
    }
    // Control for the loop above, which would also pass if the built-in did nothing at all.
    Call("instance_activate_object", self, {OBJ_WALL});
    EXPECT_EQ(wall->m_Deactivated, 0) << "object 0 itself is still the wall's";
    // Same kind as the rejected 64-bit values, but within 32 bits: the range decides, not the
    // kind.
    CallWith("instance_deactivate_object", self, {Int64(wall->m_ID)});
    EXPECT_EQ(wall->m_Deactivated, 1) << "an id as a 64-bit integer still names it";
}

} // namespace
} // namespace CommandTest
