// Motion by rule: to contact, outside, bounce, snap, wrap, towards a point, random free places, and the
// motion and path built-ins on self.
#include "CommandTestSupport.h"

#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace CommandTest
{
namespace
{
using Motion = CommandWorld;

TEST_F(Motion, ContactStopsOnePixelShortOfTheWallAndNeverStartsFromABlockedPlace)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_WALL, 100, 0);
    Call("move_contact_solid", self, {0, 0});
    EXPECT_EQ(self->m_X, 84.0f) << "box 84..99 ends just before the wall at 100";
    EXPECT_EQ(self->m_Y, 0.0f);

    self->SetPosition(0, 0);
    Call("move_contact_solid", self, {0, 10});
    EXPECT_EQ(self->m_X, 10.0f) << "at most maxdist steps";

    self->SetPosition(90, 0);
    Call("move_contact_solid", self, {180, 0});
    EXPECT_EQ(self->m_X, 90.0f) << "a blocked start does not move";

    self->SetPosition(0, 200);
    Call("move_contact_solid", self, {0, -5});
    EXPECT_NEAR(self->m_X, 1000.0f, 0.01f) << "maxdist 0 or less moves at most 1000 steps";
}

TEST_F(Motion, ContactOverAGreatDistanceEndsWhereTheStepsDo)
{
    // Walks of millions of steps: past every instance it could meet, the walk goes on until its count runs out or
    // a step no longer moves it in a float, and ends exactly where the step-by-step walk does.
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_WALL, -100, 0);
    Spawn(OBJ_WALL, 3000, 40);
    Spawn(OBJ_PLAIN, 7000, 0);
    Spawn(OBJ_WALL, 0, -9000);
    struct Case
    {
        const char* name;
        double direction, distance;
        float x, y;
        float angle = 0, xscale = 1;
    } cases[] = {
        {"move_contact_solid", 0, 1e30, 16777216, 0},
        {"move_contact_all", 0, 1e30, 6984, 0},
        {"move_contact_solid", 90, 1e30, -0.000392722024f, -8984},
        {"move_contact_solid", 45, 1e30, 16777216, -16777216},
        {"move_contact_solid", 89.9, 1e30, 32768, -16777216},
        {"move_contact_solid", 300, 1e30, 8388608, 16777216},
        {"move_contact_solid", 200, 5e6, -4930313.5f, 1722278.75f},
        {"move_contact_solid", 0, 100000.4, 100000, 0},
        {"move_contact_all", 10, 1e30, 16777216, -4194304, 30, -2},
        {"move_contact_all", 250, 1e30, -8388608, 16777216, 30, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.direction << " " << c.distance);
        self->SetPosition(0, 0);
        self->SetImageAngle(c.angle);
        self->SetImageXScale(c.xscale);
        Call(c.name, self, {c.direction, c.distance});
        EXPECT_EQ(self->m_X, c.x);
        EXPECT_EQ(self->m_Y, c.y);
    }
}

TEST_F(Motion, ContactThatHasPassedOneEdgeOfAWallStillMeetsItAlongTheOther)
{
    // A walk looks how far it has come every 256 steps; here each such look finds it beyond one end of the one
    // wall along one axis but not yet past it along the way it moves, a few steps before it meets the wall.
    CInstance* wall = Spawn(OBJ_WALL, 0, 0);
    wall->SetImageXScale(10);
    wall->SetImageYScale(10); // box 0..159 on both axes
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    const float along = 256 * 0.70710677f;
    struct Case
    {
        double direction;
        float x, y; // where the 256th step ends
        float endX, endY;
    } cases[] = {
        {315, 150, -20, 154.242798f, -15.7571993f}, // above, towards the right end of the top
        {225, -5, -20, -9.24281025f, -15.7571573f}, // above, towards the left end of the top
        {315, -20, 150, -15.7571573f, 154.242706f}, // to the left, towards the bottom end of the side
        {45, -20, -5, -15.7571573f, -9.24281216f},  // to the left, towards the top end of the side
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        const bool right = c.direction != 225, down = c.direction != 45;
        self->SetPosition(c.x - (right ? along : -along), c.y - (down ? along : -along));
        Call("move_contact_solid", self, {c.direction, 1e30});
        EXPECT_EQ(self->m_X, c.endX);
        EXPECT_EQ(self->m_Y, c.endY);
    }
}

