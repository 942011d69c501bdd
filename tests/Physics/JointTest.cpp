// Joints between the bodies of two instances, made and driven through the built-ins: units and angles as
// scripts give them, values read and set by selector, motors and limits after steps, and joints that go
// with their bodies, their worlds and the joints a gear couples.
#include "Files/Physics/PhysicsJoint.h"
#include "tests/Physics/PhysicsCallFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.1415927410125732;

class JointTest : public PhysicsCallFixture
{
protected:
    void SetUp() override
    {
        PhysicsCallFixture::SetUp();
        m_A = Spawn(100, 100, true, 0.0f); // static ground
        m_B = Spawn(150, 100);
    }

    double A() const { return m_A->m_ID; }
    double B() const { return m_B->m_ID; }

    b2Joint* Joint(double id) const
    {
        CPhysicsJoint* handle = PhysicsJoint_Find(int32_t(id));
        return handle != nullptr ? handle->m_pJoint : nullptr;
    }
    double Get(double id, int32_t selector) { return Call("physics_joint_get_value", {id, double(selector)}); }

    CInstance* m_A = nullptr;
    CInstance* m_B = nullptr;
};

TEST_F(JointTest, IdsFollowOneAnotherAndAGearTakesTheNextOne)
{
    const double first = Call("physics_joint_revolute_create", {A(), B(), 100, 100, 0, 0, 0, 0, 0, 0, 0});
    const double second = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double gear = Call("physics_joint_gear_create", {A(), B(), first, second, 2});
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(gear, second + 1);
    ASSERT_NE(Joint(gear), nullptr);
    EXPECT_EQ(Joint(gear)->GetType(), e_gearJoint);
    EXPECT_FLOAT_EQ(static_cast<b2GearJoint*>(Joint(gear))->GetRatio(), 2.0f);
    EXPECT_TRUE(Reported(""));
}

TEST_F(JointTest, TheNextPassStartsItsIdsAtOneAgain)
{
    Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    // The end of a pass lets go of the handles; the library's joints go with their world.
    PhysicsJointTable_Clear();
    EXPECT_EQ(PhysicsJointTable_Count(), 0);
    EXPECT_EQ(Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0}), 1.0);
}

TEST_F(JointTest, EachKindIsMadeFromPixelsAndDegrees)
{
    // Distance: anchors in pixels, length their distance.
    const double distance = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 130, 1});
    auto* d = static_cast<b2DistanceJoint*>(Joint(distance));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetType(), e_distanceJoint);
    EXPECT_NEAR(d->GetLength(), std::sqrt(5.0 * 5.0 + 3.0 * 3.0), 1e-5);
    EXPECT_TRUE(d->GetCollideConnected());
    EXPECT_NEAR(Get(distance, 0), 100, 1e-3);
    EXPECT_NEAR(Get(distance, 3), 130, 1e-3);
    EXPECT_NEAR(Get(distance, 15), std::sqrt(50.0 * 50.0 + 30.0 * 30.0), 1e-3);
    EXPECT_EQ(Get(distance, 17), 0);
    EXPECT_EQ(Get(distance, 18), 0);

    const double rope = Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, 80, 0});
    EXPECT_NEAR(Get(rope, 22), 80, 1e-3);
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(Joint(rope))->GetMaxLength(), 8.0f);
    EXPECT_EQ(Get(rope, 15), 0) << "a rope has no length of its own";

    // Revolute: limits in degrees, not negated; motor values unconverted.
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 120, 100, -45, 45, 1, 7, 2.5, 1, 0});
    auto* r = static_cast<b2RevoluteJoint*>(Joint(revolute));
    EXPECT_NEAR(r->GetLowerLimit(), -45 * kPi / 180, 1e-6);
    EXPECT_NEAR(Get(revolute, 19), -45, 1e-4);
    EXPECT_NEAR(Get(revolute, 20), 45, 1e-4);
    EXPECT_EQ(Get(revolute, 21), 1);
    EXPECT_EQ(Get(revolute, 10), 7);
    EXPECT_EQ(Get(revolute, 7), 2.5);
    EXPECT_TRUE(r->IsMotorEnabled());
    EXPECT_NEAR(Get(revolute, 0), 120, 1e-3);
    EXPECT_EQ(Get(revolute, 8), 0) << "radians, and no turn yet";

    // Prismatic: the axis unscaled, translations scaled.
    const double prismatic =
        Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 0, 3, -10, 20, 1, 40, -1.5, 0, 0});
    auto* p = static_cast<b2PrismaticJoint*>(Joint(prismatic));
    EXPECT_FLOAT_EQ(p->GetLocalAxisA().y, 1.0f);
    EXPECT_FLOAT_EQ(p->GetLowerLimit(), -1.0f);
    EXPECT_FLOAT_EQ(p->GetUpperLimit(), 2.0f);
    EXPECT_EQ(Get(prismatic, 14), 40);
    EXPECT_EQ(Get(prismatic, 7), -1.5);
    EXPECT_FALSE(p->IsMotorEnabled());

    // Pulley: ground anchors in pixels, body anchors in metres in the bodies' frames.
    const double pulley = Call("physics_joint_pulley_create", {A(), B(), 100, 50, 150, 40, 0, 0, 0.5, 0, 1.5, 0});
    auto* u = static_cast<b2PulleyJoint*>(Joint(pulley));
    EXPECT_FLOAT_EQ(u->GetGroundAnchorA().y, 5.0f);
    EXPECT_FLOAT_EQ(u->GetAnchorB().x, 15.5f);
    EXPECT_NEAR(Get(pulley, 15), 50, 1e-3);
    EXPECT_NEAR(Get(pulley, 16), std::sqrt(5.0 * 5.0 + 60.0 * 60.0), 1e-2);
    EXPECT_FLOAT_EQ(u->GetRatio(), 1.5f);

    const double wheel = Call("physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 1, 9, 3, 4, 0.7, 0});
    EXPECT_EQ(Get(wheel, 10), 9);
    EXPECT_EQ(Get(wheel, 7), 3);
    EXPECT_NEAR(Get(wheel, 18), 4, 1e-6);
    EXPECT_NEAR(Get(wheel, 17), 0.7, 1e-6);
    EXPECT_GT(static_cast<b2WheelJoint*>(Joint(wheel))->GetStiffness(), 0.0f);

    // Weld: the reference angle negated.
    const double weld = Call("physics_joint_weld_create", {A(), B(), 120, 100, 30, 0, 0, 0});
    EXPECT_NEAR(Get(weld, 8), -30 * kPi / 180, 1e-6);

    const double friction = Call("physics_joint_friction_create", {A(), B(), 120, 100, 5, 6, 0});
    EXPECT_EQ(Get(friction, 24), 5);
    EXPECT_EQ(Get(friction, 23), 6);

    // Selectors a kind does not have read 0.
    EXPECT_EQ(Get(friction, 15), 0);
    EXPECT_EQ(Get(weld, 19), 0);
    EXPECT_EQ(Get(revolute, 25), 0);
    EXPECT_TRUE(Reported(""));
}

