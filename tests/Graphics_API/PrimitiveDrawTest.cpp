// 2D primitives in the draw colour and alpha, checked by the pixels they leave in the back buffer.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Run/Run_Main.h"

#include <string>

namespace
{
// Draws lines, rectangles, circles, triangles, health bars, buttons and user primitives, then
// compares single pixels or lit runs of the back buffer with exact values. The tests share one
// path: set the draw state, draw, copy the pixels out with ReadBack, then look at them through At,
// PixelsEqual or Runs. Draw calls take engine colours with red in the low byte, while pixels read
// back are ARGB, so kEngineRed is checked against kRed and kEngineBlue against 0xFF0000FF. Draw
// colour, alpha, g_Health, g_ErrorAborting and RoomRequest live outside the test bodies, so tests
// that change the last three put them back.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kEngineRed = 0x0000FF; // engine colours hold red in the low byte
constexpr uint32_t kEngineGreen = 0x00FF00;
constexpr uint32_t kEngineBlue = 0xFF0000;

class PrimitiveDrawTest : public TextureDrawFixture
{
protected:
    // Lit pixels of a row or column, as "x0-x1" runs, so that a failure shows the coverage at a glance.
    static std::string Runs(const std::vector<uint32_t>& pixels, bool row, int index, int length)
    {
        std::string out;
        int start = -1;
        // The loop runs one step past the end, where lit is forced to false, so a run that touches
        // the last pixel is still closed and written. The length test comes first in the condition
        // and keeps that extra step from reading outside the image.
        for (int i = 0; i <= length; ++i)
        {
            // The mask drops the alpha byte: opaque black, 0xFF000000, counts as unlit.
            const bool lit = i < length && ((row ? At(pixels, i, index) : At(pixels, index, i)) & 0xFFFFFFu) != 0;
            if (lit && start < 0) start = i;
            if (!lit && start >= 0)
            {
                out += (out.empty() ? "" : " ") + std::to_string(start) + "-" + std::to_string(i - 1);
                start = -1;
            }
        }
        return out;
    }
};

TEST_F(PrimitiveDrawTest, FilledRectangleCoversItsCornersInclusive)
{
    Draw_SetColour(kEngineRed);
    Draw_Rectangle(20, 20, 10, 10, false); // corners given in either order
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 10, 20, 20, kRed));
    // Runs sees the whole row, so it also proves that nothing outside 10 to 20 is lit, which the
    // block comparison above can't show.
    EXPECT_EQ(Runs(p, true, 15, kWidth), "10-20");
    EXPECT_EQ(Runs(p, false, 15, kHeight), "10-20");
}

TEST_F(PrimitiveDrawTest, OutlinedRectangleLightsTheBorderOfTheFilledOne)
{
    Draw_SetColour(kEngineRed);
    Draw_Rectangle(10, 10, 20, 20, true);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 10, 20, 10, kRed));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 20, 20, 20, kRed));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 10, 10, 20, kRed));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 20, 10, 20, 20, kRed));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 11, 11, 19, 19, kBlack));
    // Rows 9 and 21 lie just outside the border, so an outline two pixels thick or shifted by one
    // row would show here.
    EXPECT_EQ(Runs(p, true, 9, kWidth), "");
    EXPECT_EQ(Runs(p, true, 21, kWidth), "");
}

TEST_F(PrimitiveDrawTest, OnePixelLinesAndPointsHaveExactCoverage)
{
    Draw_SetColour(kEngineRed);
    Draw_Line(30, 5, 50, 5);
    Draw_Line(8, 8, 8, 30);
    Draw_Point(40, 15);
    Draw_Point(0, 0);
    const std::vector<uint32_t> p = ReadBack();
    // A line of length 20 lights 20 pixels: the pixel at its start, 30, stays dark and the one at
    // its end, 50, is lit. The vertical line does the same, with 9 to 30 for 8 to 30.
    EXPECT_EQ(Runs(p, true, 5, kWidth), "31-50");
    EXPECT_EQ(Runs(p, true, 4, kWidth), "");
    EXPECT_EQ(Runs(p, true, 6, kWidth), "");
    EXPECT_EQ(Runs(p, false, 8, kHeight), "9-30");
    // Row 15 crosses the vertical line at column 8 and holds the single point at column 40, so one
    // string checks the width of both.
    EXPECT_EQ(Runs(p, true, 15, kWidth), "8-8 40-40");
    EXPECT_EQ(At(p, 0, 0), kRed);
}

