// The room's world through frames: bodies fall by the world's gravity in metres and its scale, the frame is
// cut into sub-steps by the update speed against the room speed, a paused world holds still, gravity wakes
// sleeping bodies, and the world built-ins change what they name.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/Code_Function.h"
#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Object/Event_Class.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/Values.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{
using namespace PhysicsScene;

constexpr int32_t kCrate = 100001;

class PhysicsWorldFrames : public PhysicsRoom
{
protected:
    // One crate of the box fixture at (100, 50) in a room of the speed, gravity and scale.
    CInstance* StartWithCrate(int32_t roomSpeed = 30, float gravity = 10.0f, float scale = 0.1f)
    {
        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}, roomSpeed, gravity, scale));
        CInstance* crate = Instance(kCrate);
        const double fixture = BoxFixture(crate, 8, 8, 1);
        EXPECT_EQ(Call("physics_fixture_bind", crate, {fixture, -1}), 0.0);
        return crate;
    }
};

TEST_F(PhysicsWorldFrames, ABodyFallsByTheWorldsGravityInMetresAndItsScale)
{
    CInstance* crate = StartWithCrate();
    ASSERT_NE(crate->m_pPhysicsObject, nullptr);
    // Thirty steps of 1/30 s under 10 m/s^2: v = 10 m/s, drop = 10 / 900 x (1 + ... + 30) m = 5.1667 m.
    Frames(30);
    EXPECT_NEAR(crate->m_Y, 50.0 + 51.6667, 1e-2);
    EXPECT_NEAR(crate->m_X, 100.0, 1e-4);
    EXPECT_NEAR(Get(crate, "phy_position_y"), 101.6667, 1e-2);
    EXPECT_NEAR(Get(crate, "phy_linear_velocity_y"), 100.0, 1e-3) << "10 m/s in pixels per second";
    EXPECT_NEAR(Get(crate, "phy_speed_y"), 100.0 / 30.0, 1e-4) << "per step of the room speed";
    EXPECT_NEAR(Get(crate, "phy_speed"), 100.0 / 30.0, 1e-4);
    EXPECT_NEAR(Get(crate, "phy_position_yprevious"), 50.0 + 48.3333, 1e-2) << "before the last frame";
    EXPECT_EQ(Get(crate, "phy_dynamic"), 1.0);
}