TEST_F(JointTest, ValuesSetBySelectorReadBackInScriptUnits)
{
    const double distance = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    Call("physics_joint_set_value", {distance, 15, 2});
    EXPECT_NEAR(Get(distance, 15), 20, 1e-4) << "set in metres, read in pixels";

    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 120, 100, -45, 45, 1, 0, 0, 0, 0});
    Call("physics_joint_set_value", {revolute, 19, -10});
    Call("physics_joint_set_value", {revolute, 20, 80});
    Call("physics_joint_set_value", {revolute, 21, 0.5});
    EXPECT_NEAR(Get(revolute, 19), -10, 1e-4);
    EXPECT_NEAR(Get(revolute, 20), 80, 1e-4);
    EXPECT_EQ(Get(revolute, 21), 0);
    Call("physics_joint_set_value", {revolute, 10, 12});
    Call("physics_joint_set_value", {revolute, 7, -3});
    EXPECT_EQ(Get(revolute, 10), 12);
    EXPECT_EQ(Get(revolute, 7), -3);

    const double rope = Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, 80, 0});
    Call("physics_joint_set_value", {rope, 22, 3});
    EXPECT_NEAR(Get(rope, 22), 30, 1e-4);

    const double friction = Call("physics_joint_friction_create", {A(), B(), 120, 100, 5, 6, 0});
    Call("physics_joint_set_value", {friction, 23, 1.5});
    Call("physics_joint_set_value", {friction, 24, 2.5});
    EXPECT_EQ(Get(friction, 23), 1.5);
    EXPECT_EQ(Get(friction, 24), 2.5);

    const double weld = Call("physics_joint_weld_create", {A(), B(), 120, 100, 0, 0, 0, 0});
    Call("physics_joint_set_value", {weld, 18, 5});
    Call("physics_joint_set_value", {weld, 17, 0.25});
    EXPECT_EQ(Get(weld, 18), 5);
    EXPECT_EQ(Get(weld, 17), 0.25);
    EXPECT_GT(static_cast<b2WeldJoint*>(Joint(weld))->GetStiffness(), 0.0f);

    // A selector a kind does not have changes nothing.
    Call("physics_joint_set_value", {friction, 15, 99});
    Call("physics_joint_set_value", {weld, 22, 99});
    EXPECT_EQ(Get(friction, 15), 0);
    EXPECT_EQ(Get(weld, 22), 0);
    EXPECT_TRUE(Reported(""));
}

TEST_F(JointTest, MotorFlagsRoundBeforeTheyCount)
{
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 120, 100, 0, 0, 0, 10, 1, 0.5, 0});
    auto* r = static_cast<b2RevoluteJoint*>(Joint(revolute));
    EXPECT_FALSE(r->IsMotorEnabled()) << "0.5 rounds to 0";
    const struct
    {
        double flag;
        bool on;
    } cases[] = {{0.51, true}, {0.5, false}, {1.5, true}, {0.49, false}, {2, true}, {-1, false}};
    for (const auto& c : cases)
    {
        Call("physics_joint_enable_motor", {revolute, c.flag});
        EXPECT_EQ(r->IsMotorEnabled(), c.on) << c.flag;
    }
    const double limited = Call("physics_joint_revolute_create", {A(), B(), 120, 100, 0, 0, 0.51, 0, 0, 0, 0.5});
    EXPECT_EQ(Get(limited, 21), 1);
    EXPECT_FALSE(Joint(limited)->GetCollideConnected());
}

TEST_F(JointTest, ARevoluteMotorTurnsTheBodyAtItsSpeed)
{
    const double id = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 1000, 2, 1, 0});
    Step(30);
    EXPECT_NEAR(Body(m_B)->GetAngularVelocity(), 2.0f, 1e-3);
    EXPECT_NEAR(Get(id, 8), Body(m_B)->GetAngle(), 1e-5) << "the joint angle in radians";
    EXPECT_GT(Get(id, 8), 1.5);
    EXPECT_NEAR(Body(m_B)->GetPosition().x, 15.0f, 1e-3) << "turning about its own centre";

    Call("physics_joint_enable_motor", {id, 0});
    Call("physics_joint_set_value", {id, 7, -4});
    EXPECT_EQ(Get(id, 7), -4);
}

