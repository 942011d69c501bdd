// Bounding boxes from the mask sprite with their rounding, and the point, rectangle, ellipse, line and
// instance tests with and without precision.
#include "tests/Run/InstanceTestSupport.h"

#include <cmath>
#include <limits>

using Collision = InstanceFixture;

namespace
{
void ExpectBox(CInstance* i, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (i->m_BBoxDirty) i->ComputeBoundingBox();
    EXPECT_EQ(i->m_BBoxLeft, left);
    EXPECT_EQ(i->m_BBoxTop, top);
    EXPECT_EQ(i->m_BBoxRight, right);
    EXPECT_EQ(i->m_BBoxBottom, bottom);
}

// A 4 × 4 ring: the centre pixels are empty.
const char* const kRing[] = {"####", "#..#", "#..#", "####"};
// Only the top-left pixel is solid.
const char* const kDot[] = {"#...", "....", "....", "...."};
} // namespace

TEST_F(Collision, BoxFromSpriteOriginPositionAndScale)
{
    int32_t sprite = AddSprite(32, 32, 16, 16, false);
    auto i = Make(100, 50);
    i->SetSpriteIndex(sprite);
    ExpectBox(i.get(), 84, 34, 115, 65);
    i->SetImageXScale(-1.0f);
    ExpectBox(i.get(), 84, 34, 115, 65);
    i->SetImageXScale(2.0f);
    ExpectBox(i.get(), 68, 34, 131, 65);
    EXPECT_EQ(i->m_BBoxDirty, 0);
}

TEST_F(Collision, BoxRoundsHalvesToEven)
{
    int32_t sprite = AddSprite(4, 4, 0, 0, false);
    struct Case
    {
        float x, scale;
        int32_t left, right;
    } cases[] = {
        {0.5f, 1, 0, 3},   // round(0.5) = 0, round(4.5) = 4
        {1.5f, 1, 2, 5},   // round(1.5) = 2, round(6) = 6
        {2.5f, 1, 2, 5},   // round(2.5) = 2
        {0, 0.625f, 0, 1}, // round(2.5) = 2 - 1
        {0, 0.875f, 0, 3}, // round(3.5) = 4 - 1
    };
    for (const Case& c : cases)
    {
        auto i = Make(c.x, 0);
        i->SetSpriteIndex(sprite);
        i->SetImageXScale(c.scale);
        i->ComputeBoundingBox();
        EXPECT_EQ(i->m_BBoxLeft, c.left) << c.x << " × " << c.scale;
        EXPECT_EQ(i->m_BBoxRight, c.right) << c.x << " × " << c.scale;
    }
}

TEST_F(Collision, RotatedBoxCoversTheTurnedSprite)
{
    int32_t sprite = AddSprite(20, 10, 0, 0, false);
    auto i = Make(100, 100);
    i->SetSpriteIndex(sprite);
    i->SetImageAngle(90.0f);
    // Turned a quarter counter-clockwise the sprite reaches up from the origin.
    ExpectBox(i.get(), 100, 80, 109, 99);
    i->SetImageAngle(180.0f);
    ExpectBox(i.get(), 80, 90, 99, 99);
}

TEST_F(Collision, NoMaskSpriteGivesAOnePixelBoxAndNoPointHit)
{
    auto i = Make(7.9f, -2.7f);
    ExpectBox(i.get(), 7, -2, 7, -2);
    EXPECT_FALSE(i->CollidesWithPoint(7.0f, -2.0f, false));
    EXPECT_TRUE(i->CollidesWithRectangle(0, -5, 10, 5, false)) << "the rectangle answers from the box alone";
    EXPECT_FALSE(i->CollidesWithRectangle(8, -5, 10, 5, false));
}

TEST_F(Collision, PointEdgesAreInclusiveOnTheLeftOnly)
{
    int32_t sprite = AddSprite(32, 32, 16, 16, false);
    auto i = Make(100, 50);
    i->SetSpriteIndex(sprite);
    EXPECT_TRUE(i->CollidesWithPoint(84.0f, 34.0f, false));
    EXPECT_TRUE(i->CollidesWithPoint(115.9f, 65.9f, false));
    EXPECT_FALSE(i->CollidesWithPoint(116.0f, 50.0f, false));
    EXPECT_FALSE(i->CollidesWithPoint(83.9f, 50.0f, false));
}