TEST_F(Motion, ContactOverAGreatDistanceEndsAsWalksOfFewStepsEachDo)
{
    // Rooms of turned and scaled instances, solid or not, walked through in every direction by a turned and
    // scaled walker: one walk of many steps ends where walks of at most 255 steps each, one after another, do.
    std::mt19937 rng(7);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng); };
    for (int32_t room = 0; room < 100; ++room)
    {
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < 25; ++i)
        {
            CInstance* q = Spawn(rng() % 2 ? OBJ_WALL : OBJ_PLAIN, uniform(-400, 400), uniform(-400, 400));
            q->SetImageXScale(uniform(-3, 3));
            q->SetImageAngle(rng() % 3 ? 0.0f : uniform(0, 360));
            made.push_back(q);
        }
        CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
        made.push_back(self);
        for (int32_t walk = 0; walk < 20; ++walk)
        {
            // Half of the walks go nearly along an axis, where they pass along the edge of the room's reach.
            const float x = uniform(-500, 500), y = uniform(-500, 500);
            const float direction = rng() % 2 ? uniform(0, 360) : float(90 * (rng() % 4)) + uniform(-3, 3);
            const bool all = rng() % 2;
            const int32_t steps = int32_t(rng() % 3000) + 1;
            self->SetImageXScale(rng() % 4 ? uniform(-3, 3) : 0.0f);
            self->SetImageAngle(rng() % 2 ? 0.0f : uniform(0, 360));
            self->SetPosition(x, y);
            Command_MoveContact(self, direction, float(steps), all);
            const float endX = self->m_X, endY = self->m_Y;
            self->SetPosition(x, y);
            for (int32_t left = steps; left > 0; left -= 255)
            {
                const float fromX = self->m_X, fromY = self->m_Y;
                Command_MoveContact(self, direction, float(std::min(left, 255)), all);
                if (self->m_X == fromX && self->m_Y == fromY) break;
            }
            ASSERT_EQ(endX, self->m_X) << "room " << room << " from " << x << "," << y << " along " << direction;
            ASSERT_EQ(endY, self->m_Y) << "room " << room << " from " << x << "," << y << " along " << direction;
        }
        for (CInstance* q : made)
            m_Room.DeleteInstance(q);
    }
}

TEST_F(Motion, ContactAllCountsInstancesThatAreNotSolid)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_PLAIN, 50, 0);
    Call("move_contact_all", self, {0, 100});
    EXPECT_EQ(self->m_X, 34.0f);
    self->SetPosition(0, 0);
    Call("move_contact_solid", self, {0, 100});
    EXPECT_EQ(self->m_X, 100.0f) << "the plain instance is not solid";
}

TEST_F(Motion, OutsideMovesUntilFreeWithinItsStepsAndAnswersTheLastTest)
{
    CInstance* self = Spawn(OBJ_PLAIN, 90, 0);
    Spawn(OBJ_WALL, 100, 0);
    EXPECT_FALSE(Command_MoveOutside(self, 180, 3, false));
    EXPECT_EQ(self->m_X, 87.0f);
    EXPECT_TRUE(Command_MoveOutside(self, 180, 0, false));
    EXPECT_EQ(self->m_X, 84.0f);
    EXPECT_TRUE(Command_MoveOutside(self, 180, 0, false)) << "from a free place";
    EXPECT_EQ(self->m_X, 84.0f) << "does not move";

    self->SetPosition(95, 0);
    Call("move_outside_all", self, {90, 0});
    EXPECT_EQ(self->m_X, 95.0f);
    EXPECT_EQ(self->m_Y, -16.0f) << "upwards until box -16..-1 clears the wall's top at 0";
}

TEST_F(Motion, MoveContactGoesToContactFromAFreePlaceAndOutsideFromABlockedOne)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_WALL, 100, 0);
    Call("move_contact", self, {0});
    EXPECT_EQ(self->m_X, 84.0f);
    self->SetPosition(110, 0);
    Call("move_contact", self, {0});
    EXPECT_EQ(self->m_X, 116.0f) << "blocked: moves out the way it faces";
}

TEST_F(Motion, BounceOffAFloorNegatesOnlyTheVerticalSpeed)
{
    CInstance* self = Spawn(OBJ_PLAIN, 16, 50); // box y 50..65
    for (float x = 0; x < 64; x += 16)
        Spawn(OBJ_WALL, x, 68);
    self->SetHSpeed(2);
    self->SetVSpeed(3);
    Call("move_bounce", self, {0});
    EXPECT_EQ(self->m_HSpeed, 2.0f);
    EXPECT_EQ(self->m_VSpeed, -3.0f);
}