TEST_F(JointTest, APrismaticLimitStopsTheBodyUnderGravity)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    const double id = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 0, 1, 0, 20, 1, 0, 0, 0, 0});
    Step(60);
    EXPECT_NEAR(Get(id, 11), 20, 0.2) << "translation in pixels, held at the upper limit";
    EXPECT_NEAR(Body(m_B)->GetPosition().y, 12.0f, 0.02f);
    EXPECT_NEAR(Body(m_B)->GetPosition().x, 15.0f, 1e-4) << "only along the axis";

    const double motor = Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 1000, -1, 1, 0});
    (void)motor;
    Call("physics_joint_delete", {id});
    Step(30);
    EXPECT_NEAR(Body(m_B)->GetLinearVelocity().y, -1.0f, 1e-2) << "the motor drives against gravity";
}

TEST_F(JointTest, AWheelOrPrismaticHoldsItsBodyToItsLineWhateverTheLengthOfItsAxis)
{
    // B is pushed off the joint's vertical line through it; the line holds it there, and the translation
    // along it reads in pixels whatever the axis's length.
    for (const char* creator : {"physics_joint_wheel_create", "physics_joint_prismatic_create"})
        for (double length : {1.0, 2.0, 10.0, 0.1, 1e30, 1e-30})
        {
            SCOPED_TRACE(testing::Message() << creator << ", axis (0, " << length << ")");
            Body(m_B)->SetTransform(b2Vec2(15.0f, 10.0f), 0.0f);
            Body(m_B)->SetLinearVelocity(b2Vec2_zero);
            Body(m_B)->SetAngularVelocity(0.0f);
            const bool wheel = creator[14] == 'w';
            const double joint =
                wheel ? Call(creator, {A(), B(), 150, 100, 0, length, 0, 0, 0, 0, 0, 0})
                      : Call(creator, {A(), B(), 150, 100, 0, length, 0, 0, 0, 0, 0, 0, 0});
            ASSERT_GT(joint, 0);
            Body(m_B)->ApplyLinearImpulse(b2Vec2(1.0f, 0.5f), Body(m_B)->GetWorldCenter(), true);
            float worst = 0.0f;
            for (int32_t i = 0; i < 30; ++i)
            {
                Step(1);
                worst = std::max(worst, std::fabs(Body(m_B)->GetPosition().x - 15.0f));
            }
            EXPECT_LT(worst, 1e-3f);
            EXPECT_NEAR(Get(joint, 11), (Body(m_B)->GetPosition().y - 10.0f) / kScale, 1e-2);
            Call("physics_joint_delete", {joint});
        }
}

TEST_F(JointTest, AGearOverANonSlidingOrTurningJointIsRefused)
{
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const double distance = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    const int32_t joints = m_pWorld->GetWorld()->GetJointCount();
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), revolute, distance, 1}), -1);
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), joints);
    EXPECT_TRUE(Reported(""));
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), revolute, 987654, 1}), -1);
    EXPECT_TRUE(Reported("A joint does not exist"));

    // The joints are looked up before the world.
    LendWorld(m_Room, nullptr);
    ClearError();
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), 987654, revolute, 1}), -1);
    EXPECT_TRUE(Reported("A joint does not exist"));
    ClearError();
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), revolute, revolute, 1}), -1);
    EXPECT_TRUE(Reported("The current room does not have a physics world representation"));
    LendWorld(m_Room, m_pWorld);
}

TEST_F(JointTest, DeletingTwiceDoesNothingTheSecondTime)
{
    const double id = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    Call("physics_joint_delete", {id});
    EXPECT_EQ(PhysicsJoint_Find(int32_t(id)), nullptr);
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0);
    Call("physics_joint_delete", {id});
    EXPECT_TRUE(Reported(""));
    const double next = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    EXPECT_EQ(next, id + 1) << "ids are never reused";
}

TEST_F(JointTest, JointsGoWithTheirBodiesWorldsAndTheJointsAGearCouples)
{
    CInstance* c = Spawn(200, 100);
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const double prismatic =
        Call("physics_joint_prismatic_create", {A(), double(c->m_ID), 200, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double gear = Call("physics_joint_gear_create", {B(), double(c->m_ID), revolute, prismatic, 1});
    const double other = Call("physics_joint_distance_create", {B(), double(c->m_ID), 150, 100, 200, 100, 0});
    ASSERT_EQ(m_pWorld->GetWorld()->GetJointCount(), 4);

    // The gear cannot outlive a joint it couples.
    Call("physics_joint_delete", {revolute});
    EXPECT_EQ(PhysicsJoint_Find(int32_t(gear)), nullptr);
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 2);
    Step(5);

    // A body takes its joints with it.
    c->DestroyPhysicsBody();
    EXPECT_EQ(PhysicsJoint_Find(int32_t(prismatic)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(other)), nullptr);
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0);
    Step(5);

    // And a world takes all of its joints.
    const double last = Call("physics_joint_weld_create", {A(), B(), 120, 100, 0, 0, 0, 0});
    const int32_t before = PhysicsJointTable_Count();
    LendWorld(m_Room, nullptr);
    delete m_pWorld;
    m_pWorld = new CPhysicsWorld(kScale, kSpeed);
    LendWorld(m_Room, m_pWorld);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(last)), nullptr);
    EXPECT_EQ(PhysicsJointTable_Count(), before - 1);
    EXPECT_EQ(m_A->m_pPhysicsObject, nullptr);
    ClearError();
    Call("physics_joint_get_value", {last, 0});
    EXPECT_TRUE(Reported("A joint does not exist"));
}

