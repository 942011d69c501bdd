// The polyline of straight, smooth and closed paths, positions along it, and the edits of control points.
#include "Files/Path/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A bare position compared with == in most tests, so expected values are chosen to be exact in
// binary floating point.
struct XY
{
    float x, y;
};

// Settings go in before the points, so the last AddPoint leaves the path worked out under the
// kind, closing and precision that the test asked for. Kind and precision pass through their
// setters and are clamped there, so a precision outside the setter's range can't be tested through
// this helper.
void Build(CPath& path, const std::vector<PathPoint>& points, int32_t kind, bool closed, int32_t precision = 4)
{
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const PathPoint& p : points)
        path.AddPoint(p.x, p.y, p.speed);
}

// Copies the polyline, not the control points, and drops speed and distance. The copy doesn't
// follow later edits of the path.
std::vector<XY> Computed(const CPath& path)
{
    std::vector<XY> out;
    for (int32_t i = 0; i < path.GetComputedCount(); ++i)
        out.push_back({path.GetComputed(i).x, path.GetComputed(i).y});
    return out;
}

// Exact comparison, with no tolerance: it suits curve points such as 87.5, 12.5, which a float
// holds without rounding.
bool Contains(const std::vector<XY>& points, XY p)
{
    for (const XY& q : points)
        if (q.x == p.x && q.y == p.y) return true;
    return false;
}
} // namespace

TEST(PathClass, NewPathIsStraightClosedPrecisionFourAndHasNoPosition)
{
    CPath path;
    EXPECT_EQ(path.GetKind(), 0);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetTime(), 0.0f);
    // With no polyline to walk along, GetPosition answers with the origin at speed 100. GetPoint
    // differs: outside its range it gives speed 1.
    const PathPoint p = path.GetPosition(0.5f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.speed, 100.0f);
}

// Closing adds a copy of the first point to the polyline, so two control points give three
// computed ones and a length of 100 out plus 100 back.
TEST(PathClass, StraightPathRunsThroughItsPointsAndBackToTheFirstWhenClosed)
{
    CPath closed;
    Build(closed, {{0, 0, 100}, {100, 0, 100}}, PATH_KIND_STRAIGHT, true);
    const std::vector<XY> points = Computed(closed);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].x, 0.0f);
    EXPECT_EQ(closed.GetLength(), 200.0f);
    EXPECT_EQ(closed.GetX(0.5f), 100.0f) << "half way round a closed path is the far end";
    // 0.75 of 200 is 150, which is 50 into the way back from x 100, hence x 50.
    EXPECT_EQ(closed.GetX(0.75f), 50.0f);

    CPath open;
    Build(open, {{0, 0, 100}, {100, 0, 100}}, PATH_KIND_STRAIGHT, false);
    EXPECT_EQ(open.GetComputedCount(), 2);
    EXPECT_EQ(open.GetLength(), 100.0f);
}

TEST(PathClass, TimeDividesEachSegmentByTheMeanSpeedOfItsEnds)
{
    CPath path;
    Build(path, {{0, 0, 100}, {100, 0, 50}}, PATH_KIND_STRAIGHT, false);
    // Speeds are percentages: the mean of 100 and 50 is 75, so 100 units take 100 / 0.75, about
    // 133.33.
    EXPECT_NEAR(path.GetTime(), 100.0 / 0.75, 1e-3);
}

TEST(PathClass, PositionAlongAnOpenStraightPath)
{
    CPath path;
    Build(path, {{0, 0, 100}, {100, 0, 50}}, PATH_KIND_STRAIGHT, false);
    struct Case
    {
        float t, x, speed;
    };
    // A position outside 0 to 1 is held at the nearer end, and NaN counts as the start. Speed runs
    // linearly between the ends like x does: at 0.25 it is 100 - 0.25 * 50 = 87.5.
    for (const Case& c :
         {Case{0.5f, 50.0f, 75.0f}, Case{1.5f, 100.0f, 50.0f}, Case{-1.0f, 0.0f, 100.0f}, Case{0.0f, 0.0f, 100.0f},
          Case{1.0f, 100.0f, 50.0f}, Case{0.25f, 25.0f, 87.5f}, Case{NAN, 0.0f, 100.0f}})
    {
        const PathPoint p = path.GetPosition(c.t);
        EXPECT_EQ(p.x, c.x) << "t = " << c.t;
        EXPECT_EQ(p.y, 0.0f) << "t = " << c.t;
        EXPECT_EQ(p.speed, c.speed) << "t = " << c.t;
    }
}

