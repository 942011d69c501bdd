// Bodies of instances through the built-ins: fixtures bound with their shapes and material, forces,
// impulses, torque and mass data, the phy_ variables read and written, fixture properties by index, removal
// and the overlap test.
#include "tests/Physics/PhysicsRoom.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using namespace PhysicsScene;

// Drives a running room through its script built-ins and checks what comes out on two sides: the
// phy_ variables in pixels and degrees, and the Box2D body underneath in metres and radians. A
// test starts a room through the fixture class, binds a fixture definition to an instance, acts on
// it, and either reads the result at once or runs frames first. Refusals are checked by the answer
// of the call together with the last error text, so tests clear the error where an older one could
// satisfy the check. Tests that run several cases rebuild the room or destroy the body between
// them, because fixture indexes count on for as long as a body lives.
constexpr int32_t kCrate = 100001, kOther = 100002;
// The divisor is pi as a single-precision float, widened to double, so expected degrees match
// values converted with float pi.
constexpr double kDegrees = 180.0 / 3.1415927410125732;

// A box of 1 m half extents and density 1: 4 kg, 8/3 kg m^2 about its centre.
constexpr double kMass = 4.0, kInertia = 8.0 / 3.0;

// Holds the shared scene. StartRoom must run before BindBox or any use of m_Crate, and again after
// a TearDown and SetUp in the middle of a test.
class PhysicsBodies : public PhysicsRoom
{
protected:
    // Two crates at (100, 50) and (300, 50) in a room without gravity, at 0.1 metres per pixel.
    void StartRoom(int32_t speed = 30)
    {
        // Both instances come from object index 0, so a target of 0 in the tests means both, while
        // kCrate and kOther name one instance.
        Start({Object("obj_crate")}, Room({Place(0, kCrate, 100, 50), Place(0, kOther, 300, 50)}, speed, 0.0f));
        m_Crate = Instance(kCrate);
    }

    // The crate's body from a box of 10 px half extents and density 1 (or the density given).
    b2Body* BindBox(double density = 1.0)
    {
        // At 0.1 metres per pixel the box is 2 m by 2 m, so density 1 gives 4 kg and an inertia of
        // 4 x (2^2 + 2^2) / 12 = 8/3.
        const double fixture = BoxFixture(m_Crate, 10, 10, density);
        // Target -1 is the calling instance. The answer is the index of the new fixture, and 0
        // holds only on a body that has had none before, so a second BindBox needs
        // DestroyPhysicsBody first. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), 0.0);
        return Body(kCrate);
    }

    // Set by StartRoom and belongs to the room.
    CInstance* m_Crate = nullptr;
};

TEST_F(PhysicsBodies, ForcesActThroughEverySubStepOfOneFrameOnly)
{
    // Against a room speed of 30 these rates give one, two and three sub-steps a frame. A force
    // dropped after the first sub-step would give only a half or a third of the expected velocity
    // in the later cases.
    for (int32_t updateSpeed : {30, 60, 90})
    {
        SCOPED_TRACE(testing::Message() << "update speed " << updateSpeed);
        StartRoom();
        b2Body* body = BindBox();
        ASSERT_NEAR(body->GetMass(), kMass, 1e-5);
        Call("physics_world_update_speed", m_Crate, {double(updateSpeed)});
        // 4 N at the centre of a 4 kg body is 1 m/s^2 without any turn.
        Call("physics_apply_force", m_Crate, {100, 50, 4, 0});
        Frames(1);
        // 1 m/s^2 for 1/30 s whatever the sub-steps.
        EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), (1.0 / 30.0) / 0.1, 1e-4);
        // No new force is given here. One still held would double the velocity, from 0.333 to
        // 0.667 pixels per second.
        Frames(1);
        EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), (1.0 / 30.0) / 0.1, 1e-4) << "the force was cleared";
        // The framework calls these only around the whole test, so the loop calls them itself to
        // give the next rate a fresh world.
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsBodies, ImpulsesChangeVelocitiesAtOnce)
{
    StartRoom();
    BindBox();
    // 8 N s on 4 kg is 2 m/s, or 20 pixels per second. No frame runs in this test, so the reads
    // show that impulses do not wait for a step.
    Call("physics_apply_impulse", m_Crate, {100, 50, 8, 0});
    EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), 20.0, 1e-4) << "2 m/s in pixels per second";
    EXPECT_NEAR(Get(m_Crate, "phy_angular_velocity"), 0.0, 1e-6) << "through the centre: no turn";
    // 1 m below the centre (y down): cross((0, 1), (4, 0)) = -4.
    Call("physics_apply_impulse", m_Crate, {100, 60, 4, 0});
    // 4 N s on 4 kg adds 1 m/s, or 10 pixels per second, to the 20 already there.
    EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), 30.0, 1e-4);
    // -4 / (8/3) is -1.5 radians per second, about -85.9 degrees per second.
    EXPECT_NEAR(Get(m_Crate, "phy_angular_velocity"), -4.0 / kInertia * kDegrees, 1e-3);

    // Equal and opposite to the turn the off-centre push gave, so the spin returns to zero and the
    // next impulse is measured from rest.
    Call("physics_apply_angular_impulse", m_Crate, {4.0});
    EXPECT_NEAR(Get(m_Crate, "phy_angular_velocity"), 0.0, 1e-3);
    // An angular impulse equal to the inertia gives exactly 1 radian per second.
    Call("physics_apply_angular_impulse", m_Crate, {kInertia});
    EXPECT_NEAR(Get(m_Crate, "phy_angular_velocity"), kDegrees, 1e-3);
}