TEST_F(PhysicsWorldFrames, TheUpdateSpeedCutsAFrameIntoSubSteps)
{
    // Velocity after one frame (m/s) and the drop (m): semi-implicit steps under 10 m/s^2.
    struct Case
    {
        int32_t updateSpeed, roomSpeed;
        double velocity, drop;
    } cases[] = {
        {30, 30, 10.0 / 30.0, 10.0 / 900.0},                  // one step of 1/30 s
        {60, 30, 10.0 / 30.0, 10.0 / 3600.0 * 3.0},           // two steps of 1/60 s
        {30, 60, 10.0 / 60.0, 10.0 / 3600.0},                 // one step of 1/60 s
        {100, 30, 1.0 / 3.0, 0.006 + (1.0 / 3.0) / 300.0},    // three of 1/100 s and one of 1/300 s
        {0, 30, 0.0, 0.0},                                    // no step at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "update speed " << c.updateSpeed << ", room speed " << c.roomSpeed);
        CInstance* crate = StartWithCrate(c.roomSpeed);
        Call("physics_world_update_speed", crate, {double(c.updateSpeed)});
        EXPECT_EQ(World()->GetUpdateSpeed(), c.updateSpeed);
        Frames(1);
        EXPECT_NEAR(Body(kCrate)->GetLinearVelocity().y, c.velocity, 1e-5);
        EXPECT_NEAR(Body(kCrate)->GetPosition().y, 5.0 + c.drop, 1e-5);
        EXPECT_NEAR(crate->m_Y, 50.0 + c.drop / 0.1, 1e-3) << "the instance follows its body even without a step";
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, AnUpdateSpeedBeyondCountingStillEndsTheFrame)
{
    CInstance* crate = StartWithCrate();
    Call("physics_world_update_speed", crate, {1e9});
    Frames(1);
    EXPECT_GT(Body(kCrate)->GetLinearVelocity().y, 0.0f);
    EXPECT_LT(Body(kCrate)->GetLinearVelocity().y, 10.0f / 30.0f);
}

TEST_F(PhysicsWorldFrames, APausedWorldHoldsItsBodiesAndResumes)
{
    CInstance* crate = StartWithCrate();
    Call("physics_pause_enable", crate, {1});
    EXPECT_TRUE(World()->IsPaused());
    Frames(5);
    EXPECT_EQ(Body(kCrate)->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(crate->m_Y, 50.0f);
    Call("physics_pause_enable", crate, {0.5});
    EXPECT_FALSE(World()->IsPaused()) << "only above 0.5 pauses";
    Frames(1);
    EXPECT_NEAR(Body(kCrate)->GetLinearVelocity().y, 10.0 / 30.0, 1e-5);
}

TEST_F(PhysicsWorldFrames, GravityWakesSleepingBodiesUnlessItIsZero)
{
    CInstance* crate = StartWithCrate();
    b2Body* body = Body(kCrate);
    body->SetAwake(false);
    Call("physics_world_gravity", crate, {0, 0});
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(World()->GetWorld()->GetGravity(), b2Vec2(0.0f, 0.0f));
    Call("physics_world_gravity", crate, {0, 0.001});
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(Get(crate, "phy_sleeping"), 0.0);
}

TEST_F(PhysicsWorldFrames, TheWorldBuiltInsChangeWhatTheyNameAndKeepTheRest)
{
    CInstance* crate = StartWithCrate(45);
    CPhysicsWorld* world = World();
    EXPECT_EQ(world->GetIterations(), 10);
    Call("physics_world_update_iterations", crate, {3.5});
    EXPECT_EQ(world->GetIterations(), 4) << "rounded to even";
    Call("physics_world_update_speed", crate, {120});
    Call("physics_world_gravity", crate, {1, 2});
    Call("physics_pause_enable", crate, {1});
    Call("physics_world_create", crate, {0.5});
    EXPECT_EQ(World(), world) << "the room keeps its world";
    EXPECT_EQ(world->m_PixelToMetre, 0.5f);
    EXPECT_EQ(world->GetUpdateSpeed(), 45) << "back to the room speed";
    EXPECT_EQ(world->GetIterations(), 4);
    EXPECT_EQ(world->GetWorld()->GetGravity(), b2Vec2(1.0f, 2.0f));
    EXPECT_TRUE(world->IsPaused());
    EXPECT_NEAR(Body(kCrate)->GetPosition().x, 10.0f, 1e-6) << "bodies keep their metres";
    EXPECT_NEAR(Get(crate, "phy_position_x"), 20.0, 1e-4) << "and appear moved at the new scale";
}

TEST_F(PhysicsWorldFrames, AScaleThatIsNoLengthIsRefusedAndTheWorldKeepsItsOwn)
{
    // Arguments that are no number reach the built-in as 0; beyond the float range as infinity or 0.
    for (double scale : {0.0, -0.1, std::nan(""), 1e300, 1e-300, -1e300})
    {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        CInstance* crate = StartWithCrate();
        ClearError();
        Call("physics_world_create", crate, {scale});
        EXPECT_NE(LastError().find("physics_world_create()"), std::string::npos) << LastError();
        EXPECT_EQ(World()->m_PixelToMetre, 0.1f);
        Frames(2);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        EXPECT_NEAR(crate->m_X, 100.0, 1e-3);
        TearDown();
        SetUp();

        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}, 30, 0.0f, 0.1f, false));
        Call("physics_world_create", Instance(kCrate), {scale});
        EXPECT_EQ(World(), nullptr) << "no world of that scale is made";
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, HugeGravityIsHeldAtTheStrongestAndBodiesStayInTheRoom)
{
    CInstance* crate = StartWithCrate();
    struct Case
    {
        double x, y;
        b2Vec2 held;
    } cases[] = {
        {1e300, 0, b2Vec2(PHYSICS_MAX_GRAVITY, 0.0f)},     // beyond the float range
        {0, -1e39, b2Vec2(0.0f, -PHYSICS_MAX_GRAVITY)},
        {1e38, -3e38, b2Vec2(PHYSICS_MAX_GRAVITY, -PHYSICS_MAX_GRAVITY)}, // within it, times a mass beyond it
        {-2e9, 5, b2Vec2(-PHYSICS_MAX_GRAVITY, 5.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gravity " << c.x << ", " << c.y);
        Call("physics_world_gravity", crate, {c.x, c.y});
        EXPECT_EQ(World()->GetWorld()->GetGravity(), c.held);
        Frames(3);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        EXPECT_TRUE(std::isfinite(Get(crate, "phy_linear_velocity_x")));
    }
    EXPECT_EQ(LastError(), "");
}

// A text that names no number reaches the built-in as no number: the world keeps its gravity, where every
// falling body was taken to no place.
TEST_F(PhysicsWorldFrames, GravityThatIsNoNumberLeavesTheWorldsOwn)
{
    CInstance* crate = StartWithCrate();
    Call("physics_world_gravity", crate, {1, 5});
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("physics_world_gravity", &id));
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        std::vector<RValue> arguments = {Fixture::Real(3), Fixture::Real(3)};
        arguments[size_t(axis)] = Fixture::String("north");
        RValue result;
        RValue_SetUndefined(&result);
        g_pCurrentFunction = &g_pFunctions[id];
        g_pFunctions[id].m_pFunction(&result, crate, nullptr, 2, arguments.data());
        for (RValue& argument : arguments)
            RValueRelease(&argument);
        EXPECT_EQ(World()->GetWorld()->GetGravity(), b2Vec2(1.0f, 5.0f)) << "axis " << axis;
    }
    Frames(3);
    EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
}

