// The start-up picture of a later pass of the restart loop, whose device is a new one.
#include "Files/Graphics_API/Primitives.h"
#include "Win32/Shutdown.h"
#include "Win32/Splash.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/SaveArea.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <string>

namespace
{
class SplashPasses : public DeviceRunnerFixture
{
};

TEST_F(SplashPasses, EveryPassDrawsThePictureOnItsOwnDevice)
{
    Fixture::CSaveArea area;
    const std::vector<uint8_t> png = Pack::MakeSolidPng(4, 4, 0xFF00FF00u);
    Fixture::CSaveArea::Write(area.game + "splash.png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(Splash_Exists());
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass > 0)
        {
            // The pass ends with its shut-down, and the next makes its window and device anew.
            Run_Shutdown();
            Display_CreateWindow(kWidth, kHeight);
            ASSERT_TRUE(g_hMainWindow != nullptr);
            ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
        }
        Graphics_BeginFrame();
        Draw_Clear(0xFF000000u);
        Splash_Draw(0);
        const std::vector<uint32_t> pixels = Pixels();
        Graphics_EndFrame(false);
        Splash_Draw(-1);
        EXPECT_EQ(Pixel(pixels, kWidth / 2, kHeight / 2) & 0xFFFFFFu, 0x00FF00u) << "pass " << pass;
    }
}
} // namespace