TEST_F(PhysicsBodies, LocalForcesAndImpulsesTurnWithTheBody)
{
    StartRoom();
    BindBox();
    // At 90 degrees a local (x, y) becomes (-y, x) in the room, so the local impulse (4, 0) acts
    // as (0, 4).
    Set(m_Crate, "phy_rotation", 90);
    Call("physics_apply_local_impulse", m_Crate, {0, 0, 4, 0});
    EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), 0.0, 1e-4);
    EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_y"), 10.0, 1e-4) << "local x points down at 90 degrees";
    // The local force (0, 4) acts as (-4, 0) in the room: -1 m/s^2 for one frame of 1/30 s. Both
    // pushes go through the local origin, so the body does not turn between them.
    Call("physics_apply_local_force", m_Crate, {0, 0, 0, 4});
    Frames(1);
    EXPECT_NEAR(Get(m_Crate, "phy_linear_velocity_x"), -(1.0 / 30.0) / 0.1, 1e-4);
}

TEST_F(PhysicsBodies, TorqueTurnsForOneFrame)
{
    StartRoom();
    BindBox();
    // A torque equal to the inertia is 1 radian per second squared, which leaves 1/30 radian per
    // second after one frame. Two frames are run because a torque still held would show twice
    // that.
    Call("physics_apply_torque", m_Crate, {kInertia});
    Frames(2);
    EXPECT_NEAR(Get(m_Crate, "phy_angular_velocity"), kDegrees / 30.0, 1e-3);
}

TEST_F(PhysicsBodies, MassPropertiesReplaceTheWeighedOnes)
{
    StartRoom();
    BindBox();
    // The arguments are mass, centre x and y in pixels from the body origin, and inertia about
    // that origin.
    Call("physics_mass_properties", m_Crate, {2, 0, 0, 1});
    EXPECT_NEAR(Get(m_Crate, "phy_mass"), 2.0, 1e-6);
    EXPECT_NEAR(Get(m_Crate, "phy_inertia"), 1.0, 1e-6);
    // The centre is 10 px, or 1 m, from the origin, so 2 x 1^2 = 2 of the 5 comes from the
    // distance and 3 is left about the centre. The inertia reads back as the 5 given, and the
    // centre reads in room coordinates: 100 + 10.
    Call("physics_mass_properties", m_Crate, {2, 10, 0, 5});
    EXPECT_NEAR(Get(m_Crate, "phy_inertia"), 5.0, 1e-5) << "about the body origin";
    EXPECT_NEAR(Get(m_Crate, "phy_com_x"), 110.0, 1e-4);
    EXPECT_NEAR(Get(m_Crate, "phy_com_y"), 50.0, 1e-4);
}

TEST_F(PhysicsBodies, MassPropertiesWithoutInertiaAboutTheCentreAreRefused)
{
    StartRoom();
    BindBox();
    // 2 kg 1 m from the origin need more than 2 kg m^2 about it.
    Call("physics_mass_properties", m_Crate, {2, 10, 0, 1});
    EXPECT_NE(LastError().find("physics_mass_properties() The inertia must be above mass x the squared distance of "
                               "the centre from the body origin"),
              std::string::npos)
        << LastError();
    // The refusal must come before anything is written, so the mass is still the one weighed from
    // the box.
    EXPECT_NEAR(Get(m_Crate, "phy_mass"), kMass, 1e-5) << "unchanged";
}