TEST_F(PhysicsWorldFrames, HugeIterationsAndUpdateSpeedsAreHeldSoThatAFrameEnds)
{
    // The crate rests on a floor, so that the solver has a contact to iterate over.
    Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 58), Place(0, 100002, 100, 70)}));
    CInstance* crate = Instance(kCrate);
    Call("physics_fixture_bind", crate, {BoxFixture(crate, 8, 8, 1), -1});
    CInstance* floor = Instance(100002);
    Call("physics_fixture_bind", floor, {BoxFixture(floor, 50, 4, 0), -1});
    Call("physics_world_update_iterations", crate, {-5});
    EXPECT_EQ(World()->GetIterations(), 0);
    Call("physics_world_update_iterations", crate, {2147483647.0});
    EXPECT_EQ(World()->GetIterations(), PHYSICS_MAX_ITERATIONS);
    Frames(3);
    EXPECT_NEAR(crate->m_Y, 58.0, 1.0) << "the crate stays on the floor";
    Call("physics_world_update_iterations", crate, {10});
    Call("physics_world_update_speed", crate, {3e7});
    Frames(3);
    EXPECT_NEAR(crate->m_Y, 58.0, 1.0);
    EXPECT_TRUE(std::isfinite(crate->m_Y));
}

TEST_F(PhysicsWorldFrames, PushesAndPlacesBeyondTheFloatRangeLeaveABodyWhereItWas)
{
    // Beyond the float range each changes nothing; at its edge the library's cap on a step's travel holds.
    for (double big : {1e300, 3e38})
        for (int32_t kind = 0; kind < 7; ++kind)
        {
            SCOPED_TRACE(testing::Message() << big << ", case " << kind);
            CInstance* crate = StartWithCrate();
            switch (kind)
            {
            case 0: Call("physics_apply_impulse", crate, {100, 50, big, 0}); break;
            case 1: Call("physics_apply_local_force", crate, {0, 0, 0, -big}); break;
            case 2: Call("physics_apply_torque", crate, {big}); break;
            case 3: Set(crate, "phy_linear_velocity_x", big); break;
            case 4: Set(crate, "phy_position_y", -big); break;
            case 5: Set(crate, "phy_angular_velocity", big); break;
            default: Set(crate, "phy_rotation", big); break;
            }
            Frames(3);
            EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y) && std::isfinite(crate->m_ImageAngle))
                << crate->m_X << ", " << crate->m_Y << ", " << crate->m_ImageAngle;
            if (big > 1e38)
            {
                EXPECT_NEAR(crate->m_X, 100.0, 1e-3);
            }
            TearDown();
            SetUp();
        }
}

// A push within the float range can still give a light body a speed beyond it (a tenth of a metre across
// weighs 0.01 kg), or add up with the forces before it to one beyond it; the library's cap on a step's travel
// turned such a speed into no number. Each such push changes nothing.
TEST_F(PhysicsWorldFrames, PushesThatWouldSpeedABodyBeyondTheFloatRangeChangeNothing)
{
    struct Case
    {
        const char* name;
        double halfSize;
        const char* builtIn;
        std::vector<double> arguments;
        int32_t times;
    } cases[] = {
        {"impulse", 0.5, "physics_apply_impulse", {100, 50, 3e38, 0}, 1},
        {"local impulse", 0.5, "physics_apply_local_impulse", {0, 0, 3e38, -3e38}, 1},
        {"force", 0.5, "physics_apply_force", {100, 50, 0, 3e38}, 1},
        {"torque", 0.5, "physics_apply_torque", {3e38}, 1},
        {"angular impulse", 0.5, "physics_apply_angular_impulse", {3e38}, 1},
        {"impulse far off the centre", 0.5, "physics_apply_impulse", {1e37, 50, 0, 1000}, 1},
        {"forces that add up", 8, "physics_apply_force", {100, 50, 2e38, 0}, 2},
        {"torques that add up", 8, "physics_apply_torque", {2e38}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}));
        CInstance* crate = Instance(kCrate);
        Call("physics_fixture_bind", crate, {BoxFixture(crate, c.halfSize, c.halfSize, 1), -1});
        for (int32_t i = 0; i < c.times; ++i)
            Call(c.builtIn, crate, c.arguments);
        Frames(3);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y) && std::isfinite(crate->m_ImageAngle))
            << crate->m_X << ", " << crate->m_Y << ", " << crate->m_ImageAngle;
        EXPECT_NEAR(crate->m_X, 100.0, 1e-3);
        TearDown();
        SetUp();
    }
    // The forces of a frame go with it: the next frame's adds up from none. A body of 1e36 kg takes 2e38 N as
    // 200 m/s^2, 2/3 m/s more each frame.
    CInstance* crate = StartWithCrate(30, 0.0f);
    Call("physics_mass_properties", crate, {1e36, 0, 0, 1e36});
    for (int32_t frame = 1; frame <= 2; ++frame)
    {
        Call("physics_apply_force", crate, {100, 50, 2e38, 0});
        Frames(1);
        EXPECT_NEAR(Get(crate, "phy_linear_velocity_x"), frame * 200.0 / 3.0, 0.01) << "frame " << frame;
    }
}

