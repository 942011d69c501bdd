// The step and path planners: straight and turning steps towards goals around solid and named instances,
// the potential settings, and the path planners that leave the instance where it stood.
#include "Files/Base/Code_Function.h"
#include "Files/Motion/Motion_Functions.h"
#include "Files/Run/Run_Command.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Motion/MotionTestSupport.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <utility>

namespace
{
using Fixture::Real;

constexpr double kUntouched = -1234.0;

TEST(MotionPointDirection, AnswersDegreesCounterClockwiseWithYDown)
{
    struct Case
    {
        float x2, y2, expected;
    } cases[] = {{10, 0, 0}, {0, -10, 90}, {0, 10, 270}, {-10, 0, 180}, {0, 0, 0}, {10, -10, 45}, {-10, 10, 225}};
    for (const Case& c : cases)
        EXPECT_NEAR(Motion_PointDirection(0, 0, c.x2, c.y2), c.expected, 1e-4) << "towards " << c.x2 << "," << c.y2;
}

using MotionStep = MotionFixture;

TEST_F(MotionStep, LinearStepMovesOneStepTowardsAFreeGoalAndFacesIt)
{
    CInstance* mover = Place(0, 0, 8, false);
    EXPECT_FALSE(Motion_LinearStep(mover, 30, -40, 5, -3, false));
    EXPECT_FLOAT_EQ(mover->m_X, 3.0f);
    EXPECT_FLOAT_EQ(mover->m_Y, -4.0f);
    EXPECT_NEAR(mover->m_Direction, 53.1301f, 1e-3);
}

TEST_F(MotionStep, LinearStepWithinReachAnswersReachedEvenWhenTheGoalIsBlocked)
{
    CInstance* mover = Place(0, 0, 8, false);
    Place(3, 0, 8, true);
    RValue args[4] = {Real(3), Real(0), Real(5), Real(0)};
    RValue result = Real(kUntouched);
    F_MpLinearStep(&result, mover, nullptr, 4, args);
    EXPECT_EQ(result.val, 1.0);
    EXPECT_EQ(mover->m_X, 0.0f) << "a blocked goal is not entered";
}

TEST_F(MotionStep, LinearStepStaysBeforeASolidButPassesANonSolidUnlessCheckAll)
{
    CInstance* mover = Place(0, 0, 8, false);
    CInstance* ghost = Place(5, 0, 8, false);
    EXPECT_FALSE(Motion_LinearStep(mover, 100, 0, 5, -3, false));
    EXPECT_EQ(mover->m_X, 5.0f) << "only solid instances stop the mover without check-all";

    mover->SetPosition(0, 0);
    EXPECT_FALSE(Motion_LinearStep(mover, 100, 0, 5, -3, true));
    EXPECT_EQ(mover->m_X, 0.0f) << "check-all stops it at any instance";

    RValue args[4] = {Real(100), Real(0), Real(5), Real(ghost->m_ID)};
    RValue result = Real(kUntouched);
    F_MpLinearStepObject(&result, mover, nullptr, 4, args);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(mover->m_X, 0.0f) << "the object form avoids the named instance";
}

TEST_F(MotionStep, PotentialSettingsRaiseValuesBelowOneOrThatAreNoNumber)
{
    for (const double value : {0.0, -5.0, double(NAN)})
    {
        RValue args[4] = {Real(value), Real(value), Real(value), Real(0)};
        RValue result = Real(kUntouched);
        F_MpPotentialSettings(&result, nullptr, nullptr, 4, args);
        EXPECT_EQ(g_MotionPotential.maxRotation, 1.0f) << value;
        EXPECT_EQ(g_MotionPotential.rotationStep, 1.0f) << value;
        EXPECT_EQ(g_MotionPotential.ahead, 1.0f) << value;
        EXPECT_FALSE(g_MotionPotential.rotateOnSpot);
        EXPECT_EQ(result.val, kUntouched) << "no result";
    }
    // Boxed in, the instance turns on the spot by a rotation that is a number.
    CInstance* mover = Place(50, 50, 8, false);
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) Place(50.0f + i * 9, 50.0f + j * 9, 8, true);
    Motion_PotentialSettings(NAN, NAN, NAN, true);
    mover->SetDirection(10);
    EXPECT_FALSE(Motion_PotentialStep(mover, 200, 50, 4, -3, false));
    EXPECT_EQ(mover->m_X, 50.0f);
    EXPECT_NEAR(mover->m_Direction, 11.0f, 1e-4);
}