TEST_F(PhysicsBodies, PhysicsVariablesMoveTurnAndSpeedTheBody)
{
    StartRoom();
    BindBox();
    Set(m_Crate, "phy_position_x", 200);
    // 200 px x 0.1 is 20 m.
    EXPECT_NEAR(Body(kCrate)->GetPosition().x, 20.0f, 1e-5);
    EXPECT_NEAR(Get(m_Crate, "phy_position_y"), 50.0, 1e-4) << "the other coordinate stays";
    Set(m_Crate, "phy_rotation", 90);
    Set(m_Crate, "phy_speed_x", 2);
    EXPECT_NEAR(Body(kCrate)->GetLinearVelocity().x, 6.0f, 1e-5) << "2 px per step at 30 steps: 6 m/s";
    // The instance follows the body only when a frame runs: 200 px plus one step of 2 px is 202,
    // and the previous position is the one before that step.
    Frames(1);
    EXPECT_NEAR(m_Crate->m_X, 202.0, 1e-3);
    EXPECT_NEAR(m_Crate->m_ImageAngle, -90.0, 1e-3) << "the image turns the other way";
    EXPECT_NEAR(Get(m_Crate, "phy_position_xprevious"), 200.0, 1e-3);

    Set(m_Crate, "phy_linear_velocity_y", -30);
    Set(m_Crate, "phy_angular_velocity", 180);
    EXPECT_NEAR(Body(kCrate)->GetLinearVelocity().y, -3.0f, 1e-5);
    // 180 degrees per second is pi radians per second.
    EXPECT_NEAR(Body(kCrate)->GetAngularVelocity(), 3.1415927f, 1e-5);

    Set(m_Crate, "phy_linear_damping", 0.5);
    Set(m_Crate, "phy_angular_damping", 0.25);
    // 0.5 and 0.25 are exact in a float, which is why equality can be asked for here.
    EXPECT_EQ(Get(m_Crate, "phy_linear_damping"), 0.5);
    EXPECT_EQ(Get(m_Crate, "phy_angular_damping"), 0.25);
    // The flags are numbers read as booleans: above 0.5 is true, and 0.5 itself is false. Each
    // flag ends at 0, so the next one is tried on a body without it.
    for (const char* flag : {"phy_bullet", "phy_fixed_rotation", "phy_active"})
    {
        Set(m_Crate, flag, 0.6);
        EXPECT_EQ(Get(m_Crate, flag), 1.0) << flag;
        Set(m_Crate, flag, 0.5);
        EXPECT_EQ(Get(m_Crate, flag), 0.0) << flag;
    }
}

TEST_F(PhysicsBodies, AStaticBodyGivenAVelocityBecomesKinematic)
{
    StartRoom();
    // Density 0 makes the body static, hence neither dynamic nor kinematic below.
    BindBox(0.0);
    EXPECT_EQ(Get(m_Crate, "phy_dynamic"), 0.0);
    EXPECT_EQ(Get(m_Crate, "phy_kinematic"), 0.0);
    Set(m_Crate, "phy_linear_velocity_x", 0);
    EXPECT_EQ(Body(kCrate)->GetType(), b2_staticBody) << "a zero velocity changes nothing";
    // 30 pixels per second over 1/30 s moves the instance by 1 px, from 100 to 101. A body left
    // static would not move at all.
    Set(m_Crate, "phy_linear_velocity_x", 30);
    EXPECT_EQ(Get(m_Crate, "phy_kinematic"), 1.0);
    Frames(1);
    EXPECT_NEAR(m_Crate->m_X, 101.0, 1e-3);
}

