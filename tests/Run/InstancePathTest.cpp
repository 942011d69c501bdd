// Following a path: starting it, one step along it with its end actions, and where the instance is placed.
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/Run/InstanceTestSupport.h"

namespace
{
class InstancePath : public InstanceFixture
{
protected:
    void SetUp() override
    {
        // A straight line of 100 pixels to the right; the second point's speed factor is given per test.
        m_Line = Path_Add();
        Path_Data(m_Line)->SetKind(PATH_KIND_STRAIGHT);
        Path_Data(m_Line)->SetClosed(false);
        Path_Data(m_Line)->AddPoint(0.0f, 0.0f, 100.0f);
        Path_Data(m_Line)->AddPoint(100.0f, 0.0f, 100.0f);
    }
    void TearDown() override
    {
        Path_Reset();
        InstanceFixture::TearDown();
    }

    int32_t m_Line = -1;
};
} // namespace

TEST_F(InstancePath, OneStepAtEachEndAction)
{
    struct Case
    {
        const char* name;
        int32_t endAction;
        float from, speed;
        float position, pathSpeed;
        int32_t index;
        float x;
        bool ended;
    } cases[] = {
        {"within the path", 0, 0.5f, 10.0f, 0.6f, 10.0f, 0, 60.0f, false},
        {"stop at the end", 0, 0.95f, 10.0f, 1.0f, 10.0f, -1, 100.0f, true},
        {"stop at the start going back", 0, 0.05f, -10.0f, 1.0f, -10.0f, -1, 100.0f, true},
        {"an unknown action stops", 7, 0.95f, 10.0f, 1.0f, 10.0f, -1, 100.0f, true},
        {"a negative action stops", -1, 0.05f, -10.0f, 1.0f, -10.0f, -1, 100.0f, true},
        {"restart", 1, 0.95f, 10.0f, 0.05f, 10.0f, 0, 5.0f, true},
        {"restart going back", 1, 0.05f, -10.0f, 0.95f, -10.0f, 0, 95.0f, true},
        {"continue moves the origin on", 2, 0.95f, 10.0f, 0.05f, 10.0f, 0, 105.0f, true},
        {"continue going back moves it back", 2, 0.05f, -10.0f, 0.95f, -10.0f, 0, -5.0f, true},
        {"reverse at the end", 3, 0.95f, 10.0f, 0.95f, -10.0f, 0, 95.0f, true},
        {"reverse at the start", 3, 0.05f, -10.0f, 0.05f, 10.0f, 0, 5.0f, true},
    };
    for (const Case& c : cases)
    {
        auto i = Make(300.0f, 300.0f);
        i->StartPath(m_Line, c.speed, 1.0f, 0.0f, false, c.endAction);
        i->SetPathPosition(c.from);
        const bool ended = i->AdvancePath();
        EXPECT_EQ(ended, c.ended) << c.name;
        EXPECT_NEAR(i->m_PathPosition, c.position, 1e-5) << c.name;
        EXPECT_EQ(i->m_PathSpeed, c.pathSpeed) << c.name;
        EXPECT_EQ(i->m_PathIndex, c.index == 0 ? m_Line : c.index) << c.name;
        EXPECT_NEAR(i->m_X, c.x, 1e-3) << c.name;
        EXPECT_EQ(i->m_Y, 0.0f) << c.name;
    }
}