TEST_F(Motion, BounceOffAWallNegatesOnlyTheHorizontalSpeed)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 16);
    for (float y = 0; y < 64; y += 16)
        Spawn(OBJ_WALL, 17, y);
    self->SetHSpeed(3);
    self->SetVSpeed(1);
    Call("move_bounce", self, {0});
    EXPECT_EQ(self->m_HSpeed, -3.0f);
    EXPECT_EQ(self->m_VSpeed, 1.0f);
}

TEST_F(Motion, BounceIntoACornerNegatesBothSpeeds)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_WALL, 17, 17);
    self->SetHSpeed(2);
    self->SetVSpeed(2);
    Call("move_bounce_solid", self, {0});
    EXPECT_EQ(self->m_HSpeed, -2.0f);
    EXPECT_EQ(self->m_VSpeed, -2.0f);
}

TEST_F(Motion, BounceFromInsideAnInstanceGoesBackToThePreviousPlace)
{
    CInstance* self = Spawn(OBJ_PLAIN, 20, 0);
    self->m_XPrevious = 0;
    self->m_YPrevious = 0;
    Spawn(OBJ_PLAIN, 30, 0);
    self->SetHSpeed(4);
    Call("move_bounce_all", self, {0});
    EXPECT_EQ(self->m_X, 0.0f);
    EXPECT_EQ(self->m_HSpeed, 4.0f) << "from the previous place the way is free";
    self->SetPosition(20, 0);
    Call("move_bounce_solid", self, {0});
    EXPECT_EQ(self->m_X, 20.0f) << "the plain instance is not solid";
}

TEST_F(Motion, AdvancedBounceAgainstAWallTurnsRoundAndInTheOpenChangesNothing)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 100);
    for (float y = 64; y < 160; y += 16)
        Spawn(OBJ_WALL, 16, y);
    self->SetDirection(0);
    self->SetSpeed(10);
    Call("move_bounce", self, {1});
    EXPECT_NEAR(self->m_Direction, 180.0f, 0.001f) << "only the probes at -90 and +90 were free";

    CInstance* up = Spawn(OBJ_PLAIN, 200, 100);
    for (float x = 168; x < 264; x += 16)
        Spawn(OBJ_WALL, x, 84);
    up->SetDirection(87); // rounds to a base of 90
    up->SetSpeed(10);
    Call("move_bounce", up, {1});
    EXPECT_NEAR(up->m_Direction, 270.0f, 0.001f) << "0 + 180 + 180 - base 90 against a ceiling";

    CInstance* free = Spawn(OBJ_PLAIN, 300, 300);
    free->SetDirection(30);
    free->SetSpeed(5);
    Call("move_bounce", free, {1});
    EXPECT_EQ(free->m_Direction, 30.0f);
    EXPECT_EQ(free->m_Speed, 5.0f);
}

TEST_F(Motion, SnapRoundsToTheGridWithTiesToEvenAndPlaceSnappedAllowsAThousandth)
{
    CInstance* self = Spawn(OBJ_PLAIN, 37, 50.3f);
    Call("move_snap", self, {16, 0});
    EXPECT_EQ(self->m_X, 32.0f);
    EXPECT_EQ(self->m_Y, 50.3f) << "a grid of 0 leaves the axis alone";
    self->SetPosition(40, 50);
    Call("move_snap", self, {16, 20});
    EXPECT_EQ(self->m_X, 32.0f) << "2.5 cells round to 2";
    EXPECT_EQ(self->m_Y, 40.0f);

    // A grid beyond the float range, or one so fine that the count of its cells is, names no multiple that is a
    // place: the axis is left alone.
    for (const double grid : {1e300, double(INFINITY), 1e-40})
    {
        self->SetPosition(40, 50);
        Call("move_snap", self, {grid, 20});
        EXPECT_EQ(self->m_X, 40.0f) << grid;
        EXPECT_EQ(self->m_Y, 40.0f) << grid;
    }

    self->SetPosition(64.0005f, 13.7f);
    EXPECT_EQ(Real("place_snapped", self, {32, 0}), 1);
    self->SetPosition(64.002f, 13.7f);
    EXPECT_EQ(Real("place_snapped", self, {32, 0}), 0);
    EXPECT_EQ(Real("place_snapped", self, {0, 0}), 1);
}