TEST_F(PrimitiveDrawTest, DrawAlphaBlendsOverTheTarget)
{
    ClearTo(0xFF0000FFu);
    Draw_SetColour(kEngineRed);
    Draw_SetAlpha(0.5); // alpha byte 127
    Draw_Rectangle(0, 0, 9, 9, false);
    Draw_Circle(40, 24, 5, false);
    const std::vector<uint32_t> p = ReadBack();
    // One pixel lies in the rectangle, the other at the circle's centre, which is drawn one pixel
    // right and down of (40, 24).
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{41, 25}})
    {
        const uint32_t pixel = At(p, x, y);
        // Red over blue at alpha 127 gives red 255 * 127 / 255 = 127 and leaves blue 255 * 128 /
        // 255 = 128. The tolerance of 1 allows for rounding in the blend.
        EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 127, 1) << std::hex << pixel;
        EXPECT_EQ(pixel >> 8 & 0xFF, 0u) << std::hex << pixel;
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 128, 1) << std::hex << pixel;
    }
    EXPECT_EQ(At(p, 20, 20), 0xFF0000FFu);
}

TEST_F(PrimitiveDrawTest, CirclesFillTheirRadiusAndOutlinesLeaveTheInside)
{
    // The precision is set first because it decides how many segments the circles get; with few
    // segments the shape would fall short of the radius between its corners.
    Draw_SetCirclePrecision(64);
    Draw_SetColour(kEngineGreen);
    Draw_Circle(15, 20, 8, false);
    Draw_Circle(45, 20, 8, true);
    const std::vector<uint32_t> p = ReadBack();
    // Centres move by the primitive offset: (16, 21) and (46, 21).
    EXPECT_EQ(Runs(p, true, 21, kWidth).substr(0, 5), "8-23 ");
    // Column 16 passes through the filled circle's centre and misses the outlined one. Row 21
    // crosses both, which is why the check above compares just the first five characters, up to
    // the space after the first run.
    EXPECT_EQ(Runs(p, false, 16, kHeight), "13-28");
    EXPECT_EQ(At(p, 46, 21), kBlack);
    // The outline's extreme points: lines through whole coordinates light the pixel before them.
    for (const auto& [x, y] : {std::pair{38, 21}, std::pair{53, 21}, std::pair{46, 13}, std::pair{46, 28}})
        EXPECT_EQ(At(p, x, y) & 0xFFFFFF, 0x00FF00u) << x << "," << y;
    // One pixel further out stays dark on the four sides, so the outline spans 38 to 53, the same
    // 16 pixels as a filled circle of radius 8.
    for (const auto& [x, y] : {std::pair{37, 21}, std::pair{54, 21}, std::pair{46, 12}, std::pair{46, 29}})
        EXPECT_EQ(At(p, x, y), kBlack) << x << "," << y;
}