TEST_F(Collision, MarkedInstancesCollideWithNothing)
{
    int32_t sprite = AddSprite(8, 8, 0, 0, false);
    auto a = Make(0, 0, 1), b = Make(4, 4, 2);
    a->SetSpriteIndex(sprite);
    b->SetSpriteIndex(sprite);
    EXPECT_TRUE(a->CollidesWithInstance(b.get(), false));
    EXPECT_FALSE(a->CollidesWithInstance(a.get(), false));
    b->m_Marked = 1;
    EXPECT_FALSE(a->CollidesWithInstance(b.get(), false));
    EXPECT_FALSE(b->CollidesWithInstance(a.get(), false));
    EXPECT_FALSE(b->CollidesWithPoint(5, 5, false));
    EXPECT_FALSE(b->CollidesWithRectangle(0, 0, 9, 9, false));
    EXPECT_FALSE(b->CollidesWithLine(0, 0, 9, 9, false));
    EXPECT_FALSE(b->CollidesWithEllipse(0, 0, 9, 9, false));
}

TEST_F(Collision, PreciseTestsAskTheMaskOnlyWhenAsked)
{
    int32_t sprite = AddSprite(4, 4, 0, 0, true, kRing);
    auto i = Make(10, 10);
    i->SetSpriteIndex(sprite);
    EXPECT_TRUE(i->CollidesWithPoint(11.5f, 11.5f, false));
    EXPECT_FALSE(i->CollidesWithPoint(11.5f, 11.5f, true));
    EXPECT_TRUE(i->CollidesWithPoint(10.2f, 11.5f, true));
    // The point is rounded, ties to even, before the mask is asked: 10.5 goes to the ring's column 10.
    EXPECT_TRUE(i->CollidesWithPoint(10.5f, 11.0f, true));
    EXPECT_FALSE(i->CollidesWithPoint(11.5f, 12.5f, true));
    EXPECT_TRUE(i->CollidesWithPoint(12.5f, 13.4f, true));
}

TEST_F(Collision, PreciseRectangleEllipseAndLineUseRoundedCorners)
{
    int32_t sprite = AddSprite(4, 4, 0, 0, true, kDot);
    auto i = Make(10, 10);
    i->SetSpriteIndex(sprite);
    // The box is the one solid pixel.
    ExpectBox(i.get(), 10, 10, 10, 10);
    int32_t wide = AddSprite(4, 4, 0, 0, true, kRing);
    i->SetSpriteIndex(wide);
    ExpectBox(i.get(), 10, 10, 13, 13);
    // Inside the hole: (11.4, 11.4)-(12.4, 12.4) rounds to 11..12 and misses the ring.
    EXPECT_TRUE(i->CollidesWithRectangle(11.4f, 11.4f, 12.4f, 12.4f, false));
    EXPECT_FALSE(i->CollidesWithRectangle(11.4f, 11.4f, 12.4f, 12.4f, true));
    // 12.5 rounds to 12 (ties to even): still in the hole; 12.6 rounds to 13, on the ring.
    EXPECT_FALSE(i->CollidesWithRectangle(11.4f, 11.4f, 12.5f, 12.5f, true));
    EXPECT_TRUE(i->CollidesWithRectangle(11.4f, 11.4f, 12.6f, 12.4f, true));
    EXPECT_FALSE(i->CollidesWithLine(11.0f, 11.2f, 12.4f, 12.3f, true));
    EXPECT_TRUE(i->CollidesWithLine(11.0f, 11.2f, 12.4f, 12.3f, false));
    EXPECT_TRUE(i->CollidesWithLine(5.0f, 11.0f, 20.0f, 11.0f, true));
    // A degenerate ellipse is a rectangle.
    EXPECT_TRUE(i->CollidesWithEllipse(10.2f, 0.0f, 10.4f, 20.0f, true));
    EXPECT_FALSE(i->CollidesWithEllipse(11.2f, 11.2f, 12.4f, 12.4f, true));
}