TEST_F(JointTest, CreatorsReportWhatTheyCannotJoin)
{
    CInstance* bare = Spawn(10, 10, false);
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const struct
    {
        const char* name;
        std::vector<double> tail;
        const char* prefix;
    } creators[] = {
        {"physics_joint_distance_create", {0, 0, 0, 0, 0}, "physics_joint_distance_create"},
        {"physics_joint_rope_create", {0, 0, 0, 0, 10, 0}, "physics_rope_distance_create"},
        {"physics_joint_revolute_create", {0, 0, 0, 0, 0, 0, 0, 0, 0}, "physics_joint_revolute_create"},
        {"physics_joint_prismatic_create", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "physics_joint_prismatic_create"},
        {"physics_joint_pulley_create", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, "physics_joint_pulley_create"},
        {"physics_joint_wheel_create", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, "physics_joint_wheel_create"},
        {"physics_joint_weld_create", {0, 0, 0, 0, 0, 0}, "physics_joint_weld_create"},
        {"physics_joint_friction_create", {0, 0, 0, 0, 0}, "physics_joint_friction_create"},
        {"physics_joint_gear_create", {revolute, revolute, 1}, "physics_joint_gear_create"},
    };
    const int32_t joints = m_pWorld->GetWorld()->GetJointCount();
    for (const auto& c : creators)
    {
        auto args = [&](double first, double second)
        {
            std::vector<double> all{first, second};
            all.insert(all.end(), c.tail.begin(), c.tail.end());
            return all;
        };
        ClearError();
        EXPECT_EQ(Call(c.name, args(123456, B())), -1) << c.name;
        EXPECT_TRUE(Reported("Unable to find instance: 123456")) << c.name;
        ClearError();
        EXPECT_EQ(Call(c.name, args(A(), 99.6)), -1) << c.name;
        EXPECT_TRUE(Reported("Unable to find instance: 100")) << c.name << ": rounded, an object index naming none";
        ClearError();
        EXPECT_EQ(Call(c.name, args(A(), double(bare->m_ID))), -1) << c.name;
        EXPECT_TRUE(
            Reported(std::string(c.prefix) + ": An instance does not have an associated physics representation"))
            << c.name;

        LendWorld(*Run_Room, nullptr);
        ClearError();
        EXPECT_EQ(Call(c.name, args(A(), B())), -1) << c.name;
        EXPECT_TRUE(Reported("The current room does not have a physics world representation")) << c.name;
        ClearError();
        EXPECT_EQ(Call(c.name, args(A(), double(bare->m_ID))), -1) << c.name;
        EXPECT_TRUE(Reported("The current room does not have a physics world representation")) << c.name;
        LendWorld(*Run_Room, m_pWorld);
    }
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), joints);

    for (const char* name : {"physics_joint_get_value", "physics_joint_enable_motor"})
    {
        ClearError();
        Call(name, {424242, 0});
        EXPECT_TRUE(Reported("A joint does not exist")) << name;
    }
    ClearError();
    Call("physics_joint_set_value", {424242, 7, 1});
    EXPECT_TRUE(Reported("A joint does not exist"));
}

// The physics library stops the process on these; the game gets the library's check as a report (with the
// hook's blank after it) and no joint, or an unchanged one.
TEST_F(JointTest, InputsTheLibraryWouldStopOnAreReportedAndRefused)
{
    const struct
    {
        const char* name;
        std::vector<double> args;
        const char* check;
    } creators[] = {
        {"physics_joint_revolute_create", {B(), B(), 150, 100, 0, 0, 0, 0, 0, 0, 0}, "def->bodyA != def->bodyB"},
        {"physics_joint_distance_create", {-1, -1, 100, 100, 150, 100, 0}, "def->bodyA != def->bodyB"},
        {"physics_joint_prismatic_create",
         {A(), B(), 150, 100, 1, 0, 10, -10, 1, 0, 0, 0, 0},
         "m_lowerTranslation <= m_upperTranslation"},
        {"physics_joint_pulley_create", {A(), B(), 100, 0, 150, 0, 0, 0, 0, 0, 0, 0}, "ratio > b2_epsilon"},
        {"physics_joint_pulley_create", {A(), B(), 100, 0, 150, 0, 0, 0, 0, 0, -1, 0}, "ratio > b2_epsilon"},
    };
    for (const auto& c : creators)
    {
        ClearError();
        EXPECT_EQ(Call(c.name, c.args, m_B, m_B), -1) << c.name;
        EXPECT_TRUE(Reported(std::string(c.check) + " ")) << c.name;
        EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0) << c.name;
    }

    // Prismatic limits that are off may come in any order.
    ClearError();
    EXPECT_GT(Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, 10, -10, 0, 0, 0, 0, 0}), 0);
    EXPECT_TRUE(Reported(""));

    // A gear can only turn bodies that move: here the revolute joint's second body is the static ground.
    CInstance* c = Spawn(200, 100);
    const double turning = Call("physics_joint_revolute_create", {B(), A(), 150, 100, 0, 0, 0, 0, 0, 0, 0});
    const double sliding =
        Call("physics_joint_prismatic_create", {A(), double(c->m_ID), 200, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const int32_t joints = m_pWorld->GetWorld()->GetJointCount();
    ClearError();
    EXPECT_EQ(Call("physics_joint_gear_create", {B(), double(c->m_ID), turning, sliding, 1}), -1);
    EXPECT_TRUE(Reported("m_bodyA->m_type == b2_dynamicBody "));
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), joints);

    // Revolute limits that would cross, and negative friction bounds, leave the joint as it was.
    const double revolute = Call("physics_joint_revolute_create", {A(), B(), 120, 100, -45, 45, 1, 0, 0, 0, 0});
    const double friction = Call("physics_joint_friction_create", {A(), B(), 120, 100, 5, 6, 0});
    const struct
    {
        double joint;
        int32_t selector;
        double value;
        const char* check;
        double kept;
    } settings[] = {
        {revolute, 19, 60, "lower <= upper", -45},
        {revolute, 20, -90, "lower <= upper", 45},
        {friction, 23, -1, "b2IsValid(torque) && torque >= 0.0f", 6},
        {friction, 24, -2, "b2IsValid(force) && force >= 0.0f", 5},
        {friction, 24, 1e300, "b2IsValid(force) && force >= 0.0f", 5}, // no float holds it
    };
    for (const auto& s : settings)
    {
        ClearError();
        Call("physics_joint_set_value", {s.joint, double(s.selector), s.value});
        EXPECT_TRUE(Reported(std::string(s.check) + " ")) << s.selector;
        EXPECT_NEAR(Get(s.joint, s.selector), s.kept, 1e-4) << s.selector;
    }
    Step(5);
}

