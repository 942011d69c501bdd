// The physics variables: refused without a body or, for the scaled ones, without the room's world; pixels,
// degrees and steps converted to and from the body's metres and radians.
#include "BuiltinWorld.h"

#include "Files/Physics/PhysicsWorld.h"
#include "tests/Physics/LendWorld.h"

#include <box2d/box2d.h>

namespace
{
class PhysicsVariables : public BuiltinWorld
{
protected:
    void SetUp() override
    {
        BuiltinWorld::SetUp();
        m_Self = Spawn();
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(2.0f, 3.0f);
        def.angle = 3.1415927410125732f / 2.0f;
        m_pBody = m_World.CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half sizes, so this is a 2 by 2 metre box; at density 1 its mass is 4,
        // which makes the mass read greater than 0.
        box.SetAsBox(1.0f, 1.0f);
        m_pBody->CreateFixture(&box, 1.0f);
        m_Object.m_pBody = m_pBody;
        m_Physics.m_PixelToMetre = 0.1f;
        m_Room.m_Speed = 30;
    }
    void TearDown() override
    {
        // The instance and the room only borrow members of this fixture, so both pointers are
        // cleared before the base class tears down what it owns.
        m_Self->m_pPhysicsObject = nullptr;
        LendWorld(m_Room, nullptr);
        BuiltinWorld::TearDown();
    }

    void Attach(bool withWorld)
    {
        m_Self->m_pPhysicsObject = &m_Object;
        LendWorld(m_Room, withWorld ? &m_Physics : nullptr);
    }

    // The Box2D world owns the body. It is never stepped here, so its gravity does not disturb the
    // velocities the tests set.
    b2World m_World{b2Vec2(0.0f, 10.0f)};
    b2Body* m_pBody = nullptr;
    CPhysicsObject m_Object;
    CPhysicsWorld m_Physics{0.1f, 30};
    CInstance* m_Self = nullptr;
};

TEST_F(PhysicsVariables, WithoutABodyNothingIsReadOrWritten)
{
    // The world is lent but no body is attached, so a refusal here can only come from the missing
    // body.
    LendWorld(m_Room, &m_Physics);
    for (const char* name : {"phy_speed_x", "phy_rotation", "phy_mass", "phy_bullet", "phy_position_x"})
    {
        RValue result{};
        result.val = 42.0;
        EXPECT_FALSE(Read(name, &result, m_Self)) << name;
        EXPECT_EQ(result.val, 42.0) << name << ": the result is untouched";
        EXPECT_FALSE(Write(name, 1, m_Self)) << name;
    }
    EXPECT_EQ(Real("phy_collision_points", m_Self), 0) << "the contact count needs the world, not a body";
}

TEST_F(PhysicsVariables, WithoutAWorldOnlyTheUnscaledVariablesWork)
{
    // The body is there but the scale is not. Anything in pixels is refused, while the angle, the
    // mass and the body type can still be read: half pi radians gives 90.
    Attach(false);
    for (const char* name : {"phy_position_x", "phy_linear_velocity_y", "phy_speed_x", "phy_com_x", "phy_speed",
                             "phy_position_xprevious", "phy_collision_points"})
    {
        RValue result{};
        result.val = 42.0;
        EXPECT_FALSE(Read(name, &result, m_Self)) << name;
        EXPECT_EQ(result.val, 42.0) << name;
    }
    EXPECT_FALSE(Write("phy_position_x", 1, m_Self));
    EXPECT_EQ(Real("phy_rotation", m_Self), 90);
    EXPECT_EQ(Real("phy_dynamic", m_Self), 1);
    EXPECT_EQ(Real("phy_kinematic", m_Self), 0);
    EXPECT_GT(Real("phy_mass", m_Self), 0);
}

TEST_F(PhysicsVariables, PositionsAndVelocitiesAreInPixelsAndSteps)
{
    Attach(true);
    EXPECT_NEAR(Real("phy_position_x", m_Self), 20.0, 1e-5);
    EXPECT_NEAR(Real("phy_position_y", m_Self), 30.0, 1e-5);
    // 50 pixels * 0.1 = 5 metres. Box2D sets both coordinates at once, so the setter has to pass
    // the current y back in.
    EXPECT_TRUE(Write("phy_position_x", 50, m_Self));
    EXPECT_FLOAT_EQ(m_pBody->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(m_pBody->GetPosition().y, 3.0f) << "the other coordinate is kept";

    EXPECT_TRUE(Write("phy_linear_velocity_x", 30, m_Self));
    EXPECT_FLOAT_EQ(m_pBody->GetLinearVelocity().x, 3.0f);
    EXPECT_NEAR(Real("phy_speed_x", m_Self), 1.0, 1e-5) << "30 pixels a second at 30 steps a second";
    // 2 pixels a step * 30 steps * 0.1 = 6 metres a second. With x at 1 pixel a step, the combined
    // speed is the square root of 1 + 4.
    EXPECT_TRUE(Write("phy_speed_y", 2, m_Self));
    EXPECT_FLOAT_EQ(m_pBody->GetLinearVelocity().y, 6.0f);
    EXPECT_FLOAT_EQ(m_pBody->GetLinearVelocity().x, 3.0f);
    EXPECT_NEAR(Real("phy_speed", m_Self), std::sqrt(5.0), 1e-5);

    EXPECT_TRUE(Write("phy_rotation", 45, m_Self));
    EXPECT_NEAR(Real("phy_rotation", m_Self), 45.0, 1e-4);
    // Angular velocity is in degrees a second, not a step: 180 becomes pi radians a second.
    EXPECT_TRUE(Write("phy_angular_velocity", 180, m_Self));
    EXPECT_NEAR(m_pBody->GetAngularVelocity(), 3.14159274f, 1e-5);

    // The previous position is kept in metres on the physics object, not on the body: 1.5 / 0.1 =
    // 15 pixels.
    m_Object.m_PreviousX = 1.5f;
    EXPECT_NEAR(Real("phy_position_xprevious", m_Self), 15.0, 1e-5);
}

TEST_F(PhysicsVariables, BodyFlagsAndDampingGoToTheBody)
{
    Attach(true);
    Write("phy_bullet", 0.6, m_Self);
    EXPECT_TRUE(m_pBody->IsBullet());
    EXPECT_EQ(Real("phy_bullet", m_Self), 1);
    // Exactly 0.5 counts as off, and it must clear the flag that 0.6 has just set.
    Write("phy_bullet", 0.5, m_Self);
    EXPECT_FALSE(m_pBody->IsBullet());
    Write("phy_fixed_rotation", 1, m_Self);
    EXPECT_TRUE(m_pBody->IsFixedRotation());
    Write("phy_active", 0, m_Self);
    EXPECT_FALSE(m_pBody->IsEnabled());
    EXPECT_EQ(Real("phy_active", m_Self), 0);
    Write("phy_linear_damping", 0.1, m_Self);
    EXPECT_EQ(Real("phy_linear_damping", m_Self), Single(0.1));
    // phy_sleeping is read-only, so the body is put to sleep through Box2D directly.
    m_pBody->SetAwake(false);
    EXPECT_EQ(Real("phy_sleeping", m_Self), 1);
    EXPECT_EQ(Real("phy_collision_points", m_Self), 0) << "no collision is being processed";
    RValue result{};
    // With a contact count of 0 even index 0 is out of range, so the read is refused instead of
    // giving 0.
    EXPECT_FALSE(Read("phy_collision_x", &result, m_Self, 0));
}
} // namespace
