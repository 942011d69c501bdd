// Surfaces met in the passes of a frame: targets set and reset in the GUI pass while its GUI size changes,
// and the application surface resized in Pre-Draw.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Object/Event_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Host/D3D9/GLDevice.h"

using namespace FrameScene;

namespace
{
constexpr double kRed = 255; // a draw colour: red in the low byte, as surface_getpixel answers it

class SurfacePasses : public DeviceFrameWorld
{
protected:
    // The service built-ins (the GUI size) beside the drawing ones.
    static double Service(CInstance* self, const char* name, std::initializer_list<double> arguments)
    {
        int32_t id = -1;
        if (!Code_Function_Find(name, &id)) Services_RegisterFunctions();
        return Call(self, name, arguments);
    }

    // A room of the window's size with one instance in its far corner, whose draw event of the given number
    // runs the test's hook.
    void StartWith(int32_t drawEvent)
    {
        Pack::Room room = Room("rm", {Place(0, 100001, kW - 8, kH - 8)});
        room.width = kW;
        room.height = kH;
        room.colour = 0;
        Start({Object("obj", {{EVENT_DRAW, drawEvent, TEST_CODE_HOOK}})}, {room});
    }

    double Pixel(int32_t surface, int32_t x, int32_t y)
    {
        return Call(nullptr, "surface_getpixel", {double(surface), double(x), double(y)});
    }
};
} // namespace

// Inside the GUI pass, a reset that returns to a surface set before it draws into that surface as it did
// before: its own size and its own coordinates, not the window's GUI layer (here at scale 2).
TEST_F(SurfacePasses, ANestedTargetResetInTheGuiPassReturnsToTheOuterSurface)
{
    StartWith(EVENT_DRAW_GUI);
    Frames(1);
    const int32_t outer = Surface_Create(16, 16, -1);
    const int32_t inner = Surface_Create(8, 8, -1);
    Service(nullptr, "display_set_gui_size", {kW / 2, kH / 2});
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        Call(self, "surface_set_target", {double(outer)});
        Call(self, "draw_clear_alpha", {0, 1});
        Call(self, "surface_set_target", {double(inner)});
        Call(self, "surface_reset_target", {});
        Call(self, "draw_set_colour", {kRed});
        Call(self, "draw_rectangle", {0, 0, 3, 3, 0});
        Call(self, "surface_reset_target", {});
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    Service(nullptr, "display_set_gui_size", {-1, -1});
    EXPECT_EQ(Pixel(outer, 2, 2), kRed);
    EXPECT_EQ(Pixel(outer, 6, 6), 0) << "the rectangle is 4 pixels of the surface wide, not 8";
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(LastError(), "");
}

// A GUI size set while the GUI pass draws into a surface changes the GUI layer, not the surface's coordinates.
TEST_F(SurfacePasses, AGuiSizeSetWhileDrawingIntoASurfaceInTheGuiPassLeavesTheSurfaceCoordinates)
{
    StartWith(EVENT_DRAW_GUI);
    Frames(1);
    const int32_t surface = Surface_Create(16, 16, -1);
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        Call(self, "surface_set_target", {double(surface)});
        Call(self, "draw_clear_alpha", {0, 1});
        Service(self, "display_set_gui_size", {kW / 2, kH / 2});
        Call(self, "draw_set_colour", {kRed});
        Call(self, "draw_rectangle", {0, 0, 15, 15, 0});
        Call(self, "surface_reset_target", {});
        Call(self, "draw_rectangle", {0, 0, 3, 3, 0});
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    const std::vector<uint32_t> screen = Screen();
    Service(nullptr, "display_set_gui_size", {-1, -1});
    EXPECT_EQ(Pixel(surface, 1, 1), kRed);
    EXPECT_EQ(Pixel(surface, 14, 14), kRed) << "the rectangle covers the whole 16 x 16 surface";
    EXPECT_EQ(At(screen, 6, 6), 0xFFFF0000u) << "after the reset the GUI layer has the new size, at scale 2";
    EXPECT_NE(At(screen, 10, 10), 0xFFFF0000u);
}