TEST(PathClass, ASegmentWhoseSquaredLengthIsBeyondTheFloatRangeIsMeasured)
{
    // Segments of 1e20 and of 6e37 across: their squares, or the difference of their ends, are past the float
    // range, while the lengths themselves are floats.
    struct Case
    {
        // The square of 1e20 is 1e40, past the float maximum of about 3.4e38. In the last case the
        // length itself, 6e38, doesn't fit, so infinity is the right answer there.
        float x1, x2;
        float length;
    } cases[] = {{0, 1e20f, 1e20f}, {-3e37f, 3e37f, 6e37f}, {3e38f, -3e38f, INFINITY}};
    for (const Case& c : cases)
    {
        CPath path;
        Build(path, {{c.x1, 5, 100}, {c.x2, 5, 100}}, PATH_KIND_STRAIGHT, false);
        EXPECT_FLOAT_EQ(path.GetLength(), c.length) << c.x1 << " to " << c.x2;
        // An infinite length has no usable halfway point, so the remaining checks apply to finite
        // lengths only.
        if (std::isinf(c.length)) continue;
        const PathPoint half = path.GetPosition(0.5f);
        // The tolerance grows with the coordinates, because neighbouring floats near 5e19 are
        // already about 4e12 apart. The expected middle is worked out in double to keep its own
        // rounding out of the comparison.
        EXPECT_NEAR(half.x, (double(c.x1) + c.x2) / 2, std::fabs(double(c.x2)) * 1e-6) << c.x1 << " to " << c.x2;
        EXPECT_EQ(half.y, 5.0f);
        // Speed 100 at both ends divides by 1, so time equals length.
        EXPECT_FLOAT_EQ(path.GetTime(), c.length);
    }
}

TEST(PathClass, PositionFindsTheRightSegmentOfAManySegmentPath)
{
    CPath path;
    path.SetClosed(false);
    // The 101 points make 100 zigzag segments, each 10 across and 10 up or down, so they share one
    // length, the root of 200. A fraction of the path therefore maps straight to a segment number.
    for (int i = 0; i <= 100; ++i)
        path.AddPoint(i * 10.0f, (i % 2) ? 10.0f : 0.0f, 100.0f);
    const float segment = std::sqrt(200.0f);
    EXPECT_NEAR(path.GetLength(), 100 * segment, 1e-2);
    // 37.5 segments along: half way up the 38th segment, which climbs from y 10 to y 0.
    const PathPoint p = path.GetPosition(0.375f);
    EXPECT_NEAR(p.x, 375.0f, 1e-2);
    EXPECT_NEAR(p.y, 5.0f, 1e-2);
}

// Half of the length of 100 is 50, the distance of both middle points, since the segment between
// them has no length. The later of the two must win, which gives speed 20 instead of 100; dividing
// by the empty segment's length has to be avoided too.
TEST(PathClass, PositionAtARepeatedPointTakesTheSegmentThatLeavesIt)
{
    CPath path;
    Build(path, {{0, 0, 100}, {50, 0, 100}, {50, 0, 20}, {100, 0, 100}}, PATH_KIND_STRAIGHT, false);
    const PathPoint p = path.GetPosition(0.5f);
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.speed, 20.0f);
}