// No step moves a body more than the library's 2 m, so a speed far beyond what any step can use (1e38 m/s, within
// the float range) moves a body no faster; against a floor the library's contact sums of it passed the float
// range, and the floor and every body resting on it went to no place. Such a speed, written or pushed, changes
// nothing.
TEST_F(PhysicsWorldFrames, ASpeedNoStepCanUseLeavesTheFloorAndWhatRestsOnItSound)
{
    static const bool registered = (Physics_RegisterJointFunctions(), true);
    (void)registered;
    constexpr int32_t kLeft = 100001, kFloor = 100002, kRight = 100003;
    struct Case
    {
        const char* name;
        const char* call; // a variable written, or a push
        std::vector<double> arguments;
        bool moves;
    } cases[] = {
        {"velocity written", "phy_linear_velocity_y", {1e39}, false},
        {"speed per step written", "phy_speed_y", {3.4e37}, false},
        {"impulse", "physics_apply_impulse", {60, 39, 0, 1e38}, false},
        // A turn of 1e38 rad/s about a hinge 10 m away.
        {"angular impulse on a hinge", "physics_apply_angular_impulse", {1.6e37}, false},
        {"the fastest a step can use", "phy_linear_velocity_x", {-1e10}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_crate", {{EVENT_COLLISION, 1, TEST_CODE_LOG}}),
               Object("obj_floor", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
              Room({Place(0, kLeft, 60, 39), Place(1, kFloor, 100, 50), Place(0, kRight, 140, 39)}));
        Call("physics_fixture_bind", Instance(kFloor), {BoxFixture(Instance(kFloor), 100, 5, 0), kFloor});
        const double crate = BoxFixture(Instance(kFloor), 5, 5, 1);
        Call("physics_fixture_bind", Instance(kLeft), {crate, kLeft});
        Call("physics_fixture_bind", Instance(kRight), {crate, kRight});
        if (std::string(c.name) == "angular impulse on a hinge")
            Call("physics_joint_revolute_create", Instance(kLeft), {kLeft, kRight, 100, -60, 0, 0, 0, 0, 0, 0, 1});
        Frames(5);
        CInstance* left = Instance(kLeft);
        const float x = left->m_X, y = left->m_Y;
        if (std::string(c.call).rfind("phy_", 0) == 0)
            Set(left, c.call, c.arguments[0]);
        else
            Call(c.call, left, c.arguments);
        Frames(5);
        for (int32_t id : {kLeft, kFloor, kRight})
            EXPECT_TRUE(Body(id)->GetPosition().IsValid() && std::isfinite(Body(id)->GetAngle())) << id;
        EXPECT_NEAR(Instance(kFloor)->m_Y, 50.0, 1e-3);
        if (c.moves)
        {
            EXPECT_NEAR(Instance(kRight)->m_Y, 39.85, 0.01) << "still on the floor";
            EXPECT_GT(std::hypot(left->m_X - x, left->m_Y - y), 50.0);
        }
        else
        {
            EXPECT_NEAR(left->m_X, x, 0.5) << "nothing changed";
            EXPECT_NEAR(left->m_Y, y, 0.5);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, ADampingThatIsNoNumberOrBelowZeroIsRefusedAndTheBodyKeepsItsOwn)
{
    for (const char* variable : {"phy_linear_damping", "phy_angular_damping"})
        for (double damping : {std::nan(""), -30.0, -1e300})
        {
            SCOPED_TRACE(testing::Message() << variable << " " << damping);
            CInstance* crate = StartWithCrate();
            Set(crate, "phy_angular_velocity", 100);
            Set(crate, variable, 0.5);
            ClearError();
            Set(crate, variable, damping);
            EXPECT_NE(LastError().find(">= 0.0f"), std::string::npos) << LastError();
            EXPECT_EQ(Get(crate, variable), 0.5);
            Frames(3);
            EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y) && std::isfinite(crate->m_ImageAngle))
                << crate->m_X << ", " << crate->m_Y << ", " << crate->m_ImageAngle;
            TearDown();
            SetUp();
        }
}

TEST_F(PhysicsWorldFrames, ADensityBeyondTheFloatRangeOrBelowZeroIsRefusedAndTheBodyKeepsItsMass)
{
    for (double density : {1e300, -1e300, -1.0})
    {
        SCOPED_TRACE(testing::Message() << "density " << density);
        CInstance* crate = StartWithCrate();
        const float mass = Body(kCrate)->GetMass();
        ClearError();
        EXPECT_EQ(Call("physics_set_density", crate, {0, density}), 0.0);
        EXPECT_NE(LastError().find("density >= 0.0f"), std::string::npos) << LastError();
        EXPECT_EQ(Call("physics_get_density", crate, {0}), 1.0);
        EXPECT_EQ(Body(kCrate)->GetMass(), mass);
        Frames(3);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, AFrictionOrRestitutionThatNoContactCanMixIsRefused)
{
    struct Case
    {
        const char* set;
        const char* get;
        double value;
    } cases[] = {
        {"physics_set_friction", "physics_get_friction", -1.0},
        {"physics_set_friction", "physics_get_friction", 1e300},
        // Within the float range, but two of them mix to no number.
        {"physics_set_friction", "physics_get_friction", 1e20},
        {"physics_set_restitution", "physics_get_restitution", 1e300},
        {"physics_set_restitution", "physics_get_restitution", -1e300},
        // Within the float range, but the speed of meeting times it is not.
        {"physics_set_restitution", "physics_get_restitution", 1e36},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.value);
        // The crate slides onto a floor it collides with.
        Start({Object("obj_crate", {{EVENT_COLLISION, 1, TEST_CODE_LOG}}),
               Object("obj_floor", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
              Room({Place(0, kCrate, 100, 30), Place(1, 100002, 100, 70)}));
        CInstance* crate = Instance(kCrate);
        Call("physics_fixture_bind", crate, {BoxFixture(crate, 8, 8, 1), -1});
        CInstance* floor = Instance(100002);
        Call("physics_fixture_bind", floor, {BoxFixture(floor, 50, 4, 0), -1});
        Set(crate, "phy_linear_velocity_x", 50);
        const double before = Call(c.get, crate, {0});
        for (CInstance* meeting : {floor, crate})
        {
            ClearError();
            EXPECT_EQ(Call(c.set, meeting, {0, c.value}), 0.0);
            EXPECT_NE(LastError().find(std::string(c.set) + "() The"), std::string::npos) << LastError();
        }
        EXPECT_EQ(Call(c.get, crate, {0}), before);
        Frames(30);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        EXPECT_NEAR(crate->m_Y, 58.0, 1.0) << "on the floor";
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, AFixtureWhoseFrictionRestitutionOrDensityNoContactCanTakeBindsNoBody)
{
    struct Case
    {
        const char* set;
        double value;
    } cases[] = {
        {"physics_fixture_set_friction", -1.0},
        {"physics_fixture_set_friction", 1e300},
        {"physics_fixture_set_friction", 1e20},
        {"physics_fixture_set_restitution", 1e300},
        {"physics_fixture_set_restitution", 1e36},
        {"physics_fixture_set_density", 1e300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.value);
        Start({Object("obj_crate", {{EVENT_COLLISION, 1, TEST_CODE_LOG}}),
               Object("obj_floor", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
              Room({Place(0, kCrate, 100, 30), Place(1, 100002, 100, 70)}));
        CInstance* floor = Instance(100002);
        Call("physics_fixture_bind", floor, {BoxFixture(floor, 50, 4, 0), -1});
        CInstance* crate = Instance(kCrate);
        const double fixture = BoxFixture(crate, 8, 8, 1);
        Call(c.set, crate, {fixture, c.value});
        ClearError();
        EXPECT_EQ(Call("physics_fixture_bind", crate, {fixture, -1}), -1.0);
        EXPECT_NE(LastError().find("b2IsValid(def->"), std::string::npos) << LastError();
        EXPECT_EQ(crate->m_pPhysicsObject, nullptr);
        // A body the instance has keeps its fixtures.
        Call(c.set, crate, {fixture, 0.5});
        ASSERT_EQ(Call("physics_fixture_bind", crate, {fixture, -1}), 0.0);
        Call(c.set, crate, {fixture, c.value});
        EXPECT_EQ(Call("physics_fixture_bind", crate, {fixture, -1}), -1.0);
        EXPECT_EQ(crate->m_pPhysicsObject->m_Fixtures.Count(), 1);
        Frames(30);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, ADenseShapeTooLargeToWeighBindsNoBody)
{
    // A box whose weight or inertia passes the float range is refused as the library would weigh it; one whose
    // sides, or a polygon whose sides, are too long for their squares to be floats has no shape to weigh.
    struct Case
    {
        double size;
        bool polygon;
        const char* report;
    } cases[] = {
        {5e19, false, "m_I > 0.0f"},
        {1e30, false, "Corrupt shape data for obj_crate"},
        {3e38, true, "Too few vertices in polygon shape fixture"},
        {1e30, true, "Too few vertices in polygon shape fixture"},
    };
    for (const auto& [size, polygon, report] : cases)
    {
        SCOPED_TRACE(testing::Message() << size << (polygon ? " polygon" : " box"));
        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 30), Place(0, 100002, 200, 30)}));
        CInstance* crate = Instance(kCrate);
        const double fixture = Call("physics_fixture_create", crate, {});
        if (polygon)
        {
            Call("physics_fixture_set_polygon_shape", crate, {fixture});
            Call("physics_fixture_add_point", crate, {fixture, 0, 0});
            Call("physics_fixture_add_point", crate, {fixture, size, 0});
            Call("physics_fixture_add_point", crate, {fixture, 0, 10});
        }
        else
        {
            Call("physics_fixture_set_box_shape", crate, {fixture, size, 8});
        }
        Call("physics_fixture_set_density", crate, {fixture, 1});
        ClearError();
        EXPECT_EQ(Call("physics_fixture_bind", crate, {fixture, -1}), -1.0);
        EXPECT_NE(LastError().find(report), std::string::npos) << LastError();
        EXPECT_EQ(crate->m_pPhysicsObject, nullptr);
        // Nor is it added to a body the instance has.
        CInstance* other = Instance(100002);
        ASSERT_EQ(Call("physics_fixture_bind", other, {BoxFixture(other, 8, 8, 1), -1}), 0.0);
        EXPECT_EQ(Call("physics_fixture_bind", other, {fixture, -1}), -1.0);
        Frames(3);
        EXPECT_TRUE(std::isfinite(other->m_X) && std::isfinite(other->m_Y)) << other->m_X << ", " << other->m_Y;
        TearDown();
        SetUp();
    }
}

// The library's test of how far apart two shapes are multiplies their reach four times over: a weightless box
// reaching 1e10 m (1e11 px) from its body's origin, overlapping a floor as large, came out with no number and its
// check ended the game. A shape reaching farther than PHYSICS_MAX_EXTENT is refused as corrupt shape data, on a
// new body or one the instance has, whatever its kind; one within it binds.
TEST_F(PhysicsWorldFrames, AShapeReachingTooFarForTheLibraryToMeasureBindsNoBody)
{
    constexpr int32_t kFloor = 100002;
    struct Case
    {
        const char* name;
        const char* shape;
        std::vector<double> arguments; // after the fixture id
        bool binds;
    } cases[] = {
        {"box", "physics_fixture_set_box_shape", {1e11, 1e11}, false},
        {"circle", "physics_fixture_set_circle_shape", {1e11}, false},
        {"edge", "physics_fixture_set_edge_shape", {-1e11, 0, 1e11, 0}, false},
        {"box within reach", "physics_fixture_set_box_shape", {1e9, 1e9}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_crate", {{EVENT_COLLISION, 1, TEST_CODE_LOG}}),
               Object("obj_floor", {{EVENT_COLLISION, 0, TEST_CODE_LOG}})},
              Room({Place(0, kCrate, 60, 0), Place(1, kFloor, 100, 50)}));
        CInstance* crate = Instance(kCrate);
        Call("physics_fixture_bind", Instance(kFloor), {BoxFixture(Instance(kFloor), 1e11, 5, 0), kFloor});
        ClearError();
        ASSERT_EQ(Call("physics_fixture_bind", crate, {BoxFixture(crate, 5, 5, 1), -1}), 0.0);
        const double far = Call("physics_fixture_create", crate, {});
        std::vector<double> arguments = {far};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Call(c.shape, crate, arguments);
        EXPECT_EQ(Call("physics_fixture_bind", crate, {far, -1}), c.binds ? 1.0 : -1.0);
        EXPECT_EQ(LastError().find("Corrupt shape data for obj_crate") != std::string::npos, !c.binds) << LastError();
        if (!c.binds)
        {
            // Nor does it make a body of its own.
            CInstance* other = Command_CreateInstance(0, 60, 0);
            EXPECT_EQ(Call("physics_fixture_bind", other, {far, -1}), -1.0);
            EXPECT_EQ(other->m_pPhysicsObject, nullptr);
        }
        Frames(3);
        EXPECT_TRUE(std::isfinite(crate->m_X) && std::isfinite(crate->m_Y)) << crate->m_X << ", " << crate->m_Y;
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, AWeightOrInertiaTooSmallToDivideByIsRefusedAndTheBodyKeepsItsOwn)
{
    // A density of 1e-39 weighs a body at a mass whose inverse passes the float range: the library divides
    // every push and the pull of gravity by it, and the body fell to a place that is none by itself.
    Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 30), Place(0, 100002, 200, 30)}));
    CInstance* crate = Instance(kCrate);
    ClearError();
    EXPECT_EQ(Call("physics_fixture_bind", crate, {BoxFixture(crate, 8, 8, 1e-39), -1}), -1.0);
    EXPECT_NE(LastError().find("m_I > 0.0f"), std::string::npos) << LastError();
    EXPECT_EQ(crate->m_pPhysicsObject, nullptr);

    CInstance* other = Instance(100002);
    ASSERT_EQ(Call("physics_fixture_bind", other, {BoxFixture(other, 8, 8, 1), -1}), 0.0);
    const float mass = Body(100002)->GetMass(), inertia = Body(100002)->GetInertia();
    ClearError();
    EXPECT_EQ(Call("physics_fixture_bind", other, {BoxFixture(other, 4, 4, 1e-39), -1}), 1.0)
        << "weightless beside the first, it is bound";
    EXPECT_EQ(LastError(), "");
    ClearError();
    Call("physics_set_density", other, {0, 1e-39});
    EXPECT_NE(LastError().find("physics_set_density() The fixture's shape has no area to weigh"), std::string::npos);
    ClearError();
    Call("physics_mass_properties", other, {1e-39, 0, 0, 1});
    EXPECT_NE(LastError().find("physics_mass_properties() The mass must be 0 or large enough that its inverse is "
                               "within the float range"),
              std::string::npos);
    ClearError();
    Call("physics_mass_properties", other, {1, 0, 0, 1e-39});
    EXPECT_NE(LastError().find("The inertia must be above"), std::string::npos) << LastError();
    // A centre 1e29 m out: the mass times its squared distance passes the float range.
    for (const double mass : {1.0, 0.0})
    {
        ClearError();
        Call("physics_mass_properties", other, {mass, 0, -1e30, 1});
        EXPECT_NE(LastError().find("physics_mass_properties() The centre must be near enough"), std::string::npos)
            << LastError();
    }
    EXPECT_FLOAT_EQ(Body(100002)->GetMass(), mass);
    EXPECT_FLOAT_EQ(Body(100002)->GetInertia(), inertia);
    Call("physics_apply_impulse", other, {200, 30, 1, 1});
    Call("physics_apply_angular_impulse", other, {1});
    Frames(3);
    EXPECT_TRUE(std::isfinite(other->m_X) && std::isfinite(other->m_Y)) << other->m_X << ", " << other->m_Y;
    EXPECT_TRUE(std::isfinite(other->m_ImageAngle));
}