TEST_F(MotionStep, AGameStartsWithTheDefaultPotentialSettings)
{
    // A game change registers the next game's built-ins in the same process.
    Motion_PotentialSettings(90, 45, 7, false);
    const int32_t count = g_FunctionCount;
    Run_Command_Init();
    g_FunctionCount = count; // the table keeps the entries it had
    EXPECT_EQ(g_MotionPotential.maxRotation, 30.0f);
    EXPECT_EQ(g_MotionPotential.rotationStep, 10.0f);
    EXPECT_EQ(g_MotionPotential.ahead, 3.0f);
    EXPECT_TRUE(g_MotionPotential.rotateOnSpot);
}

TEST_F(MotionStep, PotentialStepsWalkAroundAWallToTheGoal)
{
    CInstance* mover = Place(0, 0, 8, false);
    for (int32_t y = -24; y <= 24; y += 8)
        Place(40, float(y), 8, true); // a wall across the straight line
    bool reached = false;
    for (int32_t i = 0; i < 200 && !reached; ++i)
    {
        reached = Motion_PotentialStep(mover, 80, 0, 2, -3, false);
        ASSERT_FALSE(Overlaps(mover)) << "step " << i << " at " << mover->m_X << "," << mover->m_Y;
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(mover->m_X, 80.0f);
    EXPECT_EQ(mover->m_Y, 0.0f);
}

TEST_F(MotionStep, PotentialStepTurnsOnTheSpotWhenBoxedIn)
{
    CInstance* mover = Place(50, 50, 8, false);
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) Place(50.0f + i * 9, 50.0f + j * 9, 8, true);
    mover->SetDirection(10);
    EXPECT_FALSE(Motion_PotentialStep(mover, 200, 50, 4, -3, false));
    EXPECT_EQ(mover->m_X, 50.0f);
    EXPECT_NEAR(mover->m_Direction, 40.0f, 1e-4) << "turned by the maximum rotation";

    g_MotionPotential.rotateOnSpot = false;
    EXPECT_FALSE(Motion_PotentialStep(mover, 200, 50, 4, -3, false));
    EXPECT_NEAR(mover->m_Direction, 40.0f, 1e-4);
}

// A maximum rotation beyond the float range (a real too large arrives as an infinity) lets every direction be
// tried, but a turn on the spot by it ends at no direction: the boxed-in instance keeps the one it has.
TEST_F(MotionStep, PotentialStepBoxedInWithAnInfiniteRotationKeepsItsDirection)
{
    CInstance* mover = Place(50, 50, 8, false);
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) Place(50.0f + i * 9, 50.0f + j * 9, 8, true);
    RValue args[4] = {Real(1e300), Real(10), Real(3), Real(1)};
    RValue none = Real(kUntouched);
    F_MpPotentialSettings(&none, nullptr, nullptr, 4, args);
    mover->SetSpeed(2);
    mover->SetDirection(10);
    const float hspeed = mover->m_HSpeed, vspeed = mover->m_VSpeed;
    EXPECT_FALSE(Motion_PotentialStep(mover, 200, 50, 4, -3, false));
    EXPECT_EQ(mover->m_X, 50.0f);
    EXPECT_EQ(mover->m_Direction, 10.0f);
    EXPECT_EQ(mover->m_HSpeed, hspeed);
    EXPECT_EQ(mover->m_VSpeed, vspeed);

    // In the open the unlimited rotation takes the straight way to the goal.
    CInstance* free = Place(300, 300, 8, false);
    free->SetDirection(180);
    EXPECT_FALSE(Motion_PotentialStep(free, 400, 300, 4, -3, false));
    EXPECT_EQ(free->m_X, 304.0f);
    EXPECT_EQ(free->m_Direction, 0.0f);
}