TEST_F(PhysicsBodies, FixturesBindTheirShapesInMetres)
{
    StartRoom();
    // One row per shape: the built-ins that build it and what Box2D should hold after the binding.
    struct Case
    {
        const char* what;
        // The fixture id is known only at run time, so the loop puts it in front of these
        // arguments.
        std::vector<std::pair<const char*, std::vector<double>>> calls; // after the fixture id
        b2Shape::Type type;
        int32_t vertices; // polygon or chain vertex count
        // In metres, a tenth of the pixel sizes passed in. Left empty for chains, of which only
        // the vertex count is compared.
        std::vector<float> expected; // circle: radius; polygon: sorted x, y pairs; edge: the two points
    } cases[] = {
        {"circle", {{"physics_fixture_set_circle_shape", {5}}}, b2Shape::e_circle, 0, {0.5f}},
        {"box", {{"physics_fixture_set_box_shape", {10, 5}}}, b2Shape::e_polygon, 4,
         {-1, -0.5f, -1, 0.5f, 1, -0.5f, 1, 0.5f}},
        // Sizes below zero are taken by their size: a circle of a radius below zero met nothing.
        {"circle below zero", {{"physics_fixture_set_circle_shape", {-5}}}, b2Shape::e_circle, 0, {0.5f}},
        {"box below zero", {{"physics_fixture_set_box_shape", {-10, -5}}}, b2Shape::e_polygon, 4,
         {-1, -0.5f, -1, 0.5f, 1, -0.5f, 1, 0.5f}},
        {"edge", {{"physics_fixture_set_edge_shape", {0, 0, 20, 10}}}, b2Shape::e_edge, 0, {0, 0, 2, 1}},
        {"polygon",
         {{"physics_fixture_set_polygon_shape", {}},
          {"physics_fixture_add_point", {0, 0}},
          {"physics_fixture_add_point", {20, 0}},
          {"physics_fixture_add_point", {0, 20}}},
         b2Shape::e_polygon,
         3,
         {0, 0, 0, 2, 2, 0}},
        {"open chain",
         {{"physics_fixture_set_chain_shape", {0}},
          {"physics_fixture_add_point", {0, 0}},
          {"physics_fixture_add_point", {20, 0}},
          {"physics_fixture_add_point", {20, 20}}},
         b2Shape::e_chain,
         3,
         {}},
        {"closed chain",
         {{"physics_fixture_set_chain_shape", {1}},
          {"physics_fixture_add_point", {0, 0}},
          {"physics_fixture_add_point", {20, 0}},
          {"physics_fixture_add_point", {20, 20}},
          {"physics_fixture_add_point", {0, 20}}},
         b2Shape::e_chain,
         5, // the loop repeats its first point
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts the case without a body, so the binding answers 0 and the head of the fixture
        // list is the shape under test.
        m_Crate->DestroyPhysicsBody();
        const double fixture = Call("physics_fixture_create", m_Crate, {});
        for (const auto& [name, arguments] : c.calls)
        {
            std::vector<double> all{fixture};
            all.insert(all.end(), arguments.begin(), arguments.end());
            Call(name, m_Crate, all);
        }
        // Checked before the binding, so an error raised while the shape is built is told apart
        // from one raised by binding it.
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), 0.0);
        ASSERT_NE(Body(kCrate), nullptr);
        const b2Shape* shape = Body(kCrate)->GetFixtureList()->GetShape();
        // Must stop the test on a mismatch, because the casts below rely on the type.
        ASSERT_EQ(shape->GetType(), c.type);
        if (c.type == b2Shape::e_circle)
        {
            EXPECT_FLOAT_EQ(shape->m_radius, c.expected[0]);
        }
        if (c.type == b2Shape::e_edge)
        {
            const auto* edge = static_cast<const b2EdgeShape*>(shape);
            EXPECT_EQ(std::vector<float>({edge->m_vertex1.x, edge->m_vertex1.y, edge->m_vertex2.x, edge->m_vertex2.y}),
                      c.expected);
        }
        if (c.type == b2Shape::e_polygon)
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            ASSERT_EQ(polygon->m_count, c.vertices);
            std::vector<std::pair<float, float>> points;
            for (int32_t i = 0; i < polygon->m_count; ++i)
                points.emplace_back(polygon->m_vertices[i].x, polygon->m_vertices[i].y);
            // Box2D builds a convex hull from the points and may start it at another vertex, so
            // both sides are compared in sorted order.
            std::sort(points.begin(), points.end());
            for (size_t i = 0; i < points.size(); ++i)
            {
                EXPECT_NEAR(points[i].first, c.expected[i * 2], 1e-5);
                EXPECT_NEAR(points[i].second, c.expected[i * 2 + 1], 1e-5);
            }
        }
        if (c.type == b2Shape::e_chain)
        {
            EXPECT_EQ(static_cast<const b2ChainShape*>(shape)->m_count, c.vertices);
        }
    }
}

TEST_F(PhysicsBodies, FixturesBindTheirMaterialAndTheBodyItsKindAndDamping)
{
    StartRoom();
    // A tiny density shows that the body turns dynamic for anything above 0, not from some
    // threshold.
    const double fixture = BoxFixture(m_Crate, 10, 10, 0.0001);
    Call("physics_fixture_set_friction", m_Crate, {fixture, 0.75});
    Call("physics_fixture_set_restitution", m_Crate, {fixture, 0.5});
    Call("physics_fixture_set_sensor", m_Crate, {fixture, 1});
    // Halfway between -3 and -2, so the expected -2 tells rounding to even from rounding away from
    // zero.
    Call("physics_fixture_set_collision_group", m_Crate, {fixture, -2.5});
    Call("physics_fixture_set_linear_damping", m_Crate, {fixture, 0.25});
    Call("physics_fixture_set_angular_damping", m_Crate, {fixture, 0.125});
    // Moves nothing in the definition's shape or material: the new body starts asleep, which is
    // checked below without running a frame.
    Call("physics_fixture_set_awake", m_Crate, {fixture, 0});
    EXPECT_TRUE(LastCallSetNoResult()) << "the setters leave the result alone";
    Call("physics_fixture_bind", m_Crate, {fixture, -1});
    b2Body* body = Body(kCrate);
    ASSERT_NE(body, nullptr);
    const b2Fixture* bound = body->GetFixtureList();
    EXPECT_EQ(body->GetType(), b2_dynamicBody) << "any density above 0";
    EXPECT_FLOAT_EQ(bound->GetDensity(), 0.0001f);
    EXPECT_FLOAT_EQ(bound->GetFriction(), 0.75f);
    EXPECT_FLOAT_EQ(bound->GetRestitution(), 0.5f);
    EXPECT_TRUE(bound->IsSensor());
    EXPECT_EQ(bound->GetFilterData().groupIndex, -2) << "rounded to even";
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.125f);
    EXPECT_FALSE(body->IsAwake());

    // Binding again adds a fixture to the same body; a changed definition reaches only later bindings.
    Call("physics_fixture_set_friction", m_Crate, {fixture, 0.1});
    // The answer 1 is the second index, and the unchanged body pointer shows that no second body
    // was made.
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), 1.0);
    EXPECT_EQ(Body(kCrate), body);
    EXPECT_EQ(Call("physics_get_friction", m_Crate, {0}), 0.75f);
    // The friction is kept as a float, so it equals 0.1f. The double 0.1 differs from that and
    // would fail.
    EXPECT_EQ(Call("physics_get_friction", m_Crate, {1}), 0.1f);

    CInstance* other = Instance(kOther);
    const double still = BoxFixture(other, 10, 10, 0);
    Call("physics_fixture_bind", other, {still, kOther});
    EXPECT_EQ(Body(kOther)->GetType(), b2_staticBody) << "no density and not kinematic";
    // The static body is removed first, so the next binding makes a new one from the definition
    // now marked kinematic.
    other->DestroyPhysicsBody();
    Call("physics_fixture_set_kinematic", other, {still});
    Call("physics_fixture_bind", other, {still, kOther});
    EXPECT_EQ(Body(kOther)->GetType(), b2_kinematicBody);
}