TEST_F(Collision, EllipseNearACornerOfTheBoxMisses)
{
    int32_t sprite = AddSprite(10, 10, 0, 0, false);
    auto i = Make(0, 0);
    i->SetSpriteIndex(sprite);
    // The ellipse's box overlaps the corner (9, 9) but its curve does not reach it.
    EXPECT_FALSE(i->CollidesWithEllipse(8.0f, 8.0f, 20.0f, 20.0f, false));
    EXPECT_TRUE(i->CollidesWithEllipse(5.0f, 5.0f, 13.0f, 13.0f, false));
    EXPECT_TRUE(i->CollidesWithEllipse(5.0f, -20.0f, 6.0f, 40.0f, false));
}

// An ellipse two pixels across or tall has a half of 0 in whole pixels: both its columns or rows lie on its
// axis, so a box that only the corner pixel of such an ellipse reaches is touched, as by the rectangle.
TEST_F(Collision, AnEllipseTwoPixelsAcrossTouchesTheBoxItsPixelsReach)
{
    const int32_t sprite = AddSprite(5, 5, 0, 0, false), solid = AddSprite(5, 5, 0, 0, true);
    auto i = Make(5, 5);
    for (const int32_t s : {sprite, solid})
    {
        i->SetSpriteIndex(s);
        for (const bool precise : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (s == solid ? "masked, " : "") << (precise ? "precise" : "by box"));
            EXPECT_TRUE(i->CollidesWithEllipse(4, 4, 5, 5, precise)) << "its corner pixel (5, 5)";
            EXPECT_TRUE(i->CollidesWithEllipse(5, 5, 4, 4, precise));
            EXPECT_TRUE(i->CollidesWithEllipse(4, 9, 5, 10, precise)) << "its corner pixel (5, 9)";
            EXPECT_FALSE(i->CollidesWithEllipse(3, 3, 4, 4, precise)) << "beside the box";
            EXPECT_FALSE(i->CollidesWithEllipse(3, 3, 5, 5, precise)) << "three across, its curve misses (5, 5)";
        }
    }
}

TEST_F(Collision, PreciseInstancePairsOverlapPixelByPixel)
{
    int32_t ring = AddSprite(4, 4, 0, 0, true, kRing);
    int32_t dot = AddSprite(1, 1, 0, 0, true);
    auto a = Make(0, 0, 1), b = Make(1, 1, 2);
    a->SetSpriteIndex(ring);
    b->SetSpriteIndex(dot);
    EXPECT_TRUE(a->CollidesWithInstance(b.get(), false));
    EXPECT_FALSE(a->CollidesWithInstance(b.get(), true));
    b->SetPosition(1.4f, 0.4f); // rounds onto the ring's top row
    EXPECT_TRUE(a->CollidesWithInstance(b.get(), true));
    EXPECT_TRUE(b->CollidesWithInstance(a.get(), true));
    b->SetPosition(4.0f, 0.0f);
    EXPECT_FALSE(a->CollidesWithInstance(b.get(), false)) << "boxes touching at right + 1 do not overlap";
}

