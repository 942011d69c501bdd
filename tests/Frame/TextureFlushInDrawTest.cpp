// draw_texture_flush in a Draw event with textures made on demand: the textures that can be made again go,
// the surfaces (the application surface being drawn into, and the game's) keep their pixels.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Object/Event_Class.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, ATextureFlushInADrawEventKeepsEverySurfacesPixels)
{
    DeviceTexture_SetCreateOnDemand(true);
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Frames(1);
    const int32_t own = Surface_Create(16, 16, -1);
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        Surface_SetTarget(0, own);
        Call(self, "draw_clear", {0x0000FF});
        Surface_ResetTarget();
        Call(self, "draw_set_colour", {0xFFFFFF});
        Call(self, "draw_rectangle", {0, 0, 19, 19, 0});
        Call(self, "draw_texture_flush", {});
        Call(self, "draw_rectangle", {30, 0, 39, 19, 0});
    };
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 5, 5), 0xFFFFFFFFu) << "drawn into the application surface before the flush";
    EXPECT_EQ(At(p, 35, 5), 0xFFFFFFFFu) << "and after it";
    EXPECT_EQ(At(p, 50, 30), 0xFF000000u) << "the room's colour";
    EXPECT_EQ(Call(nullptr, "surface_getpixel", {double(own), 1, 1}), double(0x0000FF)) << "the game's surface";
    DeviceTexture_SetCreateOnDemand(false);
}