TEST_F(MotionStep, TryDirectionRefusesTurnsBeyondTheMaximumRotation)
{
    CInstance* mover = Place(0, 0, 8, false);
    mover->SetDirection(350);
    EXPECT_TRUE(Motion_TryDirection(15, mover, 2, -3, false)) << "25 degrees across 0 is within 30";
    EXPECT_FALSE(Motion_TryDirection(90, mover, 2, -3, false));
}

TEST_F(MotionStep, LinearPathRecordsTheWayAndLeavesTheInstanceWhereItStood)
{
    CInstance* mover = Place(0, 0, 8, false);
    mover->SetDirection(123);
    const int32_t index = NewPath();
    RValue args[5] = {Real(index), Real(10), Real(0), Real(4), Real(0)};
    RValue result = Real(kUntouched);
    F_MpLinearPath(&result, mover, nullptr, 5, args);
    EXPECT_EQ(result.val, 1.0);
    CPath* path = Path_Data(index);
    ASSERT_EQ(path->GetPointCount(), 4); // 0, 4, 8, and the goal reached from 8
    EXPECT_EQ(path->GetPoint(1).x, 4.0f);
    EXPECT_EQ(path->GetPoint(3).x, 10.0f);
    EXPECT_EQ(path->GetPoint(0).speed, 100.0f);
    EXPECT_EQ(mover->m_X, 0.0f);
    EXPECT_NEAR(mover->m_Direction, 123.0f, 1e-4);

    Place(20, 0, 8, true);
    EXPECT_FALSE(Motion_LinearPath(mover, path, 40, 0, 4, -3, false));
    EXPECT_EQ(path->GetPoint(path->GetPointCount() - 1).x, 12.0f) << "the failed path keeps what it found";
    EXPECT_EQ(mover->m_X, 0.0f);
}

TEST_F(MotionStep, PotentialPathFindsAWayAroundOrGivesUp)
{
    CInstance* mover = Place(0, 0, 8, false);
    const int32_t index = NewPath();
    CPath* path = Path_Data(index);
    path->AddPoint(7, 7, 100);

    RValue args[6] = {Real(index), Real(80), Real(0), Real(2), Real(0.5), Real(0)};
    RValue result = Real(kUntouched);
    F_MpPotentialPath(&result, mover, nullptr, 6, args);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(path->GetPointCount(), 1) << "a factor below 1 leaves the path alone";

    for (int32_t y = -24; y <= 24; y += 8)
        Place(40, float(y), 8, true);
    EXPECT_TRUE(Motion_PotentialPath(mover, path, 80, 0, 2, 4, -3, false));
    EXPECT_EQ(path->GetPoint(0).x, 0.0f);
    EXPECT_EQ(path->GetPoint(path->GetPointCount() - 1).x, 80.0f);
    EXPECT_EQ(mover->m_X, 0.0f);

    // A goal inside a closed box: the walk turns in place until it has stagnated or grown past the limit.
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) Place(200.0f + i * 9, 200.0f + j * 9, 8, true);
    EXPECT_FALSE(Motion_PotentialPath(mover, path, 200, 200, 2, 1.5, -3, false));
    EXPECT_GT(path->GetPointCount(), 1);
    EXPECT_EQ(mover->m_X, 0.0f);
    EXPECT_EQ(mover->m_Y, 0.0f);
}

TEST_F(MotionStep, PathBuiltInsReportAMissingPathAndGiveNoResult)
{
    CInstance* mover = Place(0, 0, 8, false);
    using Builtin = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);
    const Builtin builtins[] = {F_MpLinearPath, F_MpLinearPathObject, F_MpPotentialPath, F_MpPotentialPathObject};
    for (Builtin builtin : builtins)
    {
        ErrorCapture errors;
        RValue args[6] = {Real(9999), Real(10), Real(0), Real(2), Real(2), Real(0)};
        RValue result = Real(kUntouched);
        builtin(&result, mover, nullptr, 6, args);
        EXPECT_TRUE(errors.Reported("Trying to assign to a non-existing path."));
        EXPECT_EQ(result.val, kUntouched);
    }
}

