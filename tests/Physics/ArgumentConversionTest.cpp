// Physics built-ins given a script object whose valueOf runs game code: the code may delete the fixture
// definition or joint the call found, or change the calling instance's object, which takes its body away.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/Code_Function.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <box2d/box2d.h>

#include <vector>

namespace
{
using namespace PhysicsScene;

constexpr int32_t kConvertingCrate = 100001, kConvertingOther = 100002;

class PhysicsConversions : public PhysicsRoom
{
protected:
    void StartRoom()
    {
        int32_t id = -1;
        if (!Code_Function_Find("physics_joint_delete", &id)) Physics_RegisterJointFunctions();
        if (!Code_Function_Find("physics_particle_create", &id)) Physics_RegisterParticleFunctions();
        Start({Object("obj_crate")},
              Room({Place(0, kConvertingCrate, 100, 50), Place(0, kConvertingOther, 300, 50)}, 30, 0.0f));
        m_Crate = Instance(kConvertingCrate);
    }

    // The object changes queue the crate for the frame; the test ends before a frame takes the queue, as the
    // game's end clears it.
    void TearDown() override
    {
        Run_ClearQueues();
        PhysicsRoom::TearDown();
    }

    // Gives the instance a body when it has none.
    void Bind(CInstance* instance)
    {
        if (instance->m_pPhysicsObject != nullptr) return;
        const double fixture = BoxFixture(instance, 10, 10, 1);
        ASSERT_EQ(Call("physics_fixture_bind", instance, {fixture, -1}), 0.0);
        Call("physics_fixture_delete", instance, {fixture});
    }

    // Calls the built-in with values of any kind.
    void CallWith(const char* name, CInstance* self, std::vector<RValue> arguments)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        RValue result;
        RValue_SetUndefined(&result);
        g_pCurrentFunction = &g_pFunctions[id];
        g_pFunctions[id].m_pFunction(&result, self, nullptr, int32_t(arguments.size()), arguments.data());
        RValueRelease(&result);
    }

    CInstance* m_Crate = nullptr;
};

RValue Num(double d)
{
    return Fixture::Real(d);
}
} // namespace

// A fixture definition deleted by the conversion of a later argument is left alone, and the definition made in
// its place right after keeps its own settings.
TEST_F(PhysicsConversions, ADefinitionDeletedByAnArgumentIsNotWritten)
{
    StartRoom();
    double doomed = -1, fresh = -1;
    Fixture::ValueOfObject doom(
        [&]
        {
            Call("physics_fixture_delete", m_Crate, {doomed});
            fresh = Call("physics_fixture_create", m_Crate, {});
        },
        3);
    struct Case
    {
        const char* call;
        std::vector<RValue> rest;
    };
    const std::vector<Case> cases = {
        {"physics_fixture_set_awake", {doom}},
        {"physics_fixture_set_density", {doom}},
        {"physics_fixture_set_restitution", {doom}},
        {"physics_fixture_set_friction", {doom}},
        {"physics_fixture_set_linear_damping", {doom}},
        {"physics_fixture_set_angular_damping", {doom}},
        {"physics_fixture_set_collision_group", {doom}},
        {"physics_fixture_set_sensor", {doom}},
        {"physics_fixture_set_circle_shape", {doom}},
        {"physics_fixture_set_box_shape", {Num(4), doom}},
        {"physics_fixture_set_edge_shape", {Num(0), Num(0), doom, Num(4)}},
        {"physics_fixture_set_chain_shape", {doom}},
        {"physics_fixture_add_point", {Num(4), doom}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        doomed = Call("physics_fixture_create", m_Crate, {});
        std::vector<RValue> args = c.rest;
        args.insert(args.begin(), Num(doomed));
        CallWith(c.call, m_Crate, args);
        EXPECT_EQ(PhysicsFixture_Find(int32_t(doomed)), nullptr);
        const CPhysicsFixture* made = PhysicsFixture_Find(int32_t(fresh));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_Density, 0.0f);
        EXPECT_FALSE(made->m_IsSensor);
        EXPECT_EQ(made->m_CollisionGroup, 0);
        EXPECT_EQ(made->m_PointCount, 0);
        Call("physics_fixture_delete", m_Crate, {fresh});
    }
}

// The calling instance's object changed by an argument's conversion takes its body away: the call then acts
// on no body, where it went on with the one destroyed.
TEST_F(PhysicsConversions, ABodyTakenAwayByAnArgumentIsNotUsed)
{
    StartRoom();
    const int32_t object = m_Crate->m_ObjectIndex;
    Fixture::ValueOfObject doom([&] { m_Crate->ChangeObject(object); }, 1);
    const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
        {"physics_apply_force", {doom, Num(50), Num(1), Num(0)}},
        {"physics_apply_impulse", {Num(100), Num(50), doom, Num(0)}},
        {"physics_apply_local_force", {Num(0), Num(0), Num(0), doom}},
        {"physics_apply_local_impulse", {doom, Num(0), Num(1), Num(0)}},
        {"physics_apply_angular_impulse", {doom}},
        {"physics_apply_torque", {doom}},
        {"physics_mass_properties", {doom, Num(0), Num(0), Num(1)}},
        {"physics_get_friction", {doom}},
        {"physics_get_density", {doom}},
        {"physics_get_restitution", {doom}},
        {"physics_set_friction", {Num(0), doom}},
        {"physics_set_friction", {doom, Num(0.5)}},
        {"physics_set_restitution", {Num(0), doom}},
        {"physics_set_density", {Num(0), doom}},
        {"physics_set_density", {doom, Num(2)}},
        {"physics_test_overlap", {doom, Num(50), Num(0), Num(-3)}},
    };
    for (const auto& [call, args] : cases)
    {
        SCOPED_TRACE(call);
        Bind(m_Crate);
        ASSERT_NE(Body(kConvertingCrate), nullptr);
        CallWith(call, m_Crate, args);
        EXPECT_EQ(Body(kConvertingCrate), nullptr);
    }
}