TEST(PathClass, SmoothOpenPathFollowsTheCurveBetweenItsEnds)
{
    CPath path;
    Build(path, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, PATH_KIND_SMOOTH, false, 4);
    const std::vector<XY> points = Computed(path);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front().x, 0.0f);
    EXPECT_EQ(points.front().y, 0.0f);
    EXPECT_EQ(points.back().x, 100.0f);
    EXPECT_EQ(points.back().y, 100.0f);
    // The curve runs from midpoint 50, 0 to midpoint 100, 50 and is pulled towards the corner 100,
    // 0. Its middle weighs them 1/4, 1/4 and 1/2: x is 12.5 + 25 + 50 = 87.5 and y is 12.5.
    EXPECT_TRUE(Contains(points, {87.5f, 12.5f}));
    // The first curve point after the start lies at 1/16 of the curve, as four halvings give: x is
    // (225 * 50 + 30 * 100 + 100) / 256 and y is 50 / 256.
    EXPECT_EQ(points[1].x, 56.0546875f);
    EXPECT_EQ(points[1].y, 0.1953125f);
    // The midpoints between control points are curve ends, never output themselves.
    EXPECT_FALSE(Contains(points, {50.0f, 0.0f}));
    EXPECT_FALSE(Contains(points, {100.0f, 50.0f}));
}

// An open smooth path outputs its first and last control points even when no curve is drawn
// between them. A closed one outputs curve points only, plus a copy of the first of them, so
// without curve points it stays empty.
TEST(PathClass, SmoothPathWithFewPointsOrNoPrecision)
{
    struct Case
    {
        const char* what;
        std::vector<PathPoint> points;
        bool closed;
        int32_t precision;
        std::vector<XY> expected;
    };
    const std::vector<Case> cases = {
        {"open, one point: that point twice", {{7, 8, 100}}, false, 4, {{7, 8}, {7, 8}}},
        {"open, two points: exactly those", {{0, 0, 100}, {100, 0, 100}}, false, 4, {{0, 0}, {100, 0}}},
        {"open, precision 0: the first and last control points",
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         false,
         0,
         {{0, 0}, {100, 100}}},
        {"closed, precision 0: nothing, not even a closing point",
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         true,
         0,
         {}},
        {"no points", {}, true, 4, {}},
    };
    for (const Case& c : cases)
    {
        CPath path;
        Build(path, c.points, PATH_KIND_SMOOTH, c.closed, c.precision);
        const std::vector<XY> points = Computed(path);
        // The assertion ends the test on a size mismatch, which keeps the indexing of expected
        // below within range.
        ASSERT_EQ(points.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ(points[i].x, c.expected[i].x) << c.what << ", point " << i;
            EXPECT_EQ(points[i].y, c.expected[i].y) << c.what << ", point " << i;
        }
    }
}

// Control points alone don't make a position: with an empty polyline the path answers just as one
// without points does, although three points are stored.
TEST(PathClass, ClosedSmoothPathWithoutCurvePointsHasNoPositionAndNoLength)
{
    CPath path;
    Build(path, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, PATH_KIND_SMOOTH, true, 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetTime(), 0.0f);
    const PathPoint p = path.GetPosition(0.5f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.speed, 100.0f);
}

TEST(PathClass, ClosedSmoothPathEndsWhereItStartsAndStaysNearItsCorners)
{
    CPath path;
    Build(path, {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}, {0, 100, 50}}, PATH_KIND_SMOOTH, true, 4);
    ASSERT_GT(path.GetComputedCount(), 8);
    const PathComputedPoint& first = path.GetComputed(0);
    const PathComputedPoint& last = path.GetComputed(path.GetComputedCount() - 1);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    EXPECT_EQ(first.speed, last.speed);
    // A curve point is a weighted mean of a corner and its two neighbouring midpoints, with
    // weights that are not negative and add up to 1. Neither coordinates nor speed can therefore
    // leave the range of the control points, here 0 to 100 and 50 to 100.
    for (int32_t i = 0; i < path.GetComputedCount(); ++i)
    {
        const PathComputedPoint& p = path.GetComputed(i);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 100.0f);
        EXPECT_GE(p.speed, 50.0f);
        EXPECT_LE(p.speed, 100.0f);
        if (i > 0)
        {
            EXPECT_GE(p.distance, path.GetComputed(i - 1).distance);
        }
    }
    // The running distance of the last point and the length must be the same float, so that
    // position 1 falls exactly on the end.
    EXPECT_EQ(path.GetComputed(path.GetComputedCount() - 1).distance, path.GetLength());
    // A rounded square is shorter than its 400-unit outline and longer than the 200-unit diamond of midpoints.
    EXPECT_LT(path.GetLength(), 400.0f);
    // Neighbouring midpoints are the root of 50 * 50 + 50 * 50 apart, about 70.71, and four such
    // sides make 282.84. The curve passes through the midpoints, so it can't be shorter than that.
    EXPECT_GT(path.GetLength(), 283.0f);
}