// The object of the _object planners converts before the path is taken: a valueOf that deletes the path
// leaves the built-in with a missing path, reported as one, and the freed path is not planned into.
TEST_F(MotionStep, PathPlannersWhoseObjectConversionDeletesThePathPlanNothing)
{
    CInstance* mover = Place(0, 0, 8, false);
    using Builtin = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);
    const std::pair<Builtin, int32_t> builtins[] = {{F_MpLinearPathObject, 4}, {F_MpPotentialPathObject, 5}};
    for (const auto& [builtin, objectArgument] : builtins)
    {
        const int32_t path = NewPath();
        Fixture::ValueOfObject doom([path] { Path_Delete(path); }, -4);
        RValue args[6] = {Real(path), Real(10), Real(0), Real(2), Real(2), Real(2)};
        args[objectArgument] = doom;
        ErrorCapture errors;
        RValue result = Real(kUntouched);
        builtin(&result, mover, nullptr, 6, args);
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
        EXPECT_TRUE(errors.Reported("Trying to assign to a non-existing path."));
        EXPECT_EQ(result.val, kUntouched);
        EXPECT_EQ(Path_Data(path), nullptr);
        EXPECT_EQ(mover->m_X, 0.0f);
    }
}
} // namespace

namespace
{
TEST_F(MotionStep, PathPlannersGiveUpOnAGoalOrFactorThatIsNoNumber)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        bool potential;
        float xgoal, ygoal, factor;
        const char* why;
    } cases[] = {
        {false, nan, 0, 2, "linear, goal x not a number"},
        {false, 10, inf, 2, "linear, goal y infinite"},
        {true, nan, 0, 2, "potential, goal x not a number"},
        {true, 10, -inf, 2, "potential, goal y infinite"},
        {true, 10, 0, nan, "potential, factor not a number"},
    };
    for (const Case& c : cases)
    {
        CInstance* mover = Place(0, 0, 8, false);
        mover->SetDirection(45);
        const int32_t index = NewPath();
        CPath* path = Path_Data(index);
        const bool found = c.potential ? Motion_PotentialPath(mover, path, c.xgoal, c.ygoal, 2, c.factor, -3, false)
                                       : Motion_LinearPath(mover, path, c.xgoal, c.ygoal, 2, -3, false);
        EXPECT_FALSE(found) << c.why;
        EXPECT_EQ(mover->m_X, 0.0f) << c.why;
        EXPECT_EQ(mover->m_Y, 0.0f) << c.why;
        EXPECT_EQ(mover->m_Direction, 45.0f) << c.why;
    }
}
} // namespace

namespace
{
// A start that is no number, or so far off that the first step towards the goal is no number, can never
// reach the goal: the planners give up instead of walking on for ever.
TEST_F(MotionStep, PathPlannersGiveUpFromAStartThatIsNoNumberOrOutOfReach)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        bool potential;
        float x, y, xgoal;
        const char* why;
    } cases[] = {
        {false, nan, 0, 10, "linear, start x not a number"},
        {false, 0, nan, 10, "linear, start y not a number"},
        {false, inf, 0, 10, "linear, start x infinite"},
        {false, 3e38f, 0, -3e38f, "linear, goal further than a float can measure"},
        {true, nan, 0, 10, "potential, start x not a number"},
        {true, 0, nan, 10, "potential, start y not a number"},
        {true, inf, 0, 10, "potential, start x infinite"},
        {true, 3e38f, 0, -3e38f, "potential, goal further than a float can measure"},
    };
    for (const Case& c : cases)
    {
        CInstance* mover = Place(c.x, c.y, 8, false);
        mover->SetDirection(45);
        CPath* path = Path_Data(NewPath());
        const bool found = c.potential ? Motion_PotentialPath(mover, path, c.xgoal, 0, 2, 2, -3, false)
                                       : Motion_LinearPath(mover, path, c.xgoal, 0, 2, -3, false);
        EXPECT_FALSE(found) << c.why;
        EXPECT_TRUE(std::isnan(c.x) ? std::isnan(mover->m_X) : mover->m_X == c.x) << c.why;
        EXPECT_TRUE(std::isnan(c.y) ? std::isnan(mover->m_Y) : mover->m_Y == c.y) << c.why;
        EXPECT_EQ(mover->m_Direction, 45.0f) << c.why;
    }
}
} // namespace