TEST_F(PhysicsWorldFrames, AnOverlapTestAtNoPlaceOrAngleMeetsNothing)
{
    Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 30), Place(0, 100002, 400, 30)}));
    CInstance* crate = Instance(kCrate);
    CInstance* far = Instance(100002);
    Call("physics_fixture_bind", crate, {BoxFixture(crate, 8, 8, 1), -1});
    Call("physics_fixture_bind", far, {BoxFixture(far, 8, 8, 1), -1});
    // An angle past the float range once in radians, and places beyond it.
    const std::vector<double> placings[] = {{100, 30, 3e38}, {100, 30, 1e300}, {1e300, 1e300, 1e300}, {1e300, 30, 0}};
    for (const std::vector<double>& at : placings)
    {
        SCOPED_TRACE(testing::Message() << at[0] << ", " << at[1] << ", " << at[2]);
        EXPECT_EQ(Call("physics_test_overlap", crate, {at[0], at[1], at[2], 100002}), 0.0);
        EXPECT_EQ(Call("physics_test_overlap", crate, {at[0], at[1], at[2], 0}), 0.0) << "nor itself";
    }
    EXPECT_EQ(Call("physics_test_overlap", crate, {400, 30, 45, 100002}), 1.0);
    EXPECT_EQ(Call("physics_test_overlap", crate, {100, 30, 1e30, -1}), 1.0) << "a large angle is an angle";
}