TEST_F(Collision, ALineIsClippedToTheBoxBeforeItsHeightIsTested)
{
    // The box is 0..9 both ways; every segment's own rectangle overlaps it.
    int32_t sprite = AddSprite(10, 10, 0, 0, false);
    auto i = Make(0, 0);
    i->SetSpriteIndex(sprite);
    struct Case
    {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {-10, 5, 20, 5, true},       // straight through
        {20, 5, -10, 5, true},       // the same, given backwards
        {-5, -20, 20, 5, false},     // passes above the top-right corner: y is -15 and -5 within the box's columns
        {-20, -5, 5, 20, false},     // passes below the bottom-left corner: y is 15 and 20 within the box's columns
        {-10, 10, 20, 10, false},    // along the row just below the bottom edge
        {-10, 9.5f, 20, 9.5f, true}, // within the last row
        {-4, -4, 14, 14, true},      // the diagonal
    };
    for (const Case& c : cases)
        EXPECT_EQ(i->CollidesWithLine(c.x1, c.y1, c.x2, c.y2, false), c.hit)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST_F(Collision, ALineFromFarAwayIsClippedWhereItReallyCrossesTheBox)
{
    // Ends at 2e19: the distance to the box's column times the rise passes the float range, though each is a
    // float. The box is scaled to a million pixels a side, so that the crossings lie far beyond the rounding of
    // such ends.
    int32_t sprite = AddSprite(10, 10, 0, 0, false);
    const float far = 2e19f, inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x, y;           // the instance, its box a million pixels a side from there
        float x1, y1, x2, y2; // the segment
        bool hit;
    } cases[] = {
        {0, 0, -far, -far, far, far, true},          // the diagonal through the box
        {-5.5e6f, 5e6f, -far, far, far, -far, true}, // the other diagonal, at y 4.5e6 to 5.5e6 over the box
        {5e6f, 0, -far, -far, far, far, false},      // passes below the box
        {5e6f, 0, -far, far, far, -far, false},      // passes above it
        {0, 0, -inf, 5e5f, inf, 5e5f, true},         // level through the box from ends beyond the float range
        {0, 0, -inf, 2e6f, inf, 2e6f, false},        // level below it
    };
    for (const Case& c : cases)
    {
        auto i = Make(c.x, c.y);
        i->SetSpriteIndex(sprite);
        i->SetImageXScale(1e5f);
        i->SetImageYScale(1e5f);
        EXPECT_EQ(i->CollidesWithLine(c.x1, c.y1, c.x2, c.y2, false), c.hit)
            << "box at " << c.x << "," << c.y << ": " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Collision, PositionsAndScalesBeyondTheIntegerRangeGiveAFarBoxNotAWrappedOne)
{
    // Game code can put an instance anywhere a float reaches; its box must stay on the side it went to and
    // every edge test (edge + 1) must stay defined.
    int32_t sprite = AddSprite(4, 4, 0, 0, false);
    const float far = 3.0e9f, inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x, y, xscale;
        bool withSprite;
    } cases[] = {{far, -far, 1, false}, {far, -far, 1, true}, {inf, -inf, 1, false}, {inf, -inf, 1, true},
                 {10, 10, 1e30f, true}};
    for (const Case& c : cases)
    {
        auto i = Make(c.x, c.y);
        if (c.withSprite) i->SetSpriteIndex(sprite);
        i->SetImageXScale(c.xscale);
        i->ComputeBoundingBox();
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " scale " << c.xscale);
        EXPECT_GT(i->m_BBoxRight, 1 << 29);
        if (c.xscale == 1)
        {
            EXPECT_LT(i->m_BBoxTop, -(1 << 29));
        }
        EXPECT_LT(i->m_BBoxRight, INT32_MAX);
        EXPECT_GT(i->m_BBoxLeft, INT32_MIN);
        EXPECT_FALSE(i->CollidesWithPoint(0, 0, false));
    }
    auto lost = Make(std::nanf(""), std::nanf(""));
    lost->SetSpriteIndex(sprite);
    lost->ComputeBoundingBox();
    EXPECT_FALSE(lost->CollidesWithPoint(0, 0, false)) << "a position that is no number meets nothing";
}