namespace
{
// At y = 2^24 a float holds only every second place, so a step of 0.5 towards a goal 5000 below leaves y where it
// is and moves x alone, by a hundredth at first and ever less after: the walk no longer makes its way to the goal.
// It stops there and answers 0, where it crept on for a million steps, each a point of the path (towards a goal
// 10^9 off, until the path's points filled the memory and the game ended).
TEST_F(MotionStep, LinearPathStopsWhereItsStepsNoLongerTakeItNearerTheGoal)
{
    const float y = 16777216.0f;
    CInstance* mover = Place(100, y, 8, false);
    mover->SetDirection(45);
    CPath* path = Path_Data(NewPath());
    EXPECT_FALSE(Motion_LinearPath(mover, path, 0, y + 5000, 0.5f, -3, false));
    EXPECT_LE(path->GetPointCount(), 2);
    EXPECT_EQ(mover->m_X, 100.0f);
    EXPECT_EQ(mover->m_Y, y);
    EXPECT_EQ(mover->m_Direction, 45.0f);

    // Where a float holds every place a step on, the same walk goes to the goal.
    mover->SetPosition(100, 0);
    EXPECT_TRUE(Motion_LinearPath(mover, path, 0, 5000, 0.5f, -3, false));
    EXPECT_EQ(path->GetPointCount(), 10002);
    EXPECT_EQ(mover->m_Y, 0.0f);
}

TEST_F(MotionStep, PotentialPathRefusesAFactorThatWouldSetNoLengthLimit)
{
    // Around a goal it cannot reach the walk ends only by its length limit: without one it goes round until
    // the path's length no longer grows in a float, some 30 million points later. A factor beyond the float
    // range arrives as an infinity; a large one times the distance overflows to one.
    CInstance* mover = Place(0, 0, 8, false);
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (i != 0 || j != 0) Place(200.0f + i * 9, 200.0f + j * 9, 8, true);
    for (const double factor : {1e300, 3e38})
    {
        const int32_t index = NewPath();
        CPath* path = Path_Data(index);
        path->AddPoint(7, 7, 100);
        RValue args[6] = {Real(index), Real(200), Real(200), Real(2), Real(factor), Real(0)};
        RValue result = Real(kUntouched);
        F_MpPotentialPath(&result, mover, nullptr, 6, args);
        EXPECT_EQ(result.val, 0.0) << factor;
        EXPECT_EQ(path->GetPointCount(), 1) << factor << ": refused like a factor below 1, the path left alone";
        EXPECT_EQ(mover->m_X, 0.0f);
        EXPECT_EQ(mover->m_Y, 0.0f);
    }
}
} // namespace