TEST_F(Motion, WrapComparesStrictlyAndUsesTheMargin)
{
    CInstance* self = Spawn(OBJ_PLAIN, -1, -5);
    Call("move_wrap", self, {1, 0, 0});
    EXPECT_EQ(self->m_X, 639.0f);
    EXPECT_EQ(self->m_Y, -5.0f) << "vertical wrapping not asked";
    self->SetPosition(640, 480);
    Call("move_wrap", self, {1, 1, 0});
    EXPECT_EQ(self->m_X, 640.0f) << "x = room_width is not beyond it";
    EXPECT_EQ(self->m_Y, 480.0f);
    self->SetPosition(-11, 491);
    Call("move_wrap", self, {1, 1, 10});
    EXPECT_EQ(self->m_X, 649.0f);
    EXPECT_EQ(self->m_Y, -9.0f);
}

TEST_F(Motion, WrapActionUsesTheMotionDirectionAndTheSpriteSize)
{
    CInstance* self = Spawn(OBJ_PLAIN, -2, 10);
    self->SetHSpeed(-1);
    Command_MoveWrap(self, true, true);
    EXPECT_EQ(self->m_X, 654.0f) << "room width 640 + x + sprite width 16";
    self->SetPosition(650, 10);
    Command_MoveWrap(self, true, false);
    EXPECT_EQ(self->m_X, 650.0f) << "moving left does not wrap at the right edge";
}

TEST_F(Motion, WrapByAMarginOrSpriteSizeBeyondTheFloatRangeLeavesThatAxis)
{
    // -1e300 arrives as minus infinity: every place is then beyond the margin, and the wrap lands nowhere;
    // -3e38 is a float, but twice it is not.
    for (double margin : {-1e300, -3e38})
    {
        SCOPED_TRACE(margin);
        CInstance* self = Spawn(OBJ_PLAIN, 20, 30);
        Call("move_wrap", self, {1, 1, margin});
        EXPECT_EQ(self->m_X, 20.0f);
        EXPECT_EQ(self->m_Y, 30.0f);
        m_Room.DeleteInstance(self);
    }
    CInstance* self = Spawn(OBJ_PLAIN, -2, -3);
    self->SetHSpeed(-1);
    self->SetVSpeed(-1);
    self->SetImageXScale(3e38f);
    Command_MoveWrap(self, true, true);
    EXPECT_EQ(self->m_X, -2.0f) << "the sprite's width is no float";
    EXPECT_EQ(self->m_Y, 493.0f) << "the vertical wrap still takes the sprite's height";
}

TEST_F(Motion, TowardsPointSetsTheMotionVectorThenTheSpeed)
{
    CInstance* self = Spawn(OBJ_PLAIN, 10, 10);
    Call("move_towards_point", self, {40, 50, 10});
    EXPECT_NEAR(self->m_HSpeed, 6.0f, 1e-4f);
    EXPECT_NEAR(self->m_VSpeed, 8.0f, 1e-4f);
    EXPECT_EQ(self->m_Speed, 10.0f);
    EXPECT_NEAR(self->m_Direction, 306.8699f, 1e-3f);
}

TEST_F(Motion, MotionSetAddAndPathEnd)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Call("motion_set", self, {90, 5});
    EXPECT_EQ(self->m_HSpeed, 0.0f);
    EXPECT_EQ(self->m_VSpeed, -5.0f);
    Call("motion_add", self, {0, 5});
    EXPECT_EQ(self->m_HSpeed, 5.0f);
    EXPECT_NEAR(self->m_Direction, 45.0f, 1e-4f);
    self->m_PathIndex = 3;
    Call("path_end", self, {});
    EXPECT_EQ(self->m_PathIndex, -1);
}

