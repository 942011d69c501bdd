// Paths drawn as line strips in the draw colour, where their points lie or moved to a given start.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics_API/Primitives.h"
#include "Files/Path/Path_Class.h"

#include <string>

namespace
{
constexpr uint32_t kEngineRed = 0x0000FF; // engine colours hold red in the low byte

class PathDrawTest : public TextureDrawFixture
{
protected:
    // Every lit row as "row: x0-x1", so that a failure shows where the strip went.
    static std::string LitRows(const std::vector<uint32_t>& pixels)
    {
        std::string out;
        for (int y = 0; y < kHeight; ++y)
        {
            int start = -1;
            for (int x = 0; x <= kWidth; ++x)
            {
                const bool lit = x < kWidth && (At(pixels, x, y) & 0xFFFFFFu) != 0;
                if (lit && start < 0) start = x;
                if (!lit && start >= 0)
                {
                    out += (out.empty() ? "" : " ") + std::to_string(y) + ": " + std::to_string(start) + "-" +
                           std::to_string(x - 1);
                    start = -1;
                }
            }
        }
        return out;
    }
};

TEST_F(PathDrawTest, PathsDrawWhereTheyLieOrFromAGivenStartAndShortOnesNotAtAll)
{
    // A horizontal path at y 10.5 lights row 10 from its first x up to the pixel before its last.
    struct Case
    {
        float x1, x2, atX, atY;
        bool absolute;
        const char* expected;
        const char* why;
    } cases[] = {
        {10, 30, 0, 0, true, "10: 10-29", "absolute: the path's own points"},
        {10, 30, 0, 5, true, "15: 10-29", "absolute: moved by (0, 5)"},
        {10, 30, 5, 20.5f, false, "20: 5-24", "relative: the first point drawn at (5, 20.5)"},
        {10, 13, 0, 0, true, "10: 10-12", "3 long: 0.75 rounds to one segment"},
        {10, 12, 0, 0, true, "", "2 long: 0.5 rounds to no segment, ties to even"},
    };
    for (const Case& c : cases)
    {
        ClearTo(0xFF000000u);
        CPath path;
        path.SetClosed(false);
        path.AddPoint(c.x1, 10.5f, 100);
        path.AddPoint(c.x2, 10.5f, 100);
        Draw_SetColour(kEngineRed);
        path.Draw(c.atX, c.atY, c.absolute);
        EXPECT_EQ(LitRows(ReadBack()), c.expected) << c.why;
    }
}

// A path longer than one strip holds (1001 points, 4000 units) is drawn whole, strip after strip, where it was
// drawn only as far as its first 4000 units: the way back of a path out to x 4010 and back crossed the view
// undrawn.
// One of ten million units goes in the most steps a path is drawn in, and is drawn whole too.
TEST_F(PathDrawTest, APathLongerThanOneStripIsDrawnWhole)
{
    for (const float far : {4010.0f, 1e7f})
    {
        SCOPED_TRACE(far);
        ClearTo(0xFF000000u);
        Draw_SetColour(kEngineRed);
        CPath path;
        path.SetClosed(false);
        path.AddPoint(10, 10.5f, 100);
        path.AddPoint(far, 10.5f, 100);
        path.AddPoint(10, 30.5f, 100);
        path.Draw(0, 0, true);
        const std::vector<uint32_t> p = ReadBack();
        EXPECT_NE(At(p, 20, 10) & 0xFFFFFFu, 0u) << "the way out";
        EXPECT_NE(At(p, 20, 30) & 0xFFFFFFu, 0u) << "the way back";
        EXPECT_NE(At(p, 60, 30) & 0xFFFFFFu, 0u) << "the way back";
        EXPECT_EQ(At(p, 20, 20) & 0xFFFFFFu, 0u) << "nothing between them";
    }
}

// A path drawn between the game's own draw_primitive_begin and draw_primitive_end leaves the game's primitive as it
// was: the game's vertices before and after it make the game's triangle, and the path's points join none of them.
TEST_F(PathDrawTest, APathDrawnInsideTheGamesPrimitiveLeavesIt)
{
    ClearTo(0xFF000000u);
    Draw_SetColour(kEngineRed);
    Draw_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    Draw_Vertex(40, 20);
    Draw_Vertex(60, 20);
    CPath path;
    path.SetClosed(false);
    path.AddPoint(10, 10.5f, 100);
    path.AddPoint(30, 10.5f, 100);
    path.Draw(0, 0, true);
    Draw_Vertex(40, 40);
    Draw_PrimitiveEnd();
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(At(p, 44, 24) & 0xFFFFFFu, 0u) << "the game's triangle";
    EXPECT_NE(At(p, 20, 10) & 0xFFFFFFu, 0u) << "the path";
    int stray = 0;
    for (int y = 13; y < 40; ++y)
        for (int x = 31; x < 39; ++x)
            stray += (At(p, x, y) & 0xFFFFFFu) != 0;
    EXPECT_EQ(stray, 0) << "no line from the path's end to the game's vertex";
}
} // namespace