TEST_F(JointTest, NumbersBeyondTheFloatRangeMakeNoJointAndChangeNone)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    auto sound = [this]
    {
        for (int32_t i = 0; i < 20; ++i)
            m_pWorld->Step(kSpeed, false);
        const b2Vec2 at = Body(m_B)->GetPosition();
        return at.IsValid() && std::isfinite(m_B->m_X) && std::isfinite(m_B->m_Y);
    };
    // Each of these made a joint whose first steps put the body at a place that is none. Flags may be any
    // number: the last revolute has them all beyond the float range, and is made.
    constexpr double huge = 1e39;
    const struct
    {
        const char* name;
        std::vector<double> args;
        const char* prefix;
    } creators[] = {
        {"physics_joint_distance_create", {A(), B(), huge, 100, 150, 100, 0}, "physics_joint_distance_create"},
        {"physics_joint_rope_create", {A(), B(), 100, 100, 150, -huge, 80, 0}, "physics_rope_distance_create"},
        {"physics_joint_revolute_create",
         {A(), B(), 100, 100, -45, 45, 1, -huge, 1, 1, 0},
         "physics_joint_revolute_create"},
        {"physics_joint_prismatic_create",
         {A(), B(), 150, 100, 1, 0, -10, 10, 1, -huge, 1, 1, 0},
         "physics_joint_prismatic_create"},
        {"physics_joint_pulley_create",
         {A(), B(), 100, 0, 150, 0, 0, 0, 0, 0, 1e300, 0},
         "physics_joint_pulley_create"},
        {"physics_joint_wheel_create",
         {A(), B(), 150, 100, 0, 1, 1, 10, 1, huge, 0.7, 0},
         "physics_joint_wheel_create"},
        {"physics_joint_weld_create", {A(), B(), 150, 100, 10, huge, 0.7, 0}, "physics_joint_weld_create"},
        {"physics_joint_friction_create", {A(), B(), 150, 100, 5, -huge, 0}, "physics_joint_friction_create"},
    };
    for (const auto& c : creators)
    {
        ClearError();
        EXPECT_EQ(Call(c.name, c.args), -1) << c.name;
        EXPECT_TRUE(Reported(std::string(c.prefix) + ": The values must be numbers within the float range")) << c.name;
        EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0) << c.name;
        EXPECT_TRUE(sound()) << c.name;
    }
    // Degrees within the float range may have no angle in radians.
    ClearError();
    EXPECT_EQ(Call("physics_joint_weld_create", {A(), B(), 150, 100, 3e38, 4, 0.7, 0}), -1);
    EXPECT_TRUE(Reported("b2IsValid(def->referenceAngle) "));
    EXPECT_TRUE(sound());
    ClearError();
    const double revolute =
        Call("physics_joint_revolute_create", {A(), B(), 100, 100, -45, 45, huge, 10, 1, huge, huge});
    ASSERT_GT(revolute, 0);
    EXPECT_TRUE(Reported(""));
    const double prismatic =
        Call("physics_joint_prismatic_create", {A(), B(), 150, 100, 1, 0, -10, 10, 0, 10, 1, 1, 0});
    const double turning = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 10, 1, 1, 0});
    ClearError();
    EXPECT_EQ(Call("physics_joint_gear_create", {A(), B(), turning, prismatic, -huge}), -1);
    EXPECT_TRUE(Reported("physics_joint_gear_create: The values must be numbers within the float range"));

    // Set by selector, such a value is reported and the joint keeps its own.
    const double distance = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    const double wheel = Call("physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 1, 10, 1, 4, 0.7, 0});
    const double weld = Call("physics_joint_weld_create", {A(), B(), 150, 100, 10, 4, 0.7, 0});
    const struct
    {
        double joint;
        int32_t selector;
        double value;
    } settings[] = {
        {distance, 18, huge}, {revolute, 10, -huge}, {prismatic, 14, -huge}, {wheel, 10, -huge},
        {wheel, 17, -huge},   {wheel, 18, huge},     {weld, 18, huge},       {revolute, 7, huge},
        {distance, 15, huge}, {revolute, 19, -huge},
    };
    for (const auto& s : settings)
    {
        const double before = Get(s.joint, s.selector);
        ClearError();
        Call("physics_joint_set_value", {s.joint, double(s.selector), s.value});
        EXPECT_TRUE(Reported("b2IsValid(value) ")) << s.selector;
        EXPECT_NEAR(Get(s.joint, s.selector), before, 1e-3) << s.selector;
    }
    EXPECT_TRUE(sound());
    // A flag is only compared.
    ClearError();
    Call("physics_joint_set_value", {revolute, 21, huge});
    EXPECT_TRUE(Reported(""));
    EXPECT_EQ(Get(revolute, 21), 1);
}