TEST(PathClass, ClosingPointOfASmoothLoopSurvivesTheArrayGrowing)
{
    // Precision 1 gives one curve point per control point; eleven of them fill the first array exactly, so
    // the closing copy of the first point is the one that makes it grow.
    for (int32_t n : {11, 22, 33})
    {
        // The path keeps its default of being closed, without which no closing point would be
        // added.
        CPath path;
        path.SetKind(PATH_KIND_SMOOTH);
        path.SetPrecision(1);
        // Speeds differ from point to point, so a closing point copied from the wrong place, or
        // from storage already given up by the growth, shows in the comparison.
        for (int32_t i = 0; i < n; ++i)
            path.AddPoint(float(i * 10), float((i % 3) * 7), float(100 + i));
        ASSERT_EQ(path.GetComputedCount(), n + 1) << n;
        const PathComputedPoint& first = path.GetComputed(0);
        const PathComputedPoint& last = path.GetComputed(n);
        EXPECT_EQ(last.x, first.x) << n;
        EXPECT_EQ(last.y, first.y) << n;
        EXPECT_EQ(last.speed, first.speed) << n;
    }
}

TEST(PathClass, SettersClampPrecisionAndKind)
{
    CPath path;
    struct Case
    {
        int32_t given, precision, kind;
    };
    // Precision is held within 0 to 8: 20 comes down to 8, -3 goes up to 0 and 5 stays.
    for (const Case& c : {Case{20, 8, 0}, Case{-3, 0, 0}, Case{5, 5, 0}})
    {
        path.SetPrecision(c.given);
        EXPECT_EQ(path.GetPrecision(), c.precision) << c.given;
    }
    // Kind isn't moved to the nearest valid value: anything but 1 becomes 0, so 2 turns into a
    // straight path, not a smooth one.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 0, 0}, Case{-1, 0, 0}})
    {
        path.SetKind(c.given);
        EXPECT_EQ(path.GetKind(), c.kind) << c.given;
    }
}

TEST(PathClass, PointEditsKeepToTheirRange)
{
    CPath path;
    path.SetClosed(false);
    EXPECT_EQ(path.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(path.AddPoint(100, 0, 100), 1);
    // Insertion accepts indices from 0 to the count inclusive, one more than the other edits,
    // which stop at count - 1.
    path.InsertPoint(2, 200, 0, 100);
    EXPECT_EQ(path.GetPointCount(), 3) << "inserting at the count appends";
    // With three points, 4 leaves a gap and -1 lies before the start; both calls do nothing.
    path.InsertPoint(4, 300, 0, 100);
    path.InsertPoint(-1, 300, 0, 100);
    EXPECT_EQ(path.GetPointCount(), 3);
    // The new point takes index 1 and pushes the later ones up by one, so x 100 moves from index 1
    // to 2.
    path.InsertPoint(1, 50, 10, 100);
    EXPECT_EQ(path.GetPoint(1).y, 10.0f);
    EXPECT_EQ(path.GetPoint(2).x, 100.0f);
    // There are four points now, so index 3 is the last valid one and index 4 is ignored by both
    // ChangePoint and DeletePoint.
    path.ChangePoint(3, 0, 0, 100);
    path.ChangePoint(4, 999, 0, 100);
    EXPECT_EQ(path.GetPoint(3).x, 0.0f);
    path.DeletePoint(4);
    path.DeletePoint(0);
    EXPECT_EQ(path.GetPointCount(), 3);
    EXPECT_EQ(path.GetPoint(0).x, 50.0f);
    // Deleting index 0 left three points, so index 3 is past the end and gives a default point of
    // speed 1 instead of reading outside the array.
    const PathPoint outside = path.GetPoint(3);
    EXPECT_EQ(outside.x, 0.0f);
    EXPECT_EQ(outside.y, 0.0f);
    EXPECT_EQ(outside.speed, 1.0f);
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetComputedCount(), 0);
}