// A path that is no whole number of 32 bits is none: the instance follows no path and stays where it stands,
// where it was read as path 0 and started on it.
TEST_F(Motion, PathStartOfAPathThatIsNoWholeNumberStartsNone)
{
    Path_Free();
    const int32_t path = Path_Add();
    ASSERT_EQ(path, 0);
    Path_Data(path)->AddPoint(50, 60, 100);
    Path_Data(path)->AddPoint(90, 60, 100);
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    for (const RValue& bad : {ZVReal(std::nan("")), ZVReal(INFINITY), ZVReal(-INFINITY)})
    {
        CallWith("path_start", self, {bad, ZVReal(2), ZVReal(0), ZVReal(1)});
        EXPECT_EQ(self->m_PathIndex, -1);
        EXPECT_EQ(self->m_X, 0.0f) << "an absolute start would have moved it onto the path";
    }
    Call("path_start", self, {double(path), 2, 0, 1});
    EXPECT_EQ(self->m_PathIndex, path);
    EXPECT_EQ(self->m_X, 50.0f);
    Path_Free();
}

// An end action past the 32-bit range is no end action, which stops the walk at the end; read by its low bits,
// 2^32 + 1 would restart it.
TEST_F(Motion, PathStartWithAnEndActionPast32BitsStops)
{
    Path_Free();
    const int32_t path = Path_Add();
    Path_Data(path)->AddPoint(50, 60, 100);
    Path_Data(path)->AddPoint(90, 60, 100);
    Path_Data(path)->SetClosed(false);
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CallWith("path_start", self,
             {ZVReal(path), ZVReal(400), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1), ZVReal(1)});
    ASSERT_EQ(self->m_PathIndex, path);
    EXPECT_TRUE(self->AdvancePath());
    EXPECT_EQ(self->m_PathIndex, -1) << "end action " << self->m_PathEndAction;
    EXPECT_EQ(self->m_X, 90.0f);
    Path_Free();
}

TEST_F(Motion, RandomPlacesAreFreeAndOnTheGridFloorsIncludingNegatives)
{
    Random_Seed(7);
    int32_t offset = AddSprite(16, 16, -40, 0, false); // box 40 right of x: places from -40
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0, offset);
    Spawn(OBJ_WALL, 300, 0);
    bool negative = false;
    for (int32_t i = 0; i < 200; ++i)
    {
        Call("move_random", self, {32, 0});
        int32_t x = int32_t(self->m_X);
        EXPECT_EQ(float(x), self->m_X);
        EXPECT_EQ(x % 32, 0) << x;
        EXPECT_GE(x, -64);
        EXPECT_LT(x, 585);
        EXPECT_TRUE(Command_PlaceFree(self, self->m_X, self->m_Y));
        negative = negative || x < 0;
    }
    EXPECT_TRUE(negative) << "some draws from -40 to -1 floor to -32 or -64";
}

// A grid given as a 64-bit integer past 32 bits is as wide as it says, so every place in the room floors to 0 on it,
// where its low word (32 for 2^32 + 32) made a grid of its own.
TEST_F(Motion, RandomPlacesOnAGridPast32BitsFloorToItsFirstLine)
{
    Random_Seed(7);
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 32);
    for (int32_t i = 0; i < 20; ++i)
    {
        CallWith("move_random", self, {wide, wide});
        ASSERT_EQ(self->m_X, 0.0f);
        ASSERT_EQ(self->m_Y, 0.0f);
    }
}

// Without a sprite the places are drawn over the room's own size, however large: a room as wide and as tall as
// the integer range is not first taken through a float, which rounds its size past the range.
TEST_F(Motion, RandomPlacesWithoutASpriteCoverARoomAsLargeAsTheIntegerRange)
{
    Random_Seed(3);
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0, -1);
    m_Room.m_Width = m_Room.m_Height = INT32_MAX;
    for (int32_t i = 0; i < 20; ++i)
    {
        Call("move_random", self, {0, 0});
        ASSERT_GE(self->m_X, 0.0f);
        ASSERT_GE(self->m_Y, 0.0f);
    }
    EXPECT_GT(self->m_X + self->m_Y, 1e6f) << "spread over the room";
}

TEST_F(Motion, RandomWithNoFreePlaceStaysAndWithAOnePlaceRangeTakesIt)
{
    int32_t huge = AddSprite(700, 500, 0, 0, false);
    CInstance* self = Spawn(OBJ_PLAIN, 5, 5);
    CInstance* cover = Spawn(OBJ_WALL, -10, -10, huge);
    Call("move_random", self, {0, 0});
    EXPECT_EQ(self->m_X, 5.0f);
    EXPECT_EQ(self->m_Y, 5.0f);

    cover->m_Marked = 1;
    m_Room.m_Width = 15; // the box (16 wide) fits at one place only
    m_Room.m_Height = 15;
    Call("move_random", self, {0, 0});
    EXPECT_EQ(self->m_X, 0.0f);
    EXPECT_EQ(self->m_Y, 0.0f);
}
} // namespace
} // namespace CommandTest