// A frequency within the float range can still weigh the bodies into a stiffness beyond it (1e20 Hz on
// bodies of a kilogram): such a spring makes no joint, or leaves the joint's own.
TEST_F(JointTest, ASpringTooStiffForTheFloatRangeMakesNoJointAndChangesNone)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    auto sound = [this]
    {
        for (int32_t i = 0; i < 20; ++i)
            m_pWorld->Step(kSpeed, false);
        const b2Vec2 at = Body(m_B)->GetPosition();
        return at.IsValid() && std::isfinite(Body(m_B)->GetAngle()) && std::isfinite(m_B->m_Y);
    };
    ClearError();
    EXPECT_EQ(Call("physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 1e20, 0.7, 0}), -1);
    EXPECT_TRUE(Reported("b2IsValid(def->stiffness) "));
    ClearError();
    EXPECT_EQ(Call("physics_joint_weld_create", {A(), B(), 150, 100, 10, 1e20, 0.7, 0}), -1);
    EXPECT_TRUE(Reported("b2IsValid(def->stiffness) "));
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0);
    EXPECT_TRUE(sound());

    const double distance = Call("physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0});
    const double wheel = Call("physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 4, 0.7, 0});
    const double weld = Call("physics_joint_weld_create", {A(), B(), 150, 100, 10, 4, 0.7, 0});
    for (const double joint : {distance, wheel, weld})
    {
        const double before = Get(joint, 18);
        ClearError();
        Call("physics_joint_set_value", {joint, 18, 1e20});
        EXPECT_TRUE(Reported("b2IsValid(stiffness) ")) << joint;
        EXPECT_EQ(Get(joint, 18), before) << joint;
        EXPECT_TRUE(sound()) << joint;
    }
    // A damping ratio of any size within the float range only damps.
    ClearError();
    Call("physics_joint_set_value", {weld, 17, 3e38});
    EXPECT_TRUE(Reported(""));
    EXPECT_TRUE(sound());
}

// A damping ratio below 0 drives a spring on instead of holding it back: the library's spring of one put the
// body at a place that is none within a few frames, or spun a weld up to the fastest turn a step allows. Such a
// spring makes no joint, and setting one keeps the joint's own; a ratio without a spring waits unused, and a
// frequency that would make a spring of it is refused.
TEST_F(JointTest, ASpringThatDampsBelowZeroMakesNoJointAndChangesNone)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    const char* check = "dampingRatio >= 0.0f ";
    // The body is let go where it was made, turning a little; it stays sound when 60 frames leave it at a
    // place, turning slowly.
    auto release = [this]
    {
        Body(m_B)->SetTransform(b2Vec2(15.0f, 10.0f), 0.0f);
        Body(m_B)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        Body(m_B)->SetAngularVelocity(1.0f);
    };
    auto sound = [this]
    {
        for (int32_t i = 0; i < 60; ++i)
            m_pWorld->Step(kSpeed, false);
        return Body(m_B)->GetPosition().IsValid() && std::fabs(Body(m_B)->GetAngularVelocity()) < 10.0f;
    };
    const struct
    {
        const char* name;
        std::vector<double> args;
    } creators[] = {
        {"physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 5, -5, 0}},
        {"physics_joint_weld_create", {A(), B(), 150, 100, 0, 2, -1, 0}},
    };
    for (const auto& c : creators)
    {
        release();
        ClearError();
        const double id = Call(c.name, c.args);
        EXPECT_EQ(id, -1) << c.name;
        EXPECT_TRUE(Reported(check)) << c.name;
        EXPECT_TRUE(sound()) << c.name;
        Call("physics_joint_delete", {id});
    }

    const struct
    {
        const char* name;
        std::vector<double> args;
        double ratio;
    } springs[] = {
        {"physics_joint_distance_create", {A(), B(), 100, 100, 150, 100, 0}, -1},
        {"physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 5, 0.7, 0}, -5},
        {"physics_joint_weld_create", {A(), B(), 150, 100, 0, 2, 0.5, 0}, -1},
    };
    for (const auto& s : springs)
    {
        release();
        const double joint = Call(s.name, s.args);
        if (Get(joint, 18) == 0) Call("physics_joint_set_value", {joint, 18, 5});
        const double before = Get(joint, 17);
        ClearError();
        Call("physics_joint_set_value", {joint, 17, s.ratio});
        EXPECT_TRUE(Reported(check)) << s.name;
        EXPECT_EQ(Get(joint, 17), before) << s.name;
        EXPECT_TRUE(sound()) << s.name;
        Call("physics_joint_delete", {joint});
    }

    release();
    ClearError();
    const double slack = Call("physics_joint_wheel_create", {A(), B(), 150, 100, 0, 1, 0, 0, 0, 0, -5, 0});
    EXPECT_GT(slack, 0);
    EXPECT_TRUE(Reported(""));
    EXPECT_EQ(Get(slack, 17), -5);
    Call("physics_joint_set_value", {slack, 18, 5});
    EXPECT_TRUE(Reported(check));
    EXPECT_EQ(Get(slack, 18), 0);
    EXPECT_TRUE(sound());
}

// A friction joint's bounds below 0 drive its bodies instead of holding them back: the library's step of one
// spun the body up to the fastest turn a step allows. The creator refuses them with the check its setters make.
TEST_F(JointTest, AFrictionJointBoundedBelowZeroIsRefused)
{
    const struct
    {
        double force, torque;
        const char* check;
    } cases[] = {
        {5, -5, "b2IsValid(torque) && torque >= 0.0f "},
        {-5, 5, "b2IsValid(force) && force >= 0.0f "},
    };
    for (const auto& c : cases)
    {
        Body(m_B)->SetTransform(b2Vec2(15.0f, 10.0f), 0.0f);
        Body(m_B)->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
        Body(m_B)->SetAngularVelocity(1.0f);
        ClearError();
        const double id = Call("physics_joint_friction_create", {A(), B(), 150, 100, c.force, c.torque, 0});
        EXPECT_EQ(id, -1) << c.check;
        EXPECT_TRUE(Reported(c.check));
        for (int32_t i = 0; i < 60; ++i)
            m_pWorld->Step(kSpeed, false);
        EXPECT_LT(std::fabs(Body(m_B)->GetAngularVelocity()), 2.0f) << c.check;
        EXPECT_LT(Body(m_B)->GetLinearVelocity().Length(), 2.0f) << c.check;
        Call("physics_joint_delete", {id});
    }
    EXPECT_GT(Call("physics_joint_friction_create", {A(), B(), 150, 100, 0, 0, 0}), 0) << "bounds of 0 hold nothing";
}

// A gear or pulley weighs one side by its ratio squared and holds the other side plus the ratio times the
// first: a ratio within the float range that takes either past it makes no joint.
TEST_F(JointTest, ARatioThatWeighsPastTheFloatRangeMakesNoGearOrPulley)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    CInstance* c = Spawn(200, 100);
    auto sound = [this, c]
    {
        for (int32_t i = 0; i < 20; ++i)
            m_pWorld->Step(kSpeed, false);
        for (const CInstance* instance : {m_B, c})
            if (!Body(instance)->GetPosition().IsValid() || !std::isfinite(Body(instance)->GetAngle())) return false;
        return true;
    };
    const double turning = Call("physics_joint_revolute_create", {A(), B(), 150, 100, 0, 0, 0, 10, 1, 1, 0});
    const double sliding =
        Call("physics_joint_prismatic_create", {A(), double(c->m_ID), 200, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(sound()); // the slider has fallen some way along its axis
    const int32_t joints = m_pWorld->GetWorld()->GetJointCount();
    ClearError();
    EXPECT_EQ(Call("physics_joint_gear_create", {B(), double(c->m_ID), turning, sliding, 3e38}), -1);
    EXPECT_TRUE(Reported("b2IsValid(ratio * ratio) && b2IsValid(coordinateA + ratio * coordinateB) "));
    ClearError();
    EXPECT_EQ(Call("physics_joint_pulley_create", {A(), B(), 100, 0, 150, 0, 0, 0, 0, 0, 3e38, 0}), -1);
    EXPECT_TRUE(Reported("b2IsValid(ratio * ratio) && b2IsValid(lengthA + ratio * lengthB) "));
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), joints);
    EXPECT_TRUE(sound());

    // Short of that, the ratio only weighs.
    ClearError();
    EXPECT_GT(Call("physics_joint_gear_create", {B(), double(c->m_ID), turning, sliding, 1e19}), 0);
    EXPECT_GT(Call("physics_joint_pulley_create", {A(), B(), 100, 0, 150, 0, 0, 0, 0, 0, 1e19, 0}), 0);
    EXPECT_TRUE(Reported(""));
    EXPECT_TRUE(sound());
}

TEST_F(JointTest, InstancesAreNamedBySelfOtherObjectOrId)
{
    // Self and other.
    const double id = Call("physics_joint_distance_create", {-1, -2, 100, 100, 150, 100, 0}, m_A, m_B);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Joint(id)->GetBodyA(), Body(m_A));
    EXPECT_EQ(Joint(id)->GetBodyB(), Body(m_B));

    // An object index names its first instance, even one marked for deletion.
    m_A->m_Marked = 1;
    const double byObject = Call("physics_joint_distance_create", {double(m_ObjectIndex), B(), 100, 100, 150, 100, 0});
    ASSERT_GT(byObject, 0);
    EXPECT_EQ(Joint(byObject)->GetBodyA(), Body(m_A));
    m_A->m_Marked = 0;
}
} // namespace

