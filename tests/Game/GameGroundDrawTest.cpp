// The ground strip on a real device, read back as pixels: its pieces stand edge to edge, and where an edge
// falls inside a screen pixel under a scaled, filtered view the earth runs on without a seam.
#include "tests/Game/GameRun.h"

#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "tests/Host/DevicePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kGroundWidth = 600, kGroundHeight = 24;
constexpr uint32_t kSky = 0xFF2040A0u;
} // namespace

class GameGroundDraw : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        ASSERT_TRUE(StartBuiltStage());
        if (!OpenDevice(kGroundWidth, kGroundHeight)) GTEST_SKIP() << SkipReason();
    }

    // The strip's Draw over a blue sky, seen through a view of the given scale whose top edge lies 'below'
    // under the strip's line, and one row of the earth read back.
    std::vector<uint32_t> EarthRow(CInstance* strip, double scale, double left, double below)
    {
        const double y = Game::GetReal(strip, VAR(y));
        // The strip draws the pieces that reach the view it reads.
        Game::SetAt(strip, VAR(view_xview), 0, left);
        Game::SetAt(strip, VAR(view_wview), 0, kGroundWidth / scale);
        Graphics_SetViewProjection(float(left), float(y + below), float(kGroundWidth / scale),
                                   float(kGroundHeight / scale), 0);
        FlushVertexBatch();
        Graphics_Clear(kSky, 1.0f, 0, CLEAR_TARGET);
        PerformInstanceEvent(strip, strip, EVENT_DRAW, 0);
        FlushVertexBatch();
        const std::vector<uint32_t> pixels = Device_ReadPixels(g_pD3DDevice);
        EXPECT_EQ(pixels.size(), size_t(kGroundWidth) * kGroundHeight);
        if (pixels.size() != size_t(kGroundWidth) * kGroundHeight) return {};
        const size_t row = size_t(kGroundHeight / 2) * kGroundWidth;
        return std::vector<uint32_t>(pixels.begin() + ptrdiff_t(row), pixels.begin() + ptrdiff_t(row + kGroundWidth));
    }
};

// The earth's colour changes with the depth only, so one row of it is one colour from edge to edge of the
// screen, at every art size. With the view scaled so that the pieces are 178.5 pixels apart on screen, every
// second edge falls in the middle of a pixel, where filtering reads the frame's last column and what lies
// beyond it on its page; and the pieces of each size, drawn at its scale, must reach the 177 to the next.
TEST_F(GameGroundDraw, PiecesJoinWithoutASeamWhereverTheirEdgesFall)
{
    CInstance* strip = First(Object::obj_fg_draw_001);
    ASSERT_NE(strip, nullptr);
    Game::SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Game::Call(BUILTIN(texture_set_interpolation), strip, strip, {1});
    const double x = Game::GetReal(strip, VAR(x));
    struct Size
    {
        double type, scale;
    } sizes[] = {{25, 1}, {15, 1.666}, {50, 0.5}, {100, 0.25}};
    struct Case
    {
        const char* what;
        double scale, left;
    } cases[] = {
        {"pieces 178.5 pixels apart", 178.5 / 177, x - 300},
        {"pieces 177 pixels apart, the view half a pixel off", 1, x - 300.5},
        {"pieces 265.5 pixels apart", 1.5, x - 150},
    };
    for (const Size& size : sizes)
    {
        // The strip takes the sprite of the art size at its next Step.
        Game::SetGlobal(VAR(ASSET_TYPE), size.type);
        Game::SetGlobal(VAR(ASSET_SCALE), size.scale);
        Game::Set(strip, VAR(change_graphics_scale), 1);
        PerformInstanceEvent(strip, strip, EVENT_STEP, 0);
        ASSERT_TRUE(Game::Get(strip, VAR(visible)).Truth());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string("art size ") + std::to_string(int(size.type)) + ", " + c.what);
            const std::vector<uint32_t> row = EarthRow(strip, c.scale, c.left, 60);
            ASSERT_EQ(row.size(), size_t(kGroundWidth));
            std::vector<uint32_t> sorted = row;
            std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
            const uint32_t earth = sorted[sorted.size() / 2];
            ASSERT_NE(earth, kSky) << "the view shows the earth";
            std::string seams;
            for (int32_t i = 0; i < kGroundWidth; ++i)
                for (int32_t shift = 0; shift < 24; shift += 8)
                    if (std::abs(int32_t((row[size_t(i)] >> shift) & 0xFF) - int32_t((earth >> shift) & 0xFF)) > 2)
                    {
                        char text[40];
                        std::snprintf(text, sizeof text, " x %d: %06x;", i, row[size_t(i)] & 0xFFFFFFu);
                        seams += text;
                        break;
                    }
            EXPECT_EQ(seams, "") << "columns unlike the earth's " << std::hex << (earth & 0xFFFFFFu);
        }
    }
}
