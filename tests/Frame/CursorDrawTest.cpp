// The cursor sprite is drawn over the screen's picture; a surface a Draw GUI event leaves set as the target keeps
// what the game drew on it.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/SurfacePixels.h"

#include <algorithm>

using namespace FrameScene;

TEST_F(DeviceFrameWorld, ASurfaceLeftAsTheTargetByTheGuiIsNotStampedWithTheCursor)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_HOOK}})}, {room});
    g_CursorSprite = ColourSprite(kW, kH, 0xFFFF0000u);
    const int32_t surface = Surface_Create(kW, kH, -1);
    ASSERT_GE(surface, 0);
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        // The game's GUI draws into its surface and forgets to give the target back.
        Surface_SetTarget(0, surface);
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    const std::vector<uint32_t> kept = SurfacePixels(surface);
    ASSERT_EQ(kept.size(), size_t(kW) * kH);
    const auto changed = std::count_if(kept.begin(), kept.end(), [](uint32_t pixel) { return pixel != 0xFF00FF00u; });
    Surface_Free(surface, true);
    g_CursorSprite = -1;
    EXPECT_EQ(changed, 0) << "the surface keeps the game's picture";
}