// A joint whose anchor lies far from its body's centre, held to a length the bodies are far from, took all of
// it in at once: the body turned through thousands of turns in one step, and a weld on the same body then put
// every body of the island, the static ones first, at a place that is none. It is taken in a step at a time.
TEST_F(JointTest, AFarAnchorAwayFromItsLengthNextToAWeldKeepsEveryBodyInPlace)
{
    CInstance* c = Spawn(160, 100, true, 0.0f); // static
    CInstance* d = Spawn(190, 100);
    const double cd[] = {double(c->m_ID), double(d->m_ID)};
    const struct
    {
        const char* name;
        std::vector<double> args;
        int32_t selector; // set to value after the joint is made, unless -1
        double value;
    } joints[] = {
        {"physics_joint_rope_create", {cd[1], cd[0], 100002, 2, 1, 0.5, 10, 0}, -1, 0},
        {"physics_joint_rope_create", {cd[0], cd[1], 1, 0.5, 100002, 2, 10, 0}, -1, 0},
        {"physics_joint_distance_create", {cd[1], cd[0], 100002, 2, 1, 0.5, 0}, 15, 100},
        {"physics_joint_distance_create", {cd[1], cd[0], 100002, 2, 1, 0.5, 0}, 15, 0.1},
    };
    for (const auto& j : joints)
    {
        Body(d)->SetTransform(b2Vec2(19.0f, 10.0f), 0.0f);
        ClearError();
        const double id = Call(j.name, j.args);
        ASSERT_GT(id, 0) << j.name;
        if (j.selector >= 0) Call("physics_joint_set_value", {id, double(j.selector), j.value});
        const double weld = Call("physics_joint_weld_create", {A(), cd[1], 1, 4, 1, 0, 10, 0});
        EXPECT_TRUE(Reported("")) << j.name;
        for (int32_t i = 0; i < 30; ++i)
            m_pWorld->Step(kSpeed, false);
        for (const CInstance* instance : {m_A, m_B, c, d})
        {
            EXPECT_TRUE(Body(instance)->GetPosition().IsValid() && std::isfinite(Body(instance)->GetAngle()))
                << j.name << " " << j.value;
            EXPECT_TRUE(std::isfinite(instance->m_X) && std::isfinite(instance->m_Y)) << j.name << " " << j.value;
        }
        EXPECT_NEAR(Body(m_A)->GetPosition().x, 10.0f, 1e-4) << "the static ground stays where it is";
        EXPECT_LT(std::fabs(Body(d)->GetAngle()), 1.0f) << j.name << ": turned a little at most";
        Call("physics_joint_delete", {id});
        Call("physics_joint_delete", {weld});
    }
}