TEST_F(PrimitiveDrawTest, TrianglesFilledAndOutlined)
{
    Draw_SetColour(kEngineBlue);
    Draw_Triangle(2, 2, 22, 2, 2, 22, false);
    Draw_Triangle(30, 2, 50, 2, 30, 22, true);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 3, 3), 0xFF0000FFu);
    // The sloping edge is the line x + y = 24, so (10, 10) with sum 20 is inside and (14, 14) with
    // sum 28 is not.
    EXPECT_EQ(At(p, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(At(p, 14, 14), kBlack); // beyond the hypotenuse
    // Triangles take no primitive offset: the outline's edges at x = 30 and y = 2 light column 29 and row 1.
    EXPECT_EQ(Runs(p, true, 1, kWidth), "30-49");
    EXPECT_EQ(At(p, 29, 12), 0xFF0000FFu);
    EXPECT_EQ(At(p, 34, 6), kBlack); // the outline leaves the inside alone
}

TEST_F(PrimitiveDrawTest, ColourConversionsAndPrecisionRules)
{
    // Alpha above 1 is held at 255 and does not wrap; 0.5 * 255 = 127.5 is cut down to 127.
    Draw_SetAlpha(1.5);
    EXPECT_EQ(Draw_GetAlphaByte(), 255u);
    Draw_SetAlpha(0.5);
    EXPECT_EQ(Draw_GetAlphaByte(), 127u);
    Draw_SetColour(Draw_MakeColour(0x12, 0x34, 0x56));
    // The same colour is read in both byte orders: 0x12 is red, so it sits third from the bottom
    // in ARGB and in the low byte of the engine colour. The alpha set before the colour stays in
    // the top byte of both.
    EXPECT_EQ(Draw_GetColourARGB(), 0x7F123456u);
    EXPECT_EQ(Draw_GetColour(), 0x7F563412u);
    // The precision is lowered to a multiple of four and kept within 4 to 64: 30 becomes 28, 2
    // becomes 4 and 100 becomes 64.
    for (const auto& [asked, kept] : {std::pair{30, 28}, std::pair{2, 4}, std::pair{100, 64}, std::pair{24, 24}})
    {
        Draw_SetCirclePrecision(asked);
        EXPECT_EQ(Draw_GetCirclePrecision(), kept) << "asked " << asked;
    }
}

TEST_F(PrimitiveDrawTest, HealthbarAtZeroDrawsOnlyBackAndBorder)
{
    // A white screen makes the black border visible; on the usual black one the checks at 9 and 41
    // would pass without it.
    ClearTo(0xFFFFFFFFu);
    Draw_Healthbar(10, 10, 40, 20, 0, kEngineBlue, kEngineRed, kEngineGreen, kEngineGreen, 0, true, true);
    std::vector<uint32_t> p = ReadBack();
    // The back covers 10 to 40; its black border runs just outside it.
    EXPECT_EQ(At(p, 10, 15), 0xFF0000FFu);
    EXPECT_EQ(At(p, 40, 15), 0xFF0000FFu);
    EXPECT_EQ(At(p, 9, 15), kBlack);
    EXPECT_EQ(At(p, 41, 15), kBlack);

    ClearTo(kBlack);
    Draw_Healthbar(10, 10, 40, 20, 50, kEngineBlue, kEngineRed, kEngineGreen, kEngineGreen, 0, false, false);
    p = ReadBack();
    EXPECT_EQ(At(p, 15, 15), 0xFF00FF00u); // half way: the middle colour
    // The bar is half of 10 to 40, so it ends near 25. With the back switched off, column 35 keeps
    // the cleared black.
    EXPECT_EQ(At(p, 35, 15), kBlack);
}

// The health-bar action picks its back and bar colours by number from its two tables.
TEST_F(PrimitiveDrawTest, HealthbarActionTakesItsColoursByNumber)
{
    // A static initialiser runs once per process, so repeating the test does not register the
    // actions again.
    static const bool registered = [] {
        Function_Action_Init();
        return true;
    }();
    (void)registered;
    int32_t id = -1;
    // The assertion ends the test here if the name is unknown, so the call below never gets the id
    // -1.
    ASSERT_TRUE(Code_Function_Find("action_draw_health", &id));
    struct Case
    {
        double health, back, bar;
        uint32_t inside; // the pixel at (15, 15), on a white screen
    };
    // Back 0 draws no back and leaves the screen white, and 0.7 is rounded to 1. The two tables
    // are shifted by one: back 5 and bar 6 both give 0xFF800000, back 16 and bar 17 both give
    // 0xFF00FFFF. Back 17 lies past the end of its table and gives black. Bars 0 and 1 change with
    // health, such as green at 100 and yellow at 50 for bar 0.
    const Case cases[] = {
        {0, 0, 0, 0xFFFFFFFFu},  {0, 1, 0, kBlack},         {0, 0.7, 0, kBlack},       {0, 5, 0, 0xFF800000u},
        {0, 14, 0, 0xFF0000FFu}, {0, 16, 0, 0xFF00FFFFu},   {0, 17, 0, kBlack},        {100, 0, 0, 0xFF00FF00u},
        {50, 0, 0, 0xFFFFFF00u}, {100, 0, 1, 0xFFFFFFFFu},  {50, 0, 1, 0xFF808080u},   {100, 0, 4, 0xFFC0C0C0u},
        {50, 0, 2, kBlack},      {100, 0, 6, 0xFF800000u},  {100, 0, 13, 0xFF00FF00u}, {100, 0, 17, 0xFF00FFFFu},
        {100, 1, 18, kBlack},
    };
    // The health is a global, so it is saved here and restored after the loop. The checks inside
    // the loop use EXPECT, which carries on after a failure, so the restore is still reached.
    const double saved = g_Health;
    for (const Case& c : cases)
    {
        ClearTo(0xFFFFFFFFu);
        g_Health = c.health;
        RValue values[6] = {ZVReal(10), ZVReal(10), ZVReal(40), ZVReal(20), ZVReal(c.back), ZVReal(c.bar)};
        // The builtin takes an array of pointers, so the values must stay alive in this scope
        // until the call returns.
        RValue* pointers[6];
        for (int32_t i = 0; i < 6; ++i)
            pointers[i] = &values[i];
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 6, id, pointers);
        const std::vector<uint32_t> p = ReadBack();
        EXPECT_EQ(At(p, 10, 15), c.inside) << "health " << c.health << " back " << c.back << " bar " << c.bar;
        // With health 0 and back 0 neither a bar nor a back is drawn, so no border is expected.
        // The limit 0.5 matches the rounding, which turns 0.7 into a drawn back.
        if (c.back > 0.5 || c.health > 0)
        {
            EXPECT_EQ(At(p, 9, 15), kBlack) << "the border";
        }
    }
    g_Health = saved;
}

