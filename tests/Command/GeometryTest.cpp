// The point and rectangle geometry built-ins, called through the built-in table, as tables of cases.
#include "Files/Base/Code_Function.h"
#include "Files/Run/Run_Command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test passes a built-in's name and a table of cases to one shared checker, which finds the
// name once, then for each case builds real arguments, calls through the found index and compares
// the result. The fixture registers the built-ins before each test and frees the table afterwards,
// so a lookup works only between the two and an index is not kept from one test to the next.
struct Case
{
    // The length becomes the argument count of the call, from 5 for a point and a circle to 10 for
    // a rectangle and a triangle.
    std::vector<double> args;
    double expected;
    const char* why;
};

class GeometryBuiltins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Freed before registering as well as after the test, so that the table does not depend on
        // what ran earlier in the process.
        Function_Free();
        Run_Command_Init();
    }
    void TearDown() override { Function_Free(); }

    void Check(const char* name, const std::vector<Case>& cases)
    {
        int32_t index = -1;
        // A name that is not found ends the check here, so the call below never runs with index
        // -1.
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        for (const Case& c : cases)
        {
            std::vector<RValue> values(c.args.size());
            // These point into values, which already has its full size and must not grow while
            // they are in use.
            std::vector<RValue*> pointers;
            for (size_t i = 0; i < c.args.size(); ++i)
            {
                values[i].kind = VALUE_REAL;
                values[i].flags = 0;
                values[i].val = c.args[i];
                pointers.push_back(&values[i]);
            }
            RValue result{};
            // A built-in that leaves its result untouched then fails the kind check instead of
            // passing for a number.
            result.kind = VALUE_UNDEFINED;
            ZVCallBuiltin(nullptr, nullptr, &result, int32_t(pointers.size()), index, pointers.data());
            ASSERT_EQ(result.Kind(), VALUE_REAL) << name << ": " << c.why;
            // Exact comparison works because the expected answers are the whole numbers 0, 1 and
            // 2.
            EXPECT_EQ(result.val, c.expected) << name << ": " << c.why;
        }
    }
};

TEST_F(GeometryBuiltins, PointInRectangleUsesClosedBoundsAndDoesNotNormalise)
{
    Check("point_in_rectangle", {
                                    {{5, 5, 0, 0, 10, 10}, 1, "inside"},
                                    {{0, 0, 0, 0, 10, 10}, 1, "on the top-left corner"},
                                    {{10, 10, 0, 0, 10, 10}, 1, "on the bottom-right corner"},
                                    {{10.001, 5, 0, 0, 10, 10}, 0, "just right of the edge"},
                                    {{5, -1, 0, 0, 10, 10}, 0, "above"},
                                    {{5, 5, 10, 10, 0, 0}, 0, "corners given in reverse hold no point"},
                                });
}

// With the point written as first vertex + u × one edge + v × the other, (5, 5) has u + v = 1 and
// is out, while (5, 0) has u = 0.5, v = 0 and is in.
TEST_F(GeometryBuiltins, PointInTriangleIsStrictOnTheFarEdgeAndFalseForADegenerateTriangle)
{
    Check("point_in_triangle", {
                                   {{0, 0, 0, 0, 10, 0, 0, 10}, 1, "the first vertex"},
                                   {{2, 2, 0, 0, 10, 0, 0, 10}, 1, "inside"},
                                   {{5, 0, 0, 0, 10, 0, 0, 10}, 1, "on the edge from the first vertex"},
                                   {{5, 5, 0, 0, 10, 0, 0, 10}, 0, "on the edge opposite the first vertex"},
                                   {{10, 0, 0, 0, 10, 0, 0, 10}, 0, "the second vertex lies on the far edge"},
                                   {{8, 8, 0, 0, 10, 0, 0, 10}, 0, "outside"},
                                   {{2, 2, 0, 0, 0, 10, 10, 0}, 1, "the other winding"},
                                   {{1, 1, 0, 0, 5, 5, 10, 10}, 0, "degenerate: three points on a line"},
                               });
}

// 3² + 4² = 25 equals 5² and counts as inside; 4.01 makes it 25.0801, which does not.
TEST_F(GeometryBuiltins, PointInCircleIncludesTheCircleItself)
{
    Check("point_in_circle", {
                                 {{3, 4, 0, 0, 5}, 1, "on the circle"},
                                 {{3, 4.01, 0, 0, 5}, 0, "just outside"},
                                 {{0, 0, 0, 0, 0}, 1, "the centre of a circle of radius 0"},
                                 {{-2, -2, 0, 0, 3}, 1, "inside"},
                             });
}

// The answers are 0 apart, 1 source wholly inside, 2 touching or partly overlapping. In the
// crossing case neither rectangle has a corner in the other, so testing corners alone would miss
// it.
TEST_F(GeometryBuiltins, RectangleInRectangleTellsInsideFromTouchingFromApart)
{
    Check("rectangle_in_rectangle", {
                                        {{0, 0, 10, 10, 0, 0, 10, 10}, 1, "equal to the destination"},
                                        {{8, 8, 2, 2, 0, 0, 10, 10}, 1, "inside, corners given in reverse"},
                                        {{10, 0, 20, 10, 0, 0, 10, 10}, 2, "touching along an edge"},
                                        {{10, 10, 20, 20, 0, 0, 10, 10}, 2, "touching at a corner"},
                                        {{-5, 4, 15, 6, 0, 0, 10, 10}, 2, "crossing with no corner inside"},
                                        {{-5, -5, 15, 15, 0, 0, 10, 10}, 2, "the destination inside the source"},
                                        {{11, 0, 20, 10, 0, 0, 10, 10}, 0, "apart"},
                                    });
}

// The answer is not the count itself: four corners inside give 1, two give 2. No corner inside
// gives 0 even where the shapes overlap, as when the rectangle surrounds the triangle.
TEST_F(GeometryBuiltins, RectangleInTriangleCountsTheCornersInside)
{
    Check("rectangle_in_triangle",
          {
              {{1, 1, 2, 2, 0, 0, 100, 0, 0, 100}, 1, "all four corners inside"},
              {{-1, 1, 2, 2, 0, 0, 100, 0, 0, 100}, 2, "two corners inside"},
              {{0, 0, 100, 100, 10, 10, 20, 10, 10, 20}, 0, "a small triangle within the rectangle"},
              {{200, 200, 300, 300, 0, 0, 100, 0, 0, 100}, 0, "apart"},
          });
}

// For the box -10..10 the nearest point to the centre is the centre itself, so it meets the
// circle, but its corners lie about 14.1 away, beyond radius 1, hence 2. The same box with
// reversed corners gives 0.
TEST_F(GeometryBuiltins, RectangleInCircleUsesTheNearestPointAndEveryCorner)
{
    Check("rectangle_in_circle", {
                                     {{-1, -1, 1, 1, 0, 0, 10}, 1, "inside"},
                                     {{-10, -10, 10, 10, 0, 0, 1}, 2, "the circle inside the rectangle"},
                                     {{3, 4, 10, 10, 0, 0, 5}, 2, "touching at a corner"},
                                     {{20, 20, 30, 30, 0, 0, 5}, 0, "apart"},
                                     {{10, 10, -10, -10, 0, 0, 1}, 0,
                                      "corners in reverse: the nearest point is taken from them as given"},
                                 });
}
} // namespace