TEST_F(PhysicsWorldFrames, AWorldMadeByTheBuiltInHasTheDefaultGravityAndTheRoomSpeed)
{
    Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}, 40, 0.0f, 0.1f, false));
    EXPECT_EQ(World(), nullptr);
    Call("physics_world_create", Instance(kCrate), {0.25});
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(World()->m_PixelToMetre, 0.25f);
    EXPECT_EQ(World()->GetUpdateSpeed(), 40);
    EXPECT_EQ(World()->GetWorld()->GetGravity(), b2Vec2(0.0f, 10.0f));
}

TEST_F(PhysicsWorldFrames, ARoomOfNoSpeedStepsItsWorldAtTheSpeedItRunsAt)
{
    // A room whose speed is 0 or below runs its frames at a speed of 1; its world, from the room or the built-in,
    // steps with it instead of standing still for good.
    for (const int32_t speed : {0, -5})
        for (const bool fromRoom : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "speed " << speed << (fromRoom ? ", room's world" : ", built-in's"));
            Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50)}, speed, 10.0f, 0.1f, fromRoom));
            CInstance* crate = Instance(kCrate);
            if (!fromRoom) Call("physics_world_create", crate, {0.1});
            ASSERT_NE(World(), nullptr);
            EXPECT_EQ(World()->GetUpdateSpeed(), 1);
            Call("physics_fixture_bind", crate, {BoxFixture(crate, 8, 8, 1), -1});
            // Before the first frame too, a step's speed is a second's at that speed.
            Set(crate, "phy_speed_x", 3);
            EXPECT_NEAR(Get(crate, "phy_linear_velocity_x"), 3.0, 1e-4);
            EXPECT_NEAR(Get(crate, "phy_speed_x"), 3.0, 1e-4);
            EXPECT_NEAR(Get(crate, "phy_speed"), 3.0, 1e-4);
            Frames(2);
            EXPECT_GT(crate->m_Y, 50.0f) << "the crate falls";
            TearDown();
            SetUp();
        }
}