TEST_F(PrimitiveDrawTest, WideLinesAndArrowsIgnoreZeroLength)
{
    Draw_SetColour(kEngineRed);
    // Comparing the draw calls as well as the pixels catches a zero-length shape that is sent to
    // the device but happens to light nothing.
    const int32_t before = Batch_GetDrawCalls();
    Draw_LineWidth(10, 10, 10, 10, 5);
    Draw_Arrow(20, 20, 20, 20, 4);
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(kWidth * kHeight, kBlack));
    EXPECT_EQ(Batch_GetDrawCalls(), before);

    Draw_LineWidth(10, 30, 50, 30, 4);
    const std::vector<uint32_t> p = ReadBack();
    // A width of 4 covers exactly four rows, 29 to 32, with none lit elsewhere in the column.
    EXPECT_EQ(Runs(p, false, 30, kHeight), "29-32");
}

TEST_F(PrimitiveDrawTest, RoundedRectanglesAndButtons)
{
    Draw_SetColour(kEngineGreen);
    Draw_RoundRect(4, 4, 30, 20, 8, 8, false);
    Draw_RoundRect(34, 4, 60, 20, 8, 8, true);
    std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 17, 12), 0xFF00FF00u);
    EXPECT_EQ(At(p, 5, 5), kBlack) << "the corner is rounded off";
    EXPECT_EQ(At(p, 17, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(p, 47, 12), kBlack) << "an outline leaves the inside";
    EXPECT_EQ(At(p, 47, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(p, 35, 5), kBlack) << "the outline's corner is rounded off";

    // The button overlaps the shapes above, so their green must go before its pixels are checked.
    ClearTo(kBlack);
    Draw_SetColour(kEngineBlue);
    Draw_Button(10, 10, 40, 30, true);
    p = ReadBack();
    // Two pixels of bevel around a face from 12 to 38 across and 12 to 28 down.
    EXPECT_EQ(At(p, 11, 20), 0xFFFFFFFFu) << "light left edge";
    EXPECT_EQ(At(p, 20, 10), 0xFFFFFFFFu) << "light top edge";
    EXPECT_EQ(At(p, 39, 20), 0xFF808080u) << "dark right edge";
    EXPECT_EQ(At(p, 20, 29), 0xFF808080u) << "dark bottom edge";
    EXPECT_TRUE(PixelsEqual(p, kWidth, 12, 12, 38, 28, 0xFF0000FFu)) << "the face in the draw colour";
}

TEST_F(PrimitiveDrawTest, UserPrimitivesDrawWholePrimitivesOnly)
{
    Draw_SetColour(kEngineRed);
    Draw_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    Draw_Vertex(0, 0);
    Draw_Vertex(20, 0);
    Draw_Vertex(0, 20);
    Draw_Vertex(60, 40); // a spare vertex: no primitive of its own
    Draw_PrimitiveEnd();
    // A following triangle list must not pick up the spare vertex as its first corner.
    Draw_Triangle(40, 40, 60, 40, 60, 47, false);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 5, 5), kRed);
    // If the spare vertex were kept, the next triangle would be (60, 40), (40, 40), (60, 40),
    // which has no area, and this pixel would stay dark.
    EXPECT_EQ(At(p, 58, 42), kRed);
    EXPECT_EQ(At(p, 42, 46), kBlack);
    EXPECT_EQ(At(p, 30, 30), kBlack);
}