// A walk back that lands on the start exactly has reached the start, as one that passes it has; and a walk of
// no speed reaches no end, so that it stays where it stands.
TEST_F(InstancePath, AnEndReachedExactlyOrWithoutSpeed)
{
    struct Case
    {
        const char* name;
        int32_t endAction;
        float from, speed;
        float position, pathSpeed, x;
        bool ended;
    } cases[] = {
        {"restart going back onto the start", 1, 0.25f, -25.0f, 1.0f, -25.0f, 100.0f, true},
        {"continue going back onto the start", 2, 0.25f, -25.0f, 1.0f, -25.0f, 0.0f, true},
        {"reverse going back onto the start", 3, 0.25f, -25.0f, 0.0f, 25.0f, 0.0f, true},
        {"restart standing at the start", 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
        {"continue standing at the start", 2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
        {"restart standing at the end", 1, 1.0f, 0.0f, 1.0f, 0.0f, 100.0f, false},
        {"continue standing at the end", 2, 1.0f, 0.0f, 1.0f, 0.0f, 100.0f, false},
    };
    for (const Case& c : cases)
    {
        auto i = Make(300.0f, 300.0f);
        i->StartPath(m_Line, c.speed, 1.0f, 0.0f, false, c.endAction);
        i->SetPathPosition(c.from);
        // Two steps: an end action that undoes itself in the next step shows as a jump there and back.
        for (int32_t step = 0; step < 2; ++step)
        {
            if (step == 1 && c.speed != 0.0f) break;
            EXPECT_EQ(i->AdvancePath(), c.ended) << c.name;
            EXPECT_EQ(i->m_PathPosition, c.position) << c.name << " step " << step;
            EXPECT_EQ(i->m_PathSpeed, c.pathSpeed) << c.name;
            EXPECT_EQ(i->m_PathIndex, m_Line) << c.name;
            EXPECT_NEAR(i->m_X, c.x, 1e-3) << c.name << " step " << step;
        }
    }
}

TEST_F(InstancePath, AStepLeavesTheDirectionAlongThePathAndNoSpeed)
{
    struct Case
    {
        float orientation, direction, dx, dy;
    } cases[] = {{0.0f, 0.0f, 10.0f, 0.0f}, {90.0f, 90.0f, 0.0f, -10.0f}, {180.0f, 180.0f, -10.0f, 0.0f}};
    for (const Case& c : cases)
    {
        auto i = Make(50.0f, 50.0f);
        i->SetSpeed(4.0f);
        i->StartPath(m_Line, 10.0f, 1.0f, c.orientation, true, 0);
        EXPECT_EQ(i->m_X, 50.0f) << "a relative path starts where the instance is";
        i->m_BBoxDirty = 0;
        EXPECT_FALSE(i->AdvancePath());
        EXPECT_NEAR(i->m_X, 50.0f + c.dx, 1e-4) << c.orientation;
        EXPECT_NEAR(i->m_Y, 50.0f + c.dy, 1e-4) << c.orientation;
        EXPECT_EQ(i->m_BBoxDirty, 1) << c.orientation;
        EXPECT_EQ(i->m_Speed, 0.0f) << c.orientation;
        EXPECT_EQ(i->m_HSpeed, 0.0f) << c.orientation;
        EXPECT_EQ(i->m_VSpeed, 0.0f) << c.orientation;
        EXPECT_EQ(i->m_Direction, c.direction) << c.orientation;
    }
}

TEST_F(InstancePath, ScaleAndTheSpeedFactorOfThePoints)
{
    // A scale of 2 halves the step along the path and doubles the distance it covers; the points' speed factor
    // of 50 halves it again.
    Path_Data(m_Line)->ChangePoint(0, 0.0f, 0.0f, 50.0f);
    Path_Data(m_Line)->ChangePoint(1, 100.0f, 0.0f, 50.0f);
    auto i = Make(7.0f, 9.0f);
    i->StartPath(m_Line, 10.0f, 2.0f, 0.0f, false, 0);
    EXPECT_EQ(i->m_X, 0.0f) << "an absolute path starts at its first point";
    EXPECT_EQ(i->m_Y, 0.0f);
    i->AdvancePath();
    EXPECT_NEAR(i->m_PathPosition, 0.025f, 1e-6);
    EXPECT_NEAR(i->m_X, 5.0f, 1e-4);
}

TEST_F(InstancePath, StartingAPathThatCannotBeFollowed)
{
    const int32_t point = Path_Add();
    Path_Data(point)->AddPoint(3.0f, 4.0f, 100.0f);
    struct Case
    {
        const char* name;
        int32_t path;
        float speed, scale;
    } cases[] = {
        {"a negative scale", m_Line, 10.0f, -1.0f},
        {"a path of no length", point, 10.0f, 1.0f},
        {"a path that does not exist", 999, 10.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        auto i = Make(20.0f, 30.0f);
        i->StartPath(c.path, c.speed, c.scale, 0.0f, false, 0);
        EXPECT_EQ(i->m_PathIndex, -1) << c.name;
        EXPECT_FALSE(i->AdvancePath()) << c.name;
        EXPECT_EQ(i->m_X, 20.0f) << c.name;
        EXPECT_EQ(i->m_Y, 30.0f) << c.name;
    }
    auto i = Make();
    i->StartPath(m_Line, -10.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(i->m_PathPosition, 1.0f) << "a negative speed starts at the end";
    EXPECT_EQ(i->m_X, 100.0f);
    i->StartPath(-1, 10.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(i->m_PathIndex, -1);
    EXPECT_EQ(i->m_PathPosition, 1.0f) << "ending a path changes only the index";
}

// A step along the path that is no number leaves the position on the path as it was, and a point that is no
// place (an orientation or scale that is none or infinite) leaves the instance where it stands.
TEST_F(InstancePath, AStepOrPlaceThatIsNoNumberKeepsTheInstanceWhereItIs)
{
    struct Case
    {
        const char* name;
        float speed, scale, orientation;
        float position; // after three more steps
    } cases[] = {
        {"a speed that is no number", std::nanf(""), 1.0f, 0.0f, 0.1f},
        {"a scale that is no number", 10.0f, std::nanf(""), 0.0f, 0.1f},
        {"an infinite scale", 10.0f, INFINITY, 0.0f, 0.1f},
        {"an orientation that is no number", 10.0f, 1.0f, std::nanf(""), 0.4f},
        {"an infinite orientation", 10.0f, 1.0f, -INFINITY, 0.4f},
    };
    for (const Case& c : cases)
    {
        auto i = Make(50.0f, 60.0f);
        i->StartPath(m_Line, 10.0f, 1.0f, 0.0f, true, 1);
        i->AdvancePath();
        ASSERT_NEAR(i->m_X, 60.0f, 1e-4) << c.name;
        i->m_PathSpeed = c.speed;
        i->m_PathScale = c.scale;
        i->m_PathOrientation = c.orientation;
        for (int32_t step = 0; step < 3; ++step)
            i->AdvancePath();
        EXPECT_NEAR(i->m_PathPosition, c.position, 1e-6) << c.name;
        EXPECT_NEAR(i->m_X, 60.0f, 1e-4) << c.name;
        EXPECT_EQ(i->m_Y, 60.0f) << c.name;
        EXPECT_EQ(i->m_HSpeed, 0.0f) << c.name;
        EXPECT_EQ(i->m_VSpeed, 0.0f) << c.name;
        EXPECT_EQ(i->m_PathIndex, m_Line) << c.name;
    }
}

// A step of no end (a path scale of 0, a path speed beyond the float range) lands on the end it runs to, so that
// the end action leaves a position on the path and the walk goes on as usual once the scale or speed is sound.
TEST_F(InstancePath, AnInfiniteStepLandsOnTheEndItRunsTo)
{
    struct Case
    {
        const char* name;
        int32_t endAction;
        float speed, scale;
        float position, x;  // after the infinite step
        float nextPosition; // after one more step at path speed 10 (its sign kept) and scale 1
    } cases[] = {
        {"restart at a scale of 0", 1, 10.0f, 0.0f, 0.0f, 0.0f, 0.1f},
        {"continue at a scale of 0", 2, 10.0f, 0.0f, 0.0f, 0.0f, 0.1f},
        {"reverse at a scale of 0", 3, 10.0f, 0.0f, 1.0f, 0.0f, 0.9f},
        {"restart going back at a scale of 0", 1, -10.0f, 0.0f, 1.0f, 0.0f, 0.9f},
        {"restart at an infinite speed", 1, INFINITY, 1.0f, 0.0f, 0.0f, 0.1f},
        {"continue at an infinite speed", 2, INFINITY, 1.0f, 0.0f, 100.0f, 0.1f},
        {"reverse at an infinite speed going back", 3, -INFINITY, 1.0f, 0.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases)
    {
        auto i = Make(300.0f, 300.0f);
        i->StartPath(m_Line, 10.0f, 1.0f, 0.0f, false, c.endAction);
        i->SetPathPosition(0.5f);
        i->m_PathSpeed = c.speed;
        i->m_PathScale = c.scale;
        EXPECT_TRUE(i->AdvancePath()) << c.name;
        EXPECT_EQ(i->m_PathPosition, c.position) << c.name;
        EXPECT_NEAR(i->m_X, c.x, 1e-3) << c.name;
        i->m_PathSpeed = std::copysign(10.0f, i->m_PathSpeed);
        i->m_PathScale = 1.0f;
        i->AdvancePath();
        EXPECT_NEAR(i->m_PathPosition, c.nextPosition, 1e-6) << c.name;
        EXPECT_EQ(i->m_PathIndex, m_Line) << c.name;
    }
}

// A step longer than the whole path (path speed 250 on the line of 100) goes round as many times as it holds:
// restart and continue take the whole laps off the position, continue moving the path on by each, and reverse
// turns at each end it passes, so that the instance is where a walk of 250 along the path puts it and goes on
// from there, where it was held at an end with a position past it that grew at every step.
TEST_F(InstancePath, AStepLongerThanThePathGoesRoundAsOftenAsItHolds)
{
    struct Case
    {
        const char* name;
        int32_t endAction;
        float speed;
        float position, pathSpeed, x, xStart;
    } cases[] = {
        {"restart", 1, 250.0f, 0.5f, 250.0f, 50.0f, 0.0f},
        {"restart going back", 1, -250.0f, 0.5f, -250.0f, 50.0f, 0.0f},
        {"continue", 2, 250.0f, 0.5f, 250.0f, 250.0f, 200.0f},
        {"continue going back", 2, -250.0f, 0.5f, -250.0f, -150.0f, -200.0f},
        {"reverse", 3, 250.0f, 0.5f, 250.0f, 50.0f, 0.0f},
        {"reverse going back", 3, -250.0f, 0.5f, -250.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto i = Make(300.0f, 300.0f);
        i->StartPath(m_Line, c.speed, 1.0f, 0.0f, false, c.endAction);
        EXPECT_TRUE(i->AdvancePath()) << c.name;
        EXPECT_NEAR(i->m_PathPosition, c.position, 1e-6) << c.name;
        EXPECT_EQ(i->m_PathSpeed, c.pathSpeed) << c.name;
        EXPECT_NEAR(i->m_X, c.x, 1e-3) << c.name;
        EXPECT_EQ(i->m_PathXStart, c.xStart) << c.name;
        EXPECT_EQ(i->m_PathIndex, m_Line) << c.name;
    }
    // A step that ends a whole number of laps on lands on the start, as one that restarts from the end exactly does.
    auto i = Make(300.0f, 300.0f);
    i->StartPath(m_Line, 250.0f, 1.0f, 0.0f, false, 1);
    i->AdvancePath();
    i->AdvancePath();
    EXPECT_EQ(i->m_PathPosition, 0.0f);
    EXPECT_NEAR(i->m_X, 0.0f, 1e-3);
}