// Stretched far past its maximum, a rope takes its bodies in by a little each step, and keeps its own maximum.
TEST_F(JointTest, AStretchedRopeTakesItsBodiesInAStepAtATime)
{
    const double rope = Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, 10, 0});
    Body(m_B)->SetTransform(b2Vec2(25.0f, 10.0f), 0.0f); // 15 metres from the ground's anchor
    m_pWorld->Step(kSpeed, false);
    EXPECT_GT(Body(m_B)->GetPosition().x, 24.0f) << "not all of it at once";
    EXPECT_LT(Body(m_B)->GetPosition().x, 25.0f);
    EXPECT_NEAR(Get(rope, 22), 10, 1e-4);
    for (int32_t i = 0; i < 300; ++i)
        m_pWorld->Step(kSpeed, false);
    EXPECT_NEAR(Body(m_B)->GetPosition().x, 11.0f, 0.01f) << "held at its maximum in the end";
    EXPECT_NEAR(Get(rope, 22), 10, 1e-4);
}

// A rope shorter than nothing was made, and held its bodies together as one of length 0.
TEST_F(JointTest, ARopeOfNegativeLengthIsRefused)
{
    ClearError();
    EXPECT_EQ(Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, -10, 0}), -1);
    EXPECT_TRUE(Reported("def->maxLength >= 0.0f "));
    EXPECT_EQ(m_pWorld->GetWorld()->GetJointCount(), 0);

    const double rope = Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, 80, 0});
    ClearError();
    Call("physics_joint_set_value", {rope, 22, -1});
    EXPECT_TRUE(Reported("maxLength >= 0.0f "));
    EXPECT_NEAR(Get(rope, 22), 80, 1e-4);
    ClearError();
    EXPECT_GT(Call("physics_joint_rope_create", {A(), B(), 100, 100, 150, 100, 0, 0}), 0) << "a rope of 0 holds";
    EXPECT_TRUE(Reported(""));
}

// An anchor farther from its body than any length a joint reaches (100 km) made a joint whose first steps put
// its bodies at a place that is none: a weld's from 1e9 metres, the others' from about 1e19. It makes no joint.
TEST_F(JointTest, AnAnchorFarBeyondItsBodyMakesNoJoint)
{
    m_pWorld->SetGravity(0.0f, 10.0f);
    constexpr double far = 1e26; // pixels
    const struct
    {
        const char* name;
        std::vector<double> args;
    } creators[] = {
        {"physics_joint_weld_create", {A(), B(), 1e10, 100, 0, 0, 0, 0}},
        {"physics_joint_weld_create", {A(), B(), far, 100, 0, 0, 0, 0}},
        {"physics_joint_distance_create", {A(), B(), far, 100, 150, 100, 0}},
        {"physics_joint_distance_create", {A(), B(), 100, 100, 150, far, 0}},
        {"physics_joint_rope_create", {A(), B(), far, 100, 150, 100, 10, 0}},
        {"physics_joint_revolute_create", {A(), B(), far, far, 0, 0, 0, 0, 0, 0, 0}},
        {"physics_joint_prismatic_create", {A(), B(), far, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"physics_joint_wheel_create", {A(), B(), far, 100, 0, 1, 0, 0, 0, 4, 0.7, 0}},
        {"physics_joint_friction_create", {A(), B(), far, 100, 1, 1, 0}},
        {"physics_joint_pulley_create", {A(), B(), 100, 0, 150, 0, 0, 0, 1e10, 0, 1, 0}},
        {"physics_joint_pulley_create", {A(), B(), 100, 0, 150, far, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : creators)
    {
        // Each case starts from sound bodies.
        Body(m_A)->SetTransform(b2Vec2(10.0f, 10.0f), 0.0f);
        Body(m_B)->SetTransform(b2Vec2(15.0f, 10.0f), 0.0f);
        Body(m_B)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        Body(m_B)->SetAngularVelocity(0.0f);
        ClearError();
        const double id = Call(c.name, c.args);
        EXPECT_EQ(id, -1) << c.name << " " << c.args[2];
        EXPECT_TRUE(Reported("b2Distance(anchor, body->GetPosition()) <= 100000.0f ")) << c.name;
        for (int32_t i = 0; i < 30; ++i)
            m_pWorld->Step(kSpeed, false);
        for (const CInstance* instance : {m_A, m_B})
            EXPECT_TRUE(Body(instance)->GetPosition().IsValid() && std::isfinite(Body(instance)->GetAngle()))
                << c.name << " " << c.args[2];
        Call("physics_joint_delete", {id});
    }
}