TEST_F(PrimitiveDrawTest, UserPrimitiveStoresAtMost1001Vertices)
{
    Draw_PrimitiveBegin(PRIM_POINTLIST, -1);
    // Vertex i gets a pixel of its own, at column i % kWidth and row i / kWidth, so the pixel
    // tells which vertex was stored. Indices 0 to 1000 fit; the 1002nd vertex, index 1001, is
    // dropped and the stored ones are still drawn.
    for (int i = 0; i < 1002; ++i)
        Draw_Vertex(static_cast<float>(i % kWidth), static_cast<float>(i / kWidth));
    Draw_PrimitiveEnd();
    const std::vector<uint32_t> p = ReadBack();
    // No colour is set in this test, so the expected pixel follows the current draw colour, with
    // its alpha byte forced to opaque.
    EXPECT_EQ(At(p, 1000 % kWidth, 1000 / kWidth), 0xFF000000u | Draw_GetColourARGB());
    EXPECT_EQ(At(p, 1001 % kWidth, 1001 / kWidth), kBlack);
}

TEST_F(PrimitiveDrawTest, PrimitiveTextureMustBeASlotOrAnEntryHandle)
{
    struct Case
    {
        const char* name;
        // 64 bits wide so that 0x7FFF12345678 arrives whole; cut to 32 bits it would become
        // 0x12345678, a different number.
        int64_t texture;
    };
    const Case refused[] = {{"a free slot", 5},
                            {"a negative other than -1", -2},
                            {"a number above the slot ids", 100000},
                            {"a pointer-sized number", 0x7FFF12345678},
                            {"a handle past the entry table", TPAGE_HANDLE_BASE}};
    for (const Case& c : refused)
    {
        g_ErrorAborting = false;
        // The capture must be closed with GetCapturedStderr before the next case opens one, since
        // GoogleTest allows a single stderr capture at a time.
        testing::internal::CaptureStderr();
        Draw_PrimitiveBegin(PRIM_TRIANGLELIST, c.texture);
        // The vertices and the end call still follow the refused begin, which checks that they
        // draw nothing; (5, 5) lies well inside this triangle.
        Draw_Vertex(0, 0);
        Draw_Vertex(30, 0);
        Draw_Vertex(0, 30);
        Draw_PrimitiveEnd();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Illegal texture supplied."), std::string::npos) << c.name << ": " << report;
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << c.name;
        EXPECT_EQ(At(ReadBack(), 5, 5), kBlack) << c.name << ": nothing is drawn";
        g_ErrorAborting = false;
        // The abort request is cleared after each case, so the next one has to raise its own and
        // later tests do not inherit it.
        RoomRequest = -1;
    }
}
} // namespace
