// The master controller's drawing on a real device, read back as pixels: the black backdrop and the tint of
// each front-end screen over exactly the view plus its margin, nothing during play, and the debug outlines.
#include "tests/Game/GameRun.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

extern void vtl_Object_obj_main_engine_Draw_0(CInstance*, CInstance*);
extern void vtl_Object_obj_main_engine_Draw_73(CInstance*, CInstance*);

namespace
{
constexpr int32_t kWidth = 160, kHeight = 120;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Within one step of 8 bits on each colour channel.
::testing::AssertionResult Near(uint32_t argb, int32_t r, int32_t g, int32_t b)
{
    const int32_t pr = (argb >> 16) & 0xFF, pg = (argb >> 8) & 0xFF, pb = argb & 0xFF;
    if (std::abs(pr - r) <= 1 && std::abs(pg - g) <= 1 && std::abs(pb - b) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << pr << ", " << pg << ", " << pb << "), expected (" << r << ", "
                                         << g << ", " << b << ")";
}
} // namespace

class GameControllerDraw : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        g_GameHeader.infoFlags = 0;
        if (!OpenDevice(kWidth, kHeight)) GTEST_SKIP() << SkipReason();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        // The view, whose edges the controller reads, and the margin around it: the screen rectangle is
        // (20, 20) to (140, 100).
        Game::SetGlobal(VAR(RULER_TINY), 10);
        Game::SetGlobal(VAR(STAGE_LEFT), 30);
        Game::SetGlobal(VAR(STAGE_TOP), 30);
        Game::SetGlobal(VAR(STAGE_RIGHT), 130);
        Game::SetGlobal(VAR(STAGE_BOTTOM), 90);
        Game::SetGlobal(VAR(STAGE_CENTER_X), 80);
        Game::SetGlobal(VAR(STAGE_CENTER_Y), 60);
        Game::SetGlobal(VAR(DEBUG_MODE), 0);
        Game::SetGlobal(VAR(DEBUG_SHOW_BORDERS), 0);
    }

    // The controller's Draw and Draw End over a white frame, in the given state.
    std::vector<uint32_t> Draw(const char* state, double alpha = 1)
    {
        Game::SetGlobal(VAR(FSM_GAME), state);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
        CInstance* controller = Controller();
        Game::Call(BUILTIN(draw_set_alpha), controller, controller, {alpha});
        vtl_Object_obj_main_engine_Draw_0(controller, controller);
        vtl_Object_obj_main_engine_Draw_73(controller, controller);
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
    {
        return pixels[size_t(y) * kWidth + size_t(x)];
    }
};

TEST_F(GameControllerDraw, EachFrontEndScreenHasItsBackdropAndTintOverTheViewAndItsMargin)
{
    struct Case
    {
        const char* state;
        double alphaBefore;
        int32_t r, g, b;
    } cases[] = {
        {"LOGO [EXE]", 1, 40, 0, 0},        // black, then a dark red glow added
        {"TITLE [INI]", 1, 21, 30, 41},     // the blue-grey tint at three quarters
        {"MAIN MENU [EXE]", 1, 28, 40, 55}, // the tint with the alpha in force
        // The backdrop is drawn with the alpha the last drawing left: half of the white shows through; the
        // logo's glow is added at full strength, the main menu's at that alpha.
        {"LOGO [EXE]", 0.5, 168, 128, 128},
        {"MAIN MENU [EXE]", 0.5, 142, 148, 155},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        const std::vector<uint32_t> pixels = Draw(c.state, c.alphaBefore);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        for (auto [x, y] : {std::pair{21, 21}, {80, 60}, {138, 98}})
            EXPECT_TRUE(Near(At(pixels, x, y), c.r, c.g, c.b)) << "inside at " << x << ", " << y;
        for (auto [x, y] : {std::pair{5, 5}, {18, 60}, {150, 60}, {80, 110}})
            EXPECT_EQ(At(pixels, x, y), kWhite) << "outside at " << x << ", " << y;
    }
    Draw("LOGO [EXE]", 0.5);
    EXPECT_EQ(Draw_GetAlpha(), 1) << "the logo tint leaves the alpha at 1";
}

TEST_F(GameControllerDraw, PlayAndPauseDrawNothingAndTheDebugOutlinesMarkTheView)
{
    for (const char* state : {"STAGE GAMEPLAY [EXE]", "PAUSE [EXE]"})
    {
        const std::vector<uint32_t> pixels = Draw(state);
        ASSERT_FALSE(pixels.empty());
        for (uint32_t p : pixels)
            ASSERT_EQ(p, kWhite) << state;
    }
    Game::SetGlobal(VAR(DEBUG_MODE), 1);
    Game::SetGlobal(VAR(DEBUG_SHOW_BORDERS), 1);
    const std::vector<uint32_t> pixels = Draw("STAGE GAMEPLAY [EXE]");
    EXPECT_TRUE(Near(At(pixels, 80, 30), 255, 0, 0)) << "the top edge of the view in red";
    EXPECT_TRUE(Near(At(pixels, 30, 75), 255, 0, 0)) << "the left edge";
    EXPECT_EQ(At(pixels, 80, 45), kWhite) << "inside the view nothing is filled";
}