// A joint deleted by the conversion of a later argument, or one of the two joints a gear couples, is left
// alone; a joint created between bodies that an argument took away is not made.
TEST_F(PhysicsConversions, AJointOrBodyTakenAwayByAnArgumentIsNotUsed)
{
    StartRoom();
    CInstance* other = Instance(kConvertingOther);
    Bind(m_Crate);
    Bind(other);
    double doomed = -1;
    Fixture::ValueOfObject deleting([&] { Call("physics_joint_delete", m_Crate, {doomed}); }, 1);
    const auto distance = [&] {
        return Call("physics_joint_distance_create", m_Crate,
                    {kConvertingCrate, kConvertingOther, 100, 50, 300, 50, 0});
    };
    const std::vector<std::pair<const char*, std::vector<RValue>>> jointCases = {
        {"physics_joint_enable_motor", {deleting}},
        {"physics_joint_get_value", {deleting}},
        {"physics_joint_set_value", {deleting, Num(1)}},
        {"physics_joint_set_value", {Num(0), deleting}},
    };
    for (const auto& [call, rest] : jointCases)
    {
        SCOPED_TRACE(call);
        doomed = distance();
        ASSERT_GE(doomed, 0.0);
        std::vector<RValue> args = rest;
        args.insert(args.begin(), Num(doomed));
        CallWith(call, m_Crate, args);
        EXPECT_EQ(PhysicsJoint_Find(int32_t(doomed)), nullptr);
    }
    {
        SCOPED_TRACE("physics_joint_gear_create");
        const double kept = distance();
        doomed = distance();
        CallWith("physics_joint_gear_create", m_Crate,
                 {Num(kConvertingCrate), Num(kConvertingOther), Num(kept), Num(doomed), deleting});
        CallWith("physics_joint_gear_create", m_Crate,
                 {Num(kConvertingCrate), Num(kConvertingOther), Num(doomed), deleting, Num(1)});
        EXPECT_EQ(PhysicsJoint_Find(int32_t(doomed)), nullptr);
        Call("physics_joint_delete", m_Crate, {kept});
    }

    const int32_t object = m_Crate->m_ObjectIndex;
    Fixture::ValueOfObject changing([&] { m_Crate->ChangeObject(object); }, 1);
    const std::vector<std::pair<const char*, int32_t>> creators = {
        {"physics_joint_distance_create", 7},  {"physics_joint_rope_create", 8},
        {"physics_joint_revolute_create", 11}, {"physics_joint_prismatic_create", 13},
        {"physics_joint_pulley_create", 12},   {"physics_joint_wheel_create", 12},
        {"physics_joint_weld_create", 8},      {"physics_joint_friction_create", 7},
    };
    for (const auto& [call, count] : creators)
    {
        SCOPED_TRACE(call);
        Bind(m_Crate);
        std::vector<RValue> args = {Num(kConvertingCrate), Num(kConvertingOther), changing};
        while (int32_t(args.size()) < count)
            args.push_back(Num(1));
        CallWith(call, m_Crate, args);
        EXPECT_EQ(Body(kConvertingCrate), nullptr);
        EXPECT_EQ(Body(kConvertingOther)->GetJointList(), nullptr) << "no joint joins the body left";
    }
}

// A buffer that an argument's conversion deletes, and the buffer made in its slot right after, get no particle
// data: the read goes to neither.
TEST_F(PhysicsConversions, AParticleReadIntoABufferDeletedByAnArgumentWritesNothing)
{
    StartRoom();
    Call("physics_particle_create", m_Crate, {0, 50, 60, 0, 0, 0xFFFFFF, 1, 0});
    Call("physics_particle_group_begin", m_Crate, {0, 0, 200, 60, 0, 0, 0, 0, 0xFF, 1, 1, 0});
    Call("physics_particle_group_circle", m_Crate, {5});
    const double group = Call("physics_particle_group_end", m_Crate, {});
    int32_t doomed = -1, fresh = -1;
    Fixture::ValueOfObject doom(
        [&]
        {
            Buffer_Delete(doomed);
            fresh = Buffer_Create(4096, BUFFER_FIXED, 1);
        },
        1);
    // Each call with the buffer's place among its arguments.
    struct Case
    {
        const char* call;
        size_t buffer;
        std::vector<RValue> args;
    };
    const std::vector<Case> cases = {
        {"physics_particle_get_data", 0, {Num(0), doom}},
        {"physics_particle_get_data_particle", 1, {Num(0), Num(0), doom}},
        {"physics_particle_get_data_particle", 1, {doom, Num(0), Num(1)}},
        {"physics_particle_group_get_data", 1, {Num(group), Num(0), doom}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        doomed = Buffer_Create(4096, BUFFER_FIXED, 1);
        std::vector<RValue> args = c.args;
        args[c.buffer] = Num(doomed);
        CallWith(c.call, m_Crate, args);
        EXPECT_EQ(fresh, doomed) << "the new buffer takes the freed slot";
        ASSERT_GE(fresh, 0);
        const IBuffer* made = Buffer_GetFromIndex(fresh);
        ASSERT_NE(made, nullptr);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(made->m_pData[i], 0) << "byte " << i;
        Buffer_Delete(fresh);
    }
}