// Each length is read straight after its edit, with no explicit recalculation call, so an edit
// that left the old polyline in place would return the previous number.
TEST(PathClass, EveryEditRecomputesTheLength)
{
    CPath path;
    path.SetClosed(false);
    path.AddPoint(0, 0, 100);
    path.AddPoint(30, 40, 100);
    EXPECT_EQ(path.GetLength(), 50.0f);
    path.ChangePoint(1, 0, 10, 100);
    EXPECT_EQ(path.GetLength(), 10.0f);
    path.SetClosed(true);
    EXPECT_EQ(path.GetLength(), 20.0f);
    // Scaling about the centre 0, 5 moves the ends to y -10 and y 20. That is 30 one way and 60
    // there and back.
    path.Scale(3, 3);
    EXPECT_EQ(path.GetLength(), 60.0f);
    // A closed path of one point has nowhere to go, so its length is 0.
    path.DeletePoint(1);
    EXPECT_EQ(path.GetLength(), 0.0f);
}

// The points 0, 0 and 10, 0 have their centre at 5, 0. Scaling by 3 turns the offsets of 5 into
// 15, giving x -10 and 20. Flipping changes nothing, as both points lie on the centre's own
// height. Shift and Reverse don't use the centre.
TEST(PathClass, TransformationsTurnAboutTheCentreOfTheBoundingBox)
{
    struct Case
    {
        const char* what;
        void (*apply)(CPath&);
        XY a, b;
    };
    const Case cases[] = {
        {"rotate 90 turns counter-clockwise on screen", [](CPath& p) { p.Rotate(90); }, {5, 5}, {5, -5}},
        {"mirror", [](CPath& p) { p.Mirror(); }, {10, 0}, {0, 0}},
        {"flip", [](CPath& p) { p.Flip(); }, {0, 0}, {10, 0}},
        {"scale", [](CPath& p) { p.Scale(3, 2); }, {-10, 0}, {20, 0}},
        {"shift", [](CPath& p) { p.Shift(1, -2); }, {1, -2}, {11, -2}},
        {"reverse", [](CPath& p) { p.Reverse(); }, {10, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        CPath path;
        path.AddPoint(0, 0, 100);
        path.AddPoint(10, 0, 70);
        c.apply(path);
        EXPECT_NEAR(path.GetPoint(0).x, c.a.x, 1e-4) << c.what;
        EXPECT_NEAR(path.GetPoint(0).y, c.a.y, 1e-4) << c.what;
        EXPECT_NEAR(path.GetPoint(1).x, c.b.x, 1e-4) << c.what;
        EXPECT_NEAR(path.GetPoint(1).y, c.b.y, 1e-4) << c.what;
        // The sum is compared, not the single speeds, because Reverse swaps 100 and 70 between the
        // two indices.
        EXPECT_FLOAT_EQ(path.GetPoint(0).speed + path.GetPoint(1).speed, 170.0f) << c.what << ": speeds stay";
    }
}

// A search for the box that began from fixed limits of such a size, and not from the points
// themselves, would give a wrong centre here.
TEST(PathClass, ThePathsCentreIsTheMiddleOfItsBoxWhereverThePathLies)
{
    // Paths wholly beyond 10^8 on either side of an axis, and one of a single point: mirroring and flipping
    // swap the two ends, or leave the point where it is.
    struct Case
    {
        XY a, b;
    };
    const Case cases[] = {
        {{3e8f, 5e8f}, {5e8f, 6e8f}},
        {{-5e8f, -3e8f}, {-3e8f, -2e8f}},
        {{2e8f, -2e8f}, {2e8f, -2e8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << ", " << c.a.y << " to " << c.b.x << ", " << c.b.y);
        CPath path;
        path.AddPoint(c.a.x, c.a.y, 100);
        // The third case has equal ends and gets a single point, so last is 0 and its box has no
        // extent.
        if (c.b.x != c.a.x) path.AddPoint(c.b.x, c.b.y, 100);
        path.Mirror();
        path.Flip();
        const int32_t last = path.GetPointCount() - 1;
        EXPECT_FLOAT_EQ(path.GetPoint(0).x, c.b.x);
        EXPECT_FLOAT_EQ(path.GetPoint(0).y, c.b.y);
        EXPECT_FLOAT_EQ(path.GetPoint(last).x, c.a.x);
        EXPECT_FLOAT_EQ(path.GetPoint(last).y, c.a.y);
        // Mirroring and flipping together put the first point at the other end; a half turn about
        // the same centre brings it back, and a scale of 1 must leave it there.
        path.Rotate(180);
        path.Scale(1, 1);
        // Floats of this size lie 32 apart, and 64 apart near 6e8, so rounding alone can shift a
        // coordinate by that much.
        EXPECT_NEAR(path.GetPoint(0).x, c.a.x, 64) << "turned half round about the same centre";
        EXPECT_NEAR(path.GetPoint(0).y, c.a.y, 64);
    }
}

// Appending a path to itself must settle the count beforehand, or the loop would chase its own
// end, and must not read from the old array once it has been replaced.
TEST(PathClass, AppendCopiesTheOtherPathsPointsAlsoFromItself)
{
    CPath path, other;
    path.AddPoint(0, 0, 100);
    other.AddPoint(5, 5, 100);
    other.AddPoint(6, 6, 100);
    path.Append(&other);
    path.Append(nullptr);
    ASSERT_EQ(path.GetPointCount(), 3);
    EXPECT_EQ(path.GetPoint(2).x, 6.0f);
    // Enough points to make the array grow while it is its own source.
    for (int i = 0; i < 4; ++i)
        path.Append(&path);
    // Three points doubled four times make 48. They repeat in groups of three, so index 47 is the
    // third of the group and index 45 the first.
    ASSERT_EQ(path.GetPointCount(), 48);
    EXPECT_EQ(path.GetPoint(47).x, 6.0f);
    EXPECT_EQ(path.GetPoint(45).x, 0.0f);
}

TEST(PathClass, AssignCopiesSettingsAndPoints)
{
    CPath source, target;
    Build(source, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, PATH_KIND_SMOOTH, false, 6);
    target.AddPoint(1, 1, 1);
    target.Assign(&source);
    EXPECT_EQ(target.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_FALSE(target.GetClosed());
    EXPECT_EQ(target.GetPrecision(), 6);
    EXPECT_EQ(target.GetPointCount(), 3);
    EXPECT_EQ(target.GetLength(), source.GetLength());
    source.ChangePoint(0, 50, 50, 100);
    EXPECT_EQ(target.GetPoint(0).x, 0.0f) << "the copy owns its points";
    // Assigning a path to itself must not clear the points before they are copied.
    target.Assign(&target);
    EXPECT_EQ(target.GetPointCount(), 3);
}

TEST(PathClass, ExtremePrecisionFromDataDoesNotMakeThePointCountExplode)
{
    // A record carries its precision as stored; a huge one must not subdivide a huge curve without end.
    struct Record
    {
        // Five 32-bit fields come first and the points follow directly, in the order LoadFromChunk
        // reads them. Kind 1 with closed 0 asks for an open smooth path.
        uint32_t name, kind, closed, precision, count;
        PathPoint points[3];
    } record = {0, 1, 0, 0x7FFFFFFF, 3, {{0, 0, 100}, {1e30f, 0, 100}, {1e30f, 1e30f, 100}}};
    CPath path;
    path.LoadFromChunk(reinterpret_cast<const uint8_t*>(&record));
    // Loading keeps the stored precision as it is, unlike SetPrecision, which would cut it to 8.
    // The limit has to be applied when the curve is worked out.
    EXPECT_EQ(path.GetPrecision(), 0x7FFFFFFF);
    // Three points make one curve. Eight levels of halving give at most 2^8 - 1 = 255 points on
    // it, and the two ends are added.
    EXPECT_LE(path.GetComputedCount(), 2 + 255);
    record.precision = static_cast<uint32_t>(-5);
    path.LoadFromChunk(reinterpret_cast<const uint8_t*>(&record));
    // A negative precision acts like 0: no curve points, only the two ends.
    EXPECT_EQ(path.GetComputedCount(), 2);
}

// Points added one at a time to the end of a path are worked out as the whole path would be: the same
// distances, length and time, to the bit, for every kind of path.
TEST(PathClass, PointsAddedAtTheEndGiveThePathThatWorkingItOutWholeGives)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        bool closed;
    } cases[] = {{"open straight", PATH_KIND_STRAIGHT, false},
                 {"closed straight", PATH_KIND_STRAIGHT, true},
                 {"open smooth", PATH_KIND_SMOOTH, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPath added, whole;
        for (CPath* path : {&added, &whole})
        {
            path->SetKind(c.kind);
            path->SetClosed(c.closed);
        }
        // Uneven steps that binary floats can't hold exactly make the sums depend on rounding, so
        // adding the distances in another order would show up in the exact comparisons.
        float x = 0.1f, y = 3.7f;
        for (int32_t i = 0; i < 200; ++i)
        {
            x += 1.3f + float(i % 7) * 0.37f;
            y -= 0.9f + float(i % 5) * 0.11f;
            const float speed = 50.0f + float(i % 9) * 13.0f;
            added.AddPoint(x, y, speed);
            whole.AddPoint(x, y, speed);
        }
        // Worked out whole once more: a point changed to itself.
        const PathPoint first = whole.GetPoint(0);
        // The values don't change, but the edit is at the start and not at the end, so everything
        // after it is worked out again.
        whole.ChangePoint(0, first.x, first.y, first.speed);
        ASSERT_EQ(added.GetComputedCount(), whole.GetComputedCount());
        for (int32_t i = 0; i < added.GetComputedCount(); ++i)
        {
            EXPECT_EQ(added.GetComputed(i).x, whole.GetComputed(i).x);
            EXPECT_EQ(added.GetComputed(i).distance, whole.GetComputed(i).distance) << "point " << i;
        }
        EXPECT_EQ(added.GetLength(), whole.GetLength());
        EXPECT_EQ(added.GetTime(), whole.GetTime());
        EXPECT_EQ(added.GetPosition(0.37f).x, whole.GetPosition(0.37f).x);
    }
}

// An angle whose radians pass the float range turns the path by what is left of it after whole turns, and an
// infinite one (a real beyond the float range, as the getter rounds it) leaves the path as it is, where the
// cosine of an infinity put every point at no place.
TEST(PathClass, RotationByAnAngleBeyondTheFloatRangeKeepsThePathsPoints)
{
    const float angles[] = {3e38f, -3e38f, INFINITY, -INFINITY};
    for (float angle : angles)
    {
        SCOPED_TRACE(angle);
        CPath path;
        path.SetClosed(false);
        path.AddPoint(0, 0, 100);
        path.AddPoint(10, 0, 100);
        path.Rotate(angle);
        // For the finite angles the exact direction isn't checked, only that the points stay
        // finite and 10 apart, which any true rotation preserves.
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(std::isfinite(path.GetPoint(i).x));
            EXPECT_TRUE(std::isfinite(path.GetPoint(i).y));
        }
        EXPECT_NEAR(path.GetLength(), 10.0f, 1e-4);
        // An infinite angle has no remainder after whole turns, so the points must be exactly the
        // ones put in.
        if (std::isinf(angle))
        {
            EXPECT_EQ(path.GetPoint(1).x, 10.0f);
            EXPECT_EQ(path.GetPoint(1).y, 0.0f);
        }
    }
}