TEST_F(PhysicsWorldFrames, PathFollowersCarryTheirStillBodiesAlsoWhilePaused)
{
    Pack::Path line;
    line.name = "pth_line";
    line.closed = 0;
    line.points = {{0, 0, 100}, {100, 0, 100}};
    Start({Object("obj_crate")}, Room({Place(0, kCrate, 10, 50), Place(0, 100002, 10, 80)}), {line});
    CInstance* still = Instance(kCrate);
    CInstance* falling = Instance(100002);
    Call("physics_fixture_bind", still, {BoxFixture(still, 5, 5, 0), -1});
    Call("physics_fixture_bind", falling, {BoxFixture(falling, 5, 5, 1), -1});
    still->StartPath(0, 2, 1, 0, true, 0);
    falling->StartPath(0, 2, 1, 0, true, 0);
    Frames(1);
    EXPECT_NEAR(still->m_X, 12.0, 1e-3);
    EXPECT_NEAR(Body(kCrate)->GetPosition().x, 1.2f, 1e-5) << "moved to the instance, in metres";
    EXPECT_NEAR(Body(100002)->GetPosition().x, 1.0f, 1e-5) << "a dynamic body is not carried";
    EXPECT_NEAR(falling->m_X, 10.0, 1e-3) << "and its instance follows the body after the step";
    Call("physics_pause_enable", still, {1});
    Frames(1);
    EXPECT_NEAR(still->m_X, 14.0, 1e-3);
    EXPECT_NEAR(Body(kCrate)->GetPosition().x, 1.4f, 1e-5);
    EXPECT_NEAR(falling->m_X, 14.0, 1e-3) << "paused: the path places it and nothing takes it back to its body";
}