TEST_F(Collision, AShapeWithACoordinateThatIsNoNumberMeetsNoInstance)
{
    // A point, rectangle, ellipse or line worked out from a value that is no number lies nowhere: every
    // comparison with it is false, so a box test written as "outside when ..." must not let it in.
    int32_t sprite = AddSprite(32, 32, 16, 16, false);
    auto i = Make(100, 50);
    i->SetSpriteIndex(sprite);
    const float nan = std::nanf("");
    struct Case
    {
        float x1, y1, x2, y2;
    } cases[] = {{nan, 50, 100, 50}, {100, nan, 100, 50}, {100, 50, nan, 50}, {100, 50, 100, nan},
                 {nan, nan, nan, nan}, {90, 40, nan, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        for (bool precise : {false, true})
        {
            if (std::isnan(c.x1) || std::isnan(c.y1))
            {
                EXPECT_FALSE(i->CollidesWithPoint(c.x1, c.y1, precise));
            }
            EXPECT_FALSE(i->CollidesWithRectangle(c.x1, c.y1, c.x2, c.y2, precise));
            EXPECT_FALSE(i->CollidesWithEllipse(c.x1, c.y1, c.x2, c.y2, precise));
            EXPECT_FALSE(i->CollidesWithLine(c.x1, c.y1, c.x2, c.y2, precise));
        }
    }
    EXPECT_TRUE(i->CollidesWithRectangle(90, 40, 110, 60, false)) << "the same box is met by finite corners";
}

TEST_F(Collision, PreciseTestsUseTheFrameThatIsDrawn)
{
    // Three frames of 3 × 1 pixels, frame k solid in column k only; the box covers all three columns.
    int32_t index = -1;
    CSprite* sprite = Fixture_NewSprite(3, 1, 3, 0, 0, &index);
    sprite->m_Precise = 1;
    Fixture_SetMasks(sprite, 3, [](int32_t frame, int32_t x, int32_t) { return x == frame; });
    sprite->m_BBoxLeft = sprite->m_BBoxTop = sprite->m_BBoxBottom = 0;
    sprite->m_BBoxRight = 2;
    auto other = Make(0, 0, 100002);
    other->SetSpriteIndex(AddSprite(1, 1, 0, 0, false));
    // The drawn frame: the index rounded down and wrapped, 0 for one beyond the integer range.
    struct Case
    {
        float imageIndex;
        int32_t frame;
    } cases[] = {{1.75f, 1}, {-0.5f, 2}, {-1.25f, 1}, {3e9f, 0}, {-3e9f, 0}, {std::nanf(""), 0}};
    for (const Case& c : cases)
    {
        auto i = Make(10, 0);
        i->SetSpriteIndex(index);
        i->m_ImageIndex = c.imageIndex;
        for (int32_t column = 0; column < 3; ++column)
        {
            const bool solid = column == c.frame;
            EXPECT_EQ(i->CollidesWithPoint(10.0f + column, 0.0f, true), solid) << c.imageIndex << " @" << column;
            EXPECT_EQ(i->CollidesWithRectangle(10.0f + column, 0, 10.0f + column, 0, true), solid) << c.imageIndex;
            other->SetPosition(10.0f + column, 0.0f);
            EXPECT_EQ(i->CollidesWithInstance(other.get(), true), solid) << c.imageIndex << " @" << column;
        }
    }
}

TEST_F(Collision, InstancesBeyondTheIntegerRangeMeetNoOtherThatIsFarFromThem)
{
    // Boxes beyond the range are held at its end; one held there must not reach back over what lies inside it,
    // nor meet the boxes of instances held there from anywhere beyond.
    const int32_t sprite = AddSprite(16, 16, 0, 0, false), wide = AddSprite(200, 16, 100, 0, false);
    const float nan = std::nanf("");
    struct Case
    {
        float x1, x2;
        int32_t sprite;
    } cases[] = {{-1.5e9f, -2.0e9f, sprite}, {1.5e9f, 2.0e9f, sprite}, {nan, nan, sprite}, {-1.5e9f, nan, sprite},
                 {-1.5e9f, -3e30f, wide}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x1 << " and " << c.x2);
        auto a = Make(c.x1, 0, 1), b = Make(c.x2, 0, 2);
        a->SetSpriteIndex(c.sprite);
        b->SetSpriteIndex(c.sprite);
        EXPECT_FALSE(a->CollidesWithInstance(b.get(), false));
        EXPECT_FALSE(b->CollidesWithInstance(a.get(), true));
    }
    // A box across the end keeps the part inside the range.
    auto across = Make(-1073741824.0f, 0);
    across->SetSpriteIndex(wide);
    EXPECT_TRUE(across->CollidesWithPoint(-1073741760.0f, 5, false));
    EXPECT_FALSE(across->CollidesWithPoint(-1073741696.0f, 5, false));
}

