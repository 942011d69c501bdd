// Speed and direction stay coupled to the motion vector, with derived values snapped to whole numbers.
#include "tests/Run/InstanceTestSupport.h"

#include <cmath>

using InstanceMotion = InstanceFixture;

// The constructor seeds the start and previous positions from the point it is given, so a new
// instance has not moved yet. Of the defaults, -1 stands for no path, no layer and an alarm that
// is off, while scale and speed factors start at 1.
TEST_F(InstanceMotion, DefaultsOfANewInstance)
{
    auto i = Make(10.5f, -3.0f, 100007);
    EXPECT_EQ(i->m_ID, 100007);
    EXPECT_EQ(i->m_XStart, 10.5f);
    EXPECT_EQ(i->m_YPrevious, -3.0f);
    EXPECT_EQ(i->m_GravityDirection, 270.0f);
    EXPECT_EQ(i->m_ImageBlend, 0xFFFFFFu);
    EXPECT_EQ(i->m_PathIndex, -1);
    EXPECT_EQ(i->m_PathScale, 1.0f);
    EXPECT_EQ(i->m_TimelineSpeed, 1.0f);
    EXPECT_EQ(i->m_MouseState, 2);
    EXPECT_EQ(i->m_LayerID, -1);
    // The box starts out dirty, as it has not been measured yet; code that reads it has to compute
    // it first.
    EXPECT_EQ(i->m_BBoxDirty, 1);
    EXPECT_EQ(i->m_ObjectKind, OBJECT_KIND_INSTANCE);
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a)
        EXPECT_EQ(i->GetAlarm(a), -1);
}

TEST_F(InstanceMotion, MotionVectorGivesDirectionAndSpeed)
{
    struct Case
    {
        float h, v, direction, speed;
    } cases[] = {
        {3, -4, 53.1301f, 5}, {3, 4, 306.8699f, 5}, {0, 5, 270, 5}, {0, -5, 90, 5}, {0, 0, 0, 0}, {-2, 0, 180, 2},
    };
    for (const Case& c : cases)
    {
        auto i = Make();
        i->SetHSpeed(1.0f); // leave 0 so that the pair below always changes something
        i->SetHSpeed(c.h);
        i->SetVSpeed(c.v);
        EXPECT_NEAR(i->m_Direction, c.direction, 1e-3) << c.h << "," << c.v;
        // The speed is compared exactly, because the square root for (3, 4) has to come out as a
        // whole 5 after snapping; the direction is only near its value.
        EXPECT_EQ(i->m_Speed, c.speed) << c.h << "," << c.v;
    }
}

TEST_F(InstanceMotion, DirectionAndSpeedGiveASnappedVector)
{
    auto i = Make();
    i->SetSpeed(2.0f);
    i->SetDirection(90.0f);
    EXPECT_EQ(i->m_HSpeed, 0.0f) << "the cosine's -8.7e-8 must snap to 0";
    // Up is negative: the vertical part is minus the sine times the speed, here -1 * 2.
    EXPECT_EQ(i->m_VSpeed, -2.0f);
    i->SetDirection(180.0f);
    EXPECT_EQ(i->m_HSpeed, -2.0f);
    EXPECT_EQ(i->m_VSpeed, 0.0f);
}

// Values are compared bit for bit. For 13 degrees the vector is (10 * cos 13, -10 * sin 13),
// worked out in double and cut to a float once at the end.
TEST_F(InstanceMotion, TheVectorTakesTheCosineAndSineRoundedOnceToAFloat)
{
    // At these angles the single-precision routines answer one bit away from the rounded double result.
    struct Case
    {
        float direction, h, v;
    } cases[] = {
        {13.0f, 9.74370098f, -2.24951053f}, {6.1f, 9.9433794f, -1.06264067f}, {45.4f, 7.02153015f, -7.12026119f}};
    for (const Case& c : cases)
    {
        auto i = Make();
        i->SetSpeed(10.0f);
        i->SetDirection(c.direction);
        EXPECT_EQ(i->m_HSpeed, c.h) << c.direction;
        EXPECT_EQ(i->m_VSpeed, c.v) << c.direction;

        // Motion added to an instance at rest must give the same bits as setting speed and
        // direction, so both routes have to round alike.
        auto pushed = Make();
        pushed->AddMotion(c.direction, 10.0f);
        EXPECT_EQ(pushed->m_HSpeed, c.h) << "motion_add " << c.direction;
        EXPECT_EQ(pushed->m_VSpeed, c.v) << "motion_add " << c.direction;
    }
}