namespace CommandTest
{
namespace
{
TEST_F(Motion, AStillInstanceStaysStillWhateverDirectionItIsGiven)
{
    // A real beyond the float range arrives as an infinity, and the direction variable takes a NaN as it is:
    // such a direction has no cosine, but a speed of 0 (or an addition of 0) moves nothing along it, so the
    // next motion step must leave the instance where it is.
    struct Case
    {
        const char* how;
        double direction;
    } cases[] = {{"motion_set", 1e300}, {"motion_add", -1e300}, {"direction", INFINITY}, {"direction", NAN}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.direction);
        CInstance* self = Spawn(OBJ_PLAIN, 10, 20);
        if (std::string(c.how) == "direction")
            self->SetDirection(float(c.direction));
        else
            Call(c.how, self, {c.direction, 0});
        EXPECT_EQ(self->m_HSpeed, 0.0f);
        EXPECT_EQ(self->m_VSpeed, 0.0f);
        EXPECT_EQ(self->m_Speed, 0.0f);
        self->SetPosition(self->m_X + self->m_HSpeed, self->m_Y + self->m_VSpeed);
        EXPECT_EQ(self->m_X, 10.0f);
        EXPECT_EQ(self->m_Y, 20.0f);
    }
}

TEST_F(Motion, ContactAndOutsideAlongADirectionBeyondTheFloatRangeStayWhereTheyAre)
{
    // A real beyond the float range arrives as an infinity, which has no cosine: there is no step to take.
    for (const char* name : {"move_contact_solid", "move_contact_all", "move_outside_solid", "move_outside_all"})
        for (double direction : {1e300, -1e300})
        {
            SCOPED_TRACE(testing::Message() << name << " " << direction);
            CInstance* blocked = Spawn(OBJ_PLAIN, 95, 0);
            CInstance* wall = Spawn(OBJ_WALL, 100, 0);
            CInstance* open = Spawn(OBJ_PLAIN, 300, 300);
            Call(name, blocked, {direction, 10});
            Call(name, open, {direction, 10});
            Call("move_contact", open, {direction});
            EXPECT_EQ(blocked->m_X, 95.0f);
            EXPECT_EQ(blocked->m_Y, 0.0f);
            EXPECT_EQ(open->m_X, 300.0f);
            EXPECT_EQ(open->m_Y, 300.0f);
            for (CInstance* q : {blocked, wall, open})
                m_Room.DeleteInstance(q);
        }
    CInstance* self = Spawn(OBJ_PLAIN, 95, 0);
    Spawn(OBJ_WALL, 100, 0);
    EXPECT_FALSE(Command_MoveOutside(self, INFINITY, 10, false)) << "still blocked where it stands";
}

TEST_F(Motion, MotionAlongADirectionBeyondTheFloatRangeKeepsTheDirection)
{
    for (double direction : {1e300, -1e300})
    {
        SCOPED_TRACE(direction);
        CInstance* self = Spawn(OBJ_PLAIN, 10, 10);
        self->SetDirection(90);
        self->SetSpeed(2);
        Call("motion_set", self, {direction, 3});
        EXPECT_EQ(self->m_Direction, 90.0f);
        EXPECT_EQ(self->m_Speed, 3.0f) << "the speed is still set";
        EXPECT_EQ(self->m_HSpeed, 0.0f);
        EXPECT_EQ(self->m_VSpeed, -3.0f);
        Call("motion_add", self, {direction, 3});
        EXPECT_EQ(self->m_Direction, 90.0f);
        EXPECT_EQ(self->m_Speed, 3.0f) << "nothing is added";
        EXPECT_EQ(self->m_VSpeed, -3.0f);
        // The direction variable, the actions and gravity write through the same setters.
        self->SetDirection(float(direction));
        self->AddMotion(float(direction), 1.0f);
        EXPECT_EQ(self->m_Direction, 90.0f);
        EXPECT_EQ(self->m_HSpeed, 0.0f);
        EXPECT_EQ(self->m_VSpeed, -3.0f);
        m_Room.DeleteInstance(self);
    }
}
} // namespace
} // namespace CommandTest