TEST_F(PhysicsBodies, BindingToAnObjectOrEveryInstanceBindsEachAndAnswersTheLastIndex)
{
    StartRoom();
    const double fixture = BoxFixture(m_Crate, 5, 5, 1);
    // Target 0 is the object index, so both crates get a body. Their indexes are counted per body,
    // and the last one bound is also at index 0.
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, 0}), 0.0);
    EXPECT_NE(Body(kCrate), nullptr);
    EXPECT_NE(Body(kOther), nullptr);
    // Target -3 is every instance. This is the second fixture on both bodies, hence 1, and the
    // body count shows that the existing bodies were used.
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -3}), 1.0);
    EXPECT_EQ(World()->GetWorld()->GetBodyCount(), 2);
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, 7}), -1.0) << "no such object: silent";
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBodies, TheBindOffsetPlacesTheBodyAwayFromTheInstanceOrigin)
{
    StartRoom();
    // Set before the binding, since the new body takes its angle from the image, with the sign
    // turned.
    m_Crate->SetImageAngle(90);
    const double fixture = BoxFixture(m_Crate, 5, 5, 1);
    Call("physics_fixture_bind_ext", m_Crate, {fixture, -1, 10, 0});
    // The body's angle is -90 degrees: the offset (10, 0) turns to (0, -10).
    EXPECT_NEAR(Get(m_Crate, "phy_position_x"), 100.0, 1e-4);
    EXPECT_NEAR(Get(m_Crate, "phy_position_y"), 60.0, 1e-4);
    Frames(1);
    EXPECT_NEAR(m_Crate->m_X, 100.0, 1e-3) << "x takes the offset back after every step";
    EXPECT_NEAR(m_Crate->m_Y, 50.0, 1e-3);

    CInstance* other = Instance(kOther);
    // Without a turn the offset is simply taken off: 300 - 10 = 290 and 50 - 4 = 46.
    Call("physics_fixture_bind_ext", other, {fixture, -1, 10, 4});
    EXPECT_NEAR(Get(other, "phy_position_x"), 290.0, 1e-4);
    EXPECT_NEAR(Get(other, "phy_position_y"), 46.0, 1e-4);
}

TEST_F(PhysicsBodies, FixturePropertiesByIndex)
{
    StartRoom();
    BindBox();
    // Density 2 over 4 m^2 is 8 kg. The body has to be weighed again by the setter itself, as no
    // frame runs before the mass is read.
    EXPECT_EQ(Call("physics_set_density", m_Crate, {0, 2}), 0.0);
    EXPECT_NEAR(Get(m_Crate, "phy_mass"), 2 * kMass, 1e-4) << "the mass follows the density";
    EXPECT_EQ(Call("physics_set_restitution", m_Crate, {0, 0.5}), 0.0);
    EXPECT_EQ(Call("physics_set_friction", m_Crate, {0, 0.25}), 0.0);
    EXPECT_FLOAT_EQ(float(Call("physics_get_density", m_Crate, {0})), 2.0f);
    EXPECT_FLOAT_EQ(float(Call("physics_get_restitution", m_Crate, {0})), 0.5f);
    EXPECT_FLOAT_EQ(float(Call("physics_get_friction", m_Crate, {0})), 0.25f);
    // A missing index answers 0, while an instance without a body answers -1 and raises an error;
    // callers can tell the two apart only by this.
    EXPECT_EQ(Call("physics_get_friction", m_Crate, {3}), 0.0) << "an index not held";
    EXPECT_EQ(Call("physics_get_friction", Instance(kOther), {0}), -1.0) << "no physics object";
    EXPECT_NE(LastError().find("The instance does not have an associated physics representation"), std::string::npos);
}