TEST_F(Collision, BoxesFarOutInsideTheIntegerRangeAreWhereTheInstancesAre)
{
    // Edges up to the ends of the 32-bit range are edges like any other: instances there have their own boxes
    // and meet the instances that overlap them.
    const int32_t sprite = AddSprite(16, 16, 0, 0, false);
    struct Case
    {
        float x, y, angle;
        bool withSprite;
        int32_t left, top, right, bottom;
    } cases[] = {
        {1.5e9f, 0, 0, true, 1500000000, 0, 1500000015, 15},
        {-1.5e9f, -2.1e9f, 0, true, -1500000000, -2100000000, -1499999985, -2099999985},
        {2.1e9f, 1.25e9f, 90, true, 2100000000, 1249999984, 2100000015, 1249999999},
        {-2.1e9f, 1.5e9f, 0, false, -2100000000, 1500000000, -2100000000, 1500000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " turned " << c.angle);
        auto a = Make(c.x, c.y, 1), b = Make(c.x, c.y, 2);
        for (CInstance* i : {a.get(), b.get()})
        {
            if (c.withSprite) i->SetSpriteIndex(sprite);
            i->SetImageAngle(c.angle);
        }
        ExpectBox(a.get(), c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(a->CollidesWithInstance(b.get(), false), c.withSprite);
    }
    // A box across the end keeps the part inside the range, and one beyond it is held there empty.
    const int32_t wide = AddSprite(2000, 16, 1000, 0, false);
    auto across = Make(-2147483648.0f, 0);
    across->SetSpriteIndex(wide);
    EXPECT_TRUE(across->CollidesWithPoint(-2147483520.0f, 5, false));
    EXPECT_FALSE(across->CollidesWithPoint(-2147482496.0f, 5, false));
    auto beyond = Make(3e9f, 0, 1), alsoBeyond = Make(3e9f, 0, 2);
    beyond->SetSpriteIndex(sprite);
    alsoBeyond->SetSpriteIndex(sprite);
    EXPECT_FALSE(beyond->CollidesWithInstance(alsoBeyond.get(), false));
    EXPECT_LT(beyond->m_BBoxRight, INT32_MAX);
}

TEST_F(Collision, ShapesFarOutMeetTheBoxesTheyReallyReach)
{
    // Far out a float is coarser than a box: the shapes' coordinates are compared with the edges as they are, not
    // with the edges taken to the nearest float, which puts the far edge of a box 16 pixels wide on its near one.
    const int32_t sprite = AddSprite(16, 16, 0, 0, false);
    for (const float x : {1.0e9f, -1.0e9f, 3.0e8f})
    {
        SCOPED_TRACE(x);
        auto i = Make(x, 0);
        i->SetSpriteIndex(sprite);
        const float past = std::nextafter(x + 16.0f, HUGE_VALF), before = std::nextafter(x, -HUGE_VALF);
        for (const bool precise : {false, true})
        {
            EXPECT_TRUE(i->CollidesWithPoint(x, 5, precise));
            EXPECT_TRUE(i->CollidesWithRectangle(x, 0, x, 20, precise));
            EXPECT_TRUE(i->CollidesWithEllipse(x - 0.5f, 0, x, 20, precise));
            EXPECT_TRUE(i->CollidesWithLine(x, -5, x, 20, precise));
            EXPECT_TRUE(i->CollidesWithLine(before, 5, past, 5, precise));
            EXPECT_FALSE(i->CollidesWithPoint(past, 5, precise));
            EXPECT_FALSE(i->CollidesWithPoint(before, 5, precise));
            EXPECT_FALSE(i->CollidesWithRectangle(past, 0, past, 20, precise));
            EXPECT_FALSE(i->CollidesWithLine(past, 0, past, 20, precise));
        }
    }
}