// The application surface resized in Pre-Draw keeps its old size until the next frame: this frame's room is
// drawn over the surface it has, whole, with views off and with a view, growing and shrinking.
TEST_F(SurfacePasses, TheApplicationSurfaceResizedInPreDrawShowsTheWholeRoomThatFrame)
{
    StartWith(EVENT_DRAW_PRE);
    Instance(100001)->SetSpriteIndex(ColourSprite(8, 8, 0xFFFF0000u));
    RoomView* view = Run_Room->m_pViews[0];
    ASSERT_NE(view, nullptr);
    view->viewX = view->viewY = 0;
    view->viewW = view->portW = kW;
    view->viewH = view->portH = kH;
    view->portX = view->portY = 0;
    Frames(1);
    struct Case
    {
        bool views;
        int32_t scale;
    } cases[] = {{false, 2}, {true, 1}, {true, 2}, {false, 1}};
    for (const Case& c : cases)
    {
        Run_Room->m_EnableViews = c.views;
        view->enabled = c.views;
        bool asked = false;
        g_TestLinkHook = [&](CInstance* self, CInstance*)
        {
            if (!asked)
                Call(self, "surface_resize",
                     {double(g_ApplicationSurface), double(kW * c.scale), double(kH * c.scale)});
            asked = true;
        };
        Frames(1);
        EXPECT_EQ(At(Screen(), kW - 4, kH - 4), 0xFFFF0000u)
            << "the sprite in the room's far corner, views " << (c.views ? "on" : "off") << ", resized to " << c.scale
            << " times the room";
        Frames(1);
        EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), kW * c.scale);
        EXPECT_EQ(At(Screen(), kW - 4, kH - 4), 0xFFFF0000u) << "and in the frame after";
    }
    g_TestLinkHook = nullptr;
}

// The application surface's size is its recorded one while the surface does not exist yet or is switched off:
// a resize asked for before the first frame is the width the game reads back, and a switched-off surface has the
// window's, where both read -1, the size of no surface.
TEST_F(SurfacePasses, TheApplicationSurfaceHasItsRecordedSizeBeforeItIsMadeAndWhileItIsOff)
{
    StartWith(EVENT_DRAW_GUI);
    ASSERT_FALSE(Surface_Exists(g_ApplicationSurface)) << "no frame has been drawn yet";
    const double id = g_ApplicationSurface;
    EXPECT_EQ(Call(nullptr, "surface_resize", {id, 32, 24}), 1);
    EXPECT_EQ(Call(nullptr, "surface_get_width", {id}), 32);
    EXPECT_EQ(Call(nullptr, "surface_get_height", {id}), 24);
    Frames(1);
    EXPECT_EQ(Call(nullptr, "surface_get_width", {double(g_ApplicationSurface)}), 32);
    Service(nullptr, "application_surface_enable", {0});
    Frames(1);
    ASSERT_FALSE(Surface_Exists(g_ApplicationSurface));
    EXPECT_EQ(Call(nullptr, "surface_get_width", {double(g_ApplicationSurface)}), kW);
    EXPECT_EQ(Call(nullptr, "surface_get_height", {double(g_ApplicationSurface)}), kH);
    EXPECT_EQ(Call(nullptr, "surface_get_width", {12345}), -1) << "a surface that never was";
}

// A size the device cannot make for the application surface leaves it as it was: the room goes on being drawn
// whole at its old size, where the surface came back 1 x 1 and the window showed one blurred colour until the
// game asked for another size.
TEST_F(SurfacePasses, TheApplicationSurfaceKeepsItsSizeWhenTheDeviceRefusesTheNewOne)
{
    StartWith(EVENT_DRAW_GUI);
    Instance(100001)->SetSpriteIndex(ColourSprite(8, 8, 0xFFFF0000u));
    Frames(1);
    const int32_t id = g_ApplicationSurface;
    ASSERT_EQ(Surface_GetWidth(id), kW);
    const int32_t kept = GLHost_Limits().maxTextureSize;
    GLHost_Limits().maxTextureSize = 32;
    EXPECT_EQ(Call(nullptr, "surface_resize", {double(id), 60, 40}), 1) << "asked for, to be made by the frame";
    Frames(1);
    GLHost_Limits().maxTextureSize = kept;
    EXPECT_EQ(g_ApplicationSurface, id);
    EXPECT_EQ(Call(nullptr, "surface_get_width", {double(id)}), kW);
    EXPECT_EQ(Call(nullptr, "surface_get_height", {double(id)}), kH);
    Frames(1);
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), kW);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, kW - 4, kH - 4), 0xFFFF0000u) << "the sprite in the room's far corner";
    EXPECT_EQ(At(p, 4, 4), 0xFF000000u) << "the room's colour";
    Call(nullptr, "surface_resize", {double(id), 32, 24});
    Frames(1);
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), 32) << "a size the device can make is made";
}