TEST_F(PhysicsBodies, ADynamicBodyWithNothingToWeighHasAMassOfOne)
{
    // Weighed at nothing, a dynamic body would neither fall nor take a push; it counts as 1 kg instead.
    const struct
    {
        const char* name;
        bool edge;
    } cases[] = {{"its only fixture made weightless", false}, {"an edge of density 1", true}};
    // Two ways to a dynamic body of no weight: the density set to 0 after the binding, and a shape
    // without area bound with a density above 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartRoom();
        // StartRoom makes a room without gravity, so the fall needs 10 m/s^2 down set here.
        Call("physics_world_gravity", m_Crate, {0, 10});
        if (c.edge)
        {
            const double edge = Call("physics_fixture_create", m_Crate, {});
            Call("physics_fixture_set_edge_shape", m_Crate, {edge, -10, 0, 10, 0});
            Call("physics_fixture_set_density", m_Crate, {edge, 1});
            ASSERT_EQ(Call("physics_fixture_bind", m_Crate, {edge, -1}), 0.0);
        }
        else
        {
            BindBox();
            Call("physics_set_density", m_Crate, {0, 0});
        }
        // The body stays dynamic although its fixtures weigh nothing. Its kind does not follow a
        // later change of density.
        ASSERT_EQ(Get(m_Crate, "phy_dynamic"), 1.0);
        EXPECT_NEAR(Get(m_Crate, "phy_mass"), 1.0, 1e-6);
        Call("physics_apply_impulse", m_Crate, {100, 50, 1, 0});
        Frames(30);
        // The velocity is advanced before the position, so 30 steps of 1/30 s fall 5 x (1 + 1/30)
        // = 5.17 m rather than 5 m, which ends near y = 101.7.
        EXPECT_NEAR(m_Crate->m_Y, 50.0 + 0.5 * 10.0 * (1.0 + 1.0 / 30.0) / 0.1, 1.0) << "it falls";
        // 1 N s on 1 kg is 1 m/s, or 10 px over the second. Half of that is enough to prove the
        // push was taken.
        EXPECT_GT(m_Crate->m_X, 105.0) << "and takes the push";
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsBodies, ABoxWithoutAreaIsNeverWeighed)
{
    StartRoom();
    // A density of 0 makes the body static, and a static body is not weighed, so the missing area
    // does no harm here.
    const double flat = BoxFixture(m_Crate, 0, 0, 0);
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {flat, -1}), 0.0) << "unweighed, it binds";
    // The setter answers 0 even when it refuses, so only the error text and the density read back
    // show the refusal.
    EXPECT_EQ(Call("physics_set_density", m_Crate, {0, 1}), 0.0);
    EXPECT_NE(LastError().find("physics_set_density() The fixture's shape has no area to weigh"), std::string::npos);
    EXPECT_EQ(Call("physics_get_density", m_Crate, {0}), 0.0);
    // Without this the earlier error could be mistaken for one raised by the binding below.
    ClearError();
    Call("physics_fixture_set_density", m_Crate, {flat, 1});
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {flat, -1}), -1.0) << "weighed, it is refused";
    EXPECT_NE(LastError().find("Corrupt shape data for obj_crate"), std::string::npos) << LastError();
}