// As in the motion stage of a room without a world: an instance that an End of Path event makes is taken along
// its path in that walk, but its end of the path fires nothing there. Paths that end at every step would
// otherwise have each new walker make the next one within the same walk, for ever.
TEST_F(PhysicsWorldFrames, AWalkerMadeByAnEndOfPathEventFiresNoEndOfPathInTheSameWalk)
{
    Pack::Path line;
    line.name = "pth_line";
    line.closed = 0;
    line.points = {{0, 0, 100}, {10, 0, 100}};
    for (bool physics : {false, true})
    {
        SCOPED_TRACE(physics ? "with a world" : "without a world");
        Start({Object("obj_walker", {{EVENT_OTHER, EVENT_OTHER_END_OF_PATH, TEST_CODE_HOOK}})},
              Room({Place(0, kCrate, 10, 50), Place(0, kCrate + 1, 10, 80)}, 30, 10.0f, 0.1f, physics), {line});
        int32_t ended = 0;
        g_TestLinkHook = [&](CInstance* self, CInstance*)
        {
            // Bounded, so that a walk that would never end still lets the test report it.
            if (++ended > 20) return;
            Command_CreateInstance(0, self->m_X, self->m_Y)->StartPath(0, 50, 1, 0, true, 1);
        };
        for (int32_t id : {kCrate, kCrate + 1})
            Instance(id)->StartPath(0, 50, 1, 0, true, 0);
        Frames(1);
        EXPECT_EQ(ended, 2) << "only the walkers there when the walk began";
        Frames(1);
        EXPECT_EQ(ended, 4) << "then the walkers they made, which go on along their paths";
        g_TestLinkHook = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsWorldFrames, ACopiedWorldHasTheTemplatesSettingsButNoBodies)
{
    StartWithCrate();
    Call("physics_world_gravity", nullptr, {0, 3});
    Call("physics_world_update_iterations", nullptr, {6});
    std::unique_ptr<CPhysicsWorld> copy(CPhysicsWorld::CopyConstruct(World()));
    EXPECT_EQ(copy->GetWorld()->GetGravity(), b2Vec2(0.0f, 3.0f));
    EXPECT_EQ(copy->GetIterations(), 6);
    EXPECT_EQ(copy->m_PixelToMetre, 0.1f);
    EXPECT_EQ(copy->GetWorld()->GetBodyCount(), 0);
    EXPECT_EQ(World()->GetWorld()->GetBodyCount(), 1);
}
TEST_F(PhysicsWorldFrames, ParticlesFallWithTheirRoomsWorldAndStillWhileItIsPaused)
{
    StartWithCrate();
    // Far from the crate: (300, 50) pixels, at rest.
    CPhysicsParticleSystem* particles = World()->GetParticleSystem();
    ASSERT_EQ(particles->CreateParticle(0, 300, 50, 0, 0, 0xFFFFFF, 1, 0), 0);
    const b2Vec2 start = particles->m_Positions[0];
    Frames(10);
    const b2Vec2 fallen = particles->m_Positions[0];
    EXPECT_GT(fallen.y, start.y) << "the room's frames step the particles";
    EXPECT_NEAR(fallen.x, start.x, 1e-4);
    EXPECT_GT(particles->m_Velocities[0].y, 0.0f);

    Call("physics_pause_enable", nullptr, {1});
    Frames(5);
    EXPECT_EQ(particles->m_Positions[0].y, fallen.y) << "a paused world holds its particles too";
}
} // namespace
