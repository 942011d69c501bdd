// The display mode asked of the display layer at start-up, from the options chunk's codes.
#include "Files/Base/Options.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
std::array<int32_t, 4> s_Mode;
int32_t s_Calls;

TEST(InitGraphics, DisplayModeCodesBecomeSizesRatesAndDepthsAndMinusOneKeeps)
{
    struct Case
    {
        int32_t resolution, frequency, depth;
        std::array<int32_t, 4> expected;
    };
    const Case cases[] = {
        {2, 1, 1, {640, 480, 60, 16}},
        {6, 5, 2, {1600, 1200, 120, 32}},
        {0, 0, 0, {-1, -1, -1, -1}}, // nothing chosen: every setting kept
        {7, 6, 3, {-1, -1, -1, -1}},
    };
    const LoadGameHooks savedHooks = g_LoadGameHooks;
    const GameOptions savedOptions = g_Options;
    g_LoadGameHooks = {};
    g_LoadGameHooks.Display_SetAll = [](int32_t w, int32_t h, int32_t f, int32_t d)
    {
        s_Mode = {w, h, f, d};
        ++s_Calls;
    };
    for (const Case& c : cases)
    {
        g_Options.changeDisplayMode = true;
        g_Options.resolution = c.resolution;
        g_Options.frequency = c.frequency;
        g_Options.colourDepth = c.depth;
        s_Calls = 0;
        Runner_InitGraphics();
        EXPECT_EQ(s_Calls, 1);
        EXPECT_EQ(s_Mode, c.expected) << "codes " << c.resolution << " " << c.frequency << " " << c.depth;
    }
    g_Options.changeDisplayMode = false;
    s_Calls = 0;
    Runner_InitGraphics();
    EXPECT_EQ(s_Calls, 0) << "the mode is left alone unless the options ask";
    g_LoadGameHooks = savedHooks;
    g_Options = savedOptions;
}
} // namespace