// The library weighs every fixture of a dynamic body whose density is not 0 whenever it weighs the body again:
// one below 0 weighs it at less than nothing, and one without area stops the library. On a dynamic body such a
// fixture is refused, as the density setter refuses such a density; a still body takes it unweighed.
TEST_F(PhysicsBodies, AFixtureOfADensityBelowZeroIsRefusedOnADynamicBody)
{
    StartRoom();
    // No area and a density below 0 at once. The error expected in the loop names the density, not
    // the shape.
    const double flat = BoxFixture(m_Crate, 0, 0, -1);
    // A square of 20 px beside the origin.
    const double beside = Call("physics_fixture_create", m_Crate, {});
    Call("physics_fixture_set_polygon_shape", m_Crate, {beside});
    for (const auto& [x, y] : {std::pair{10.0, 10.0}, {30.0, 10.0}, {30.0, 30.0}, {10.0, 30.0}})
        Call("physics_fixture_add_point", m_Crate, {beside, x, y});
    // 2 m by 2 m at density -1 would be -4 kg, just cancelling the 4 kg of the box it is bound
    // beside.
    Call("physics_fixture_set_density", m_Crate, {beside, -1});
    // Centred on the origin like the crate's box, so binding it forces a new weighing without
    // moving the centre of mass.
    const double dense = BoxFixture(m_Crate, 2, 2, 1);
    for (const double fixture : {flat, beside})
    {
        SCOPED_TRACE(fixture == flat ? "box without area" : "square beside the origin");
        BindBox();
        ClearError();
        EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {fixture, -1}), -1.0);
        EXPECT_NE(LastError().find("density >= 0.0f"), std::string::npos) << LastError();
        // The refused fixture must not stay attached: the box is the only one in the list.
        EXPECT_EQ(Body(kCrate)->GetFixtureList()->GetNext(), nullptr);
        // Each weighs the body again.
        EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {dense, -1}), 1.0);
        Set(m_Crate, "phy_fixed_rotation", 1);
        EXPECT_TRUE(Body(kCrate)->IsFixedRotation());
        // A fixture of negative mass beside the origin would have pulled the centre away from
        // (100, 50).
        EXPECT_NEAR(Get(m_Crate, "phy_com_x"), 100.0, 1e-3);
        EXPECT_NEAR(Get(m_Crate, "phy_com_y"), 50.0, 1e-3);
        // The next pass binds the box at index 0 again, and the check after the loop needs an
        // instance without a body.
        m_Crate->DestroyPhysicsBody();
    }
    ClearError();
    EXPECT_EQ(Call("physics_fixture_bind", m_Crate, {beside, -1}), 0.0) << "a still body is never weighed";
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBodies, RemovingFixturesByIndexAndTarget)
{
    StartRoom();
    BindBox();
    // The arguments are target and fixture index, and 1 means that a fixture was removed. The body
    // outlives its last fixture, as the next line reads its list.
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {-1, 0}), 1.0);
    EXPECT_EQ(Body(kCrate)->GetFixtureList(), nullptr);
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {-1, 0}), 0.0) << "indexes are not reused";
    m_Crate->DestroyPhysicsBody();
    // Three answers are told apart here: 0 for a body without that index, -1 when the object's
    // instances have no body, and 0 with an error for a target that does not exist.
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {0, 0}), -1.0) << "no instance of the object has physics";
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {199999, 0}), 0.0);
    EXPECT_NE(LastError().find("  is not valid."), std::string::npos);
}

TEST_F(PhysicsBodies, AFixtureFarOutIsNeverLeftToTurnTheBodyAlone)
{
    // A 5 px square 10^6 px out beside the crate's box: alone, its inertia about the body origin and its
    // mass times its squared distance from it are the same float, which leaves nothing to turn with.
    StartRoom();
    BindBox();
    const double far = Call("physics_fixture_create", m_Crate, {});
    Call("physics_fixture_set_polygon_shape", m_Crate, {far});
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {5, 5}, {0, 5}})
        Call("physics_fixture_add_point", m_Crate, {far, 1e6 + x, 1e6 + y});
    Call("physics_fixture_set_density", m_Crate, {far, 1});
    // With the 4 kg box still there, the common centre lies well away from the square, so a large
    // inertia is left about it and the binding is accepted.
    ASSERT_EQ(Call("physics_fixture_bind", m_Crate, {far, -1}), 1.0);
    ClearError();

    // Removing the box would leave the square alone, so the call answers 0 and must change
    // nothing.
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {-1, 0}), 0.0);
    EXPECT_NE(LastError().find("m_I > 0.0f"), std::string::npos) << LastError();
    EXPECT_NE(Body(kCrate)->GetFixtureList()->GetNext(), nullptr) << "both fixtures stay";

    // Held fixed, the body can lose the box; it cannot turn freely again without it.
    Set(m_Crate, "phy_fixed_rotation", 1);
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {-1, 0}), 1.0);
    ClearError();
    // Clearing the flag needs an inertia again and is refused for the same reason. The flag has to
    // read 1 afterwards, matching what the body does.
    Set(m_Crate, "phy_fixed_rotation", 0);
    EXPECT_NE(LastError().find("m_I > 0.0f"), std::string::npos) << LastError();
    EXPECT_EQ(Get(m_Crate, "phy_fixed_rotation"), 1.0);
    // Steps the world after the refusals, to show that the body they left can still be simulated.
    Frames(2);
}

TEST_F(PhysicsBodies, ALoopClosedByItsFirstPointAgainBindsAsTheLoopOfTheOthers)
{
    StartRoom();
    BindBox();
    CInstance* floor = Instance(kOther);
    // Builds a closed chain from the points and returns its id without binding it, so the caller
    // can check the answer of the binding.
    const auto loop = [&](std::vector<std::pair<double, double>> points)
    {
        const double chain = Call("physics_fixture_create", floor, {});
        Call("physics_fixture_set_chain_shape", floor, {chain, 1});
        for (const auto& [x, y] : points)
            Call("physics_fixture_add_point", floor, {chain, x, y});
        return chain;
    };
    // A frame round the crate, its first corner given again at the end.
    const double frame = loop({{50, 0}, {150, 0}, {150, 100}, {50, 100}, {50, 0}});
    ASSERT_EQ(Call("physics_fixture_bind", floor, {frame, kOther}), 0.0) << LastError();
    const auto* chain = static_cast<const b2ChainShape*>(Body(kOther)->GetFixtureList()->GetShape());
    // A loop of four points has four edges. Keeping the repeated corner would add a fifth from
    // (50, 0) to itself.
    EXPECT_EQ(chain->GetChildCount(), 4) << "four sides, none without length";
    Frames(3);

    // Three points of which the last is the first leave no loop.
    ClearError();
    // Dropping the repeated point leaves two, and a loop needs at least three.
    EXPECT_EQ(Call("physics_fixture_bind", floor, {loop({{0, 0}, {100, 0}, {0, 0}}), kOther}), -1.0);
    EXPECT_NE(LastError().find("Corrupt shape data for obj_crate"), std::string::npos) << LastError();
}