namespace
{
TEST_F(MotionStep, StepPlannersNeverSendTheInstanceToAPlaceThatIsNoNumber)
{
    // A goal beyond the float range (a real too large arrives as an infinity), or two points further apart
    // than a float can measure, make the straight step's candidate no number: such a place is none.
    struct Case
    {
        bool potential;
        float x, y;
        double xgoal, ygoal;
        const char* why;
        double step = 5;
        double reached = 0;
    } cases[] = {
        {false, 0, 0, 1e300, 0, "linear, goal beyond the float range"},
        {false, 0, 0, -1e300, 1e300, "linear, goal beyond the float range on both axes"},
        {false, 3e38f, 0, -3e38f, 0, "linear, goal further than a float can measure"},
        {true, 0, 0, 1e300, 0, "potential, goal beyond the float range"},
        {true, 0, 0, -1e300, 1e300, "potential, goal beyond the float range on both axes"},
        {true, 3e38f, 0, -3e38f, 0, "potential, goal further than a float can measure"},
        {false, 0, 0, 100, 0, "linear, a step size that is no number", NAN},
        {true, 0, 0, 100, 0, "potential, a step size that is no number", NAN},
        {true, 0, 0, 100, 0, "potential, a step size below the float range", -1e300},
        {false, 0, 0, 100, 100, "linear, a step size below the float range", -1e300},
        {false, 0, 0, 1e300, 1e300, "linear, goal and step size beyond the float range", 1e300, 1},
        {true, 0, 0, 1e300, 1e300, "potential, goal and step size beyond the float range", 1e300, 1},
        {true, 0, 0, 1e300, 0, "potential, goal on one axis and step size beyond the float range", 1e300, 1},
    };
    for (const Case& c : cases)
    {
        CInstance* mover = Place(c.x, c.y, 8, false);
        RValue args[4] = {Real(c.xgoal), Real(c.ygoal), Real(c.step), Real(0)};
        RValue result = Real(kUntouched);
        (c.potential ? F_MpPotentialStep : F_MpLinearStep)(&result, mover, nullptr, 4, args);
        EXPECT_EQ(result.val, c.reached) << c.why;
        EXPECT_TRUE(std::isfinite(mover->m_X) && std::isfinite(mover->m_Y))
            << c.why << ": " << mover->m_X << "," << mover->m_Y;
        EXPECT_TRUE(std::isfinite(mover->m_Direction)) << c.why;
    }
}
} // namespace

namespace
{
// An object planner's target that is no whole number of 32 bits names no instance: a 64-bit integer whose low
// bits are a block's id was read as that id, and NaN as object 0.
TEST_F(MotionStep, ObjectPlannersTakeATargetThatIsNoWholeNumberForNone)
{
    CInstance* mover = Place(0, 0, 8, false);
    CInstance* block = Place(10, 0, 8, false);
    const RValue aside = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + block->m_ID);
    const RValue named[] = {Real(block->m_ID), Fixture::Kind(VALUE_INT64, block->m_ID)};
    const RValue none[] = {aside, Real(std::nan("")), Real(INFINITY)};
    using Builtin = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);
    for (Builtin step : {F_MpLinearStepObject, F_MpPotentialStepObject})
    {
        // Where one step from the start at direction 0 leads.
        const auto stepWith = [&](const RValue& target)
        {
            mover->SetPosition(0, 0);
            mover->SetDirection(0);
            mover->SetSpeed(0);
            RValue args[4] = {Real(20), Real(0), Real(4), target};
            RValue result = Real(kUntouched);
            step(&result, mover, nullptr, 4, args);
            return std::make_pair(mover->m_X, mover->m_Y);
        };
        const auto free = stepWith(Real(-4));
        for (const RValue& target : named)
            EXPECT_NE(stepWith(target), free) << "the block is in the way";
        for (const RValue& target : none)
            EXPECT_EQ(stepWith(target), free) << "no instance is in the way";
    }

    const int32_t index = MPGrid_Create(0, 0, 2, 1, 8, 8);
    RValue result = Real(kUntouched);
    RValue args[3] = {Real(index), aside, Real(0)};
    F_MpGridAddInstances(&result, mover, nullptr, 3, args);
    EXPECT_EQ(MPGrid_Get(index)->GetCell(1, 0), GRID_CELL_FREE) << "the block is not named";
    args[1] = named[1];
    F_MpGridAddInstances(&result, mover, nullptr, 3, args);
    EXPECT_EQ(MPGrid_Get(index)->GetCell(1, 0), GRID_CELL_BLOCKED);
}
} // namespace