TEST_F(InstanceMotion, SnapOnlyWithinATenThousandth)
{
    EXPECT_EQ(Instance_Snap(2.00005f), 2.0f);
    EXPECT_EQ(Instance_Snap(-0.00009f), 0.0f);
    EXPECT_EQ(Instance_Snap(2.0002f), 2.0002f);
    EXPECT_EQ(Instance_Snap(0.4999f), 0.4999f);
}

TEST_F(InstanceMotion, DirectionWrapsIntoOneTurn)
{
    // A negative angle ends up in the turn as well: -30 becomes 330, and whole turns become 0. A
    // float holds 1.0e9 exactly, and its remainder is 280; taking off 360 again and again would
    // lose it to rounding at that size.
    struct Case
    {
        float in, out;
    } cases[] = {{-30, 330}, {720, 0}, {360, 0}, {-720, 0}, {45, 45}, {1.0e9f, std::fmod(1.0e9f, 360.0f)}};
    for (const Case& c : cases)
    {
        auto i = Make();
        i->SetDirection(c.in);
        EXPECT_EQ(i->m_Direction, c.out) << c.in;
    }
}

TEST_F(InstanceMotion, WritingTheSameValueChangesNothing)
{
    auto i = Make();
    // Both values lie within the snapping distance of 1, so any recalculation would show as a
    // change to exactly 1.
    i->m_Speed = 1.00001f; // not snapped, as a direct write would leave it
    i->m_HSpeed = 0.99999f;
    i->m_BBoxDirty = 0;
    i->SetSpeed(1.00001f);
    i->SetHSpeed(0.99999f);
    i->SetVSpeed(0.0f);
    EXPECT_EQ(i->m_Speed, 1.00001f);
    EXPECT_EQ(i->m_HSpeed, 0.99999f);
    EXPECT_EQ(i->m_BBoxDirty, 0);
}

// Friction works on the size of the speed, whatever its sign. With 3 against a speed of 1 or -1
// the result would cross zero, so it stops at 0; 5 less 1.5 leaves 3.5.
TEST_F(InstanceMotion, FrictionStopsWithoutReversing)
{
    for (float speed : {1.0f, -1.0f})
    {
        auto i = Make();
        i->SetDirection(0.0f);
        i->SetSpeed(speed);
        i->m_Friction = 3.0f;
        i->ApplyFrictionGravity();
        EXPECT_EQ(i->m_Speed, 0.0f) << speed;
        EXPECT_EQ(i->m_HSpeed, 0.0f) << speed;
    }
    auto i = Make();
    i->SetSpeed(5.0f);
    i->m_Friction = 1.5f;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->m_Speed, 3.5f);
}

// The direction is left at its default of 270, straight down, so two steps of 0.5 add up to a
// vertical speed of 1. Speed and direction follow from the new vector.
TEST_F(InstanceMotion, GravityAddsAlongItsDirection)
{
    auto i = Make();
    i->m_Gravity = 0.5f;
    i->ApplyFrictionGravity();
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->m_VSpeed, 1.0f);
    EXPECT_NEAR(i->m_HSpeed, 0.0f, 1e-6);
    EXPECT_EQ(i->m_Direction, 270.0f);
    EXPECT_EQ(i->m_Speed, 1.0f);
}

// Valid alarm indices run from 0 to 11. A write to 12 or -1 is dropped, and a read there gives -1,
// the same answer as for an alarm that is off.
TEST_F(InstanceMotion, AlarmsOutsideTheTwelveReadOffAndIgnoreWrites)
{
    auto i = Make();
    i->SetAlarm(11, 7);
    i->SetAlarm(12, 9);
    i->SetAlarm(-1, 9);
    EXPECT_EQ(i->GetAlarm(11), 7);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
    // Path positions are held between 0 and 1: 1.5 becomes 1 and -0.5 becomes 0.
    i->SetPathPosition(1.5f);
    EXPECT_EQ(i->m_PathPosition, 1.0f);
    i->SetPathPositionPrevious(-0.5f);
    EXPECT_EQ(i->m_PathPositionPrevious, 0.0f);
}

TEST_F(InstanceMotion, SettersDirtyTheBoxOnlyOnChange)
{
    auto i = Make(4.0f, 5.0f);
    i->m_BBoxDirty = 0;
    // Each of these writes repeats the value the instance already has, so the cleared flag must
    // survive them all.
    i->SetPosition(4.0f, 5.0f);
    i->SetImageAngle(0.0f);
    i->SetImageXScale(1.0f);
    i->SetMaskIndex(-1);
    EXPECT_EQ(i->m_BBoxDirty, 0);
    // A change in one coordinate is enough to make the box stale.
    i->SetPosition(4.0f, 6.0f);
    EXPECT_EQ(i->m_BBoxDirty, 1);
}