TEST_F(PhysicsBodies, TheOverlapTestPlacesTheCallersShapes)
{
    StartRoom();
    BindBox();
    CInstance* other = Instance(kOther);
    Call("physics_fixture_bind", other, {BoxFixture(other, 10, 10, 1), -1});
    // The caller's shapes are tried at the given place and angle. Here that is the crate's own
    // place, 200 px from the other box.
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {100, 50, 0, kOther}), 0.0);
    // The boxes reach 10 px each way, so the other begins at x = 290. The crate tried at 285
    // reaches 295, and at 277 only 287.
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {285, 50, 0, kOther}), 1.0);
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {277, 50, 0, kOther}), 0.0);
    // Turned by 45 degrees the box reaches its half diagonal, 14.1 px, so 277 + 14.1 = 291.1
    // passes 290.
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {277, 50, 45, kOther}), 1.0) << "a turned box reaches further";
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {100, 50, 0, 0}), 1.0) << "the object's instances, self too";
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {100, 50, 0, -3}), 1.0) << "every instance, self too";
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {100, 50, 0, 199999}), 0.0);
    EXPECT_NE(LastError().find("physics_test_overlap:   is not valid."), std::string::npos);
}
TEST_F(PhysicsBodies, AnObjectTargetIncludesInstancesMarkedForDeletionAndEveryInstanceDoesNot)
{
    StartRoom();
    BindBox();
    CInstance* other = Instance(kOther);
    Call("physics_fixture_bind", other, {BoxFixture(other, 10, 10, 1), -1});
    // Marked by hand, without a frame, so the instance is still in the room with its body.
    other->m_Marked = 1;
    // The walk over every instance skips the marked one, and the crate's own body at x = 100 is
    // too far from 285 to meet the tried shape.
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {285, 50, 0, -3}), 0.0);
    EXPECT_EQ(Call("physics_test_overlap", m_Crate, {285, 50, 0, 0}), 1.0) << "still in its object's list";
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {-3, 1}), 0.0) << "the crate has no fixture 1";
    EXPECT_NE(Body(kOther)->GetFixtureList(), nullptr);
    // Both crates lose fixture 0 in one call, the marked one included, as the two empty lists
    // below show.
    EXPECT_EQ(Call("physics_remove_fixture", m_Crate, {0, 0}), 1.0) << "the answer of the last, the marked one";
    EXPECT_EQ(Body(kOther)->GetFixtureList(), nullptr);
    EXPECT_EQ(Body(kCrate)->GetFixtureList(), nullptr);
    other->m_Marked = 0;
}
} // namespace

// A group keeps its sign beyond the 16 bits a filter holds: fixtures of one group above 0 always meet and of
// one below 0 never do, so a group past either end is held at that end; no number (or an infinity) is none.
TEST_F(PhysicsBodies, ACollisionGroupBeyondSixteenBitsIsHeldAtTheEndOnItsOwnSide)
{
    StartRoom();
    // Pairs of the group given and the one the filter should hold, on both sides of each end.
    // Cutting to 16 bits instead would turn 32768 into -32768, reversing the meaning of the group,
    // and 65536 into 0, which is no group.
    const struct
    {
        double group;
        int16_t bound;
    } cases[] = {{32767, 32767},   {32768, 32767},  {65536, 32767}, {1e10, 32767},  {-32768, -32768}, {-32769, -32768},
                 {-65536, -32768}, {-1e10, -32768}, {INFINITY, 0},  {-INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        // Leaves one fixture per case, so the head of the list is the one just bound.
        m_Crate->DestroyPhysicsBody();
        const double fixture = BoxFixture(m_Crate, 10, 10, 1);
        Call("physics_fixture_set_collision_group", m_Crate, {fixture, c.group});
        Call("physics_fixture_bind", m_Crate, {fixture, -1});
        ASSERT_NE(Body(kCrate), nullptr);
        EXPECT_EQ(Body(kCrate)->GetFixtureList()->GetFilterData().groupIndex, c.bound);
    }
}
