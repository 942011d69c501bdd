// The sleep action's redraw: asked for by a draw event, while the screen is being drawn, the frame goes on into
// the application surface it was drawing into, and no second screen draw starts inside the first; asked for in a
// step it draws the screen, unless the game is drawing into a surface of its own.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Object/Event_Class.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, ASleepWithRedrawInADrawEventLeavesTheFrameBeingDrawnWhole)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Frames(1);
    int32_t id = -1;
    if (!Code_Function_Find("action_sleep", &id)) Function_Action_Init();
    int32_t draws = 0;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        ++draws;
        // Unconditional, as a game's draw event would ask for it: a redraw that drew again would never end.
        Call(self, "action_sleep", {0, 1});
        Call(self, "draw_set_colour", {255});
        Call(self, "draw_rectangle", {0, 0, kW, kH, 0});
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(draws, 1) << "the draw event runs once in the frame";
    EXPECT_EQ(At(Screen(), kW / 2, kH / 2), 0xFFFF0000u) << "what the draw event drew after the sleep is shown";
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(LastError(), "");
}

// The redraw flag is the second argument's number, a truth value's (as the interpreter's comparisons answer) and
// a 32- or 64-bit integer's (as bytecode passes a literal) among them: asked for in a step, the screen is drawn
// (and the draw event runs) before the sleep.
TEST_F(DeviceFrameWorld, ASleepAskedForInAStepRedrawsForATruthValueOrAnIntegerAsForAReal)
{
    Start({Object("obj",
                  {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}, {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)})});
    Frames(1);
    int32_t id = -1;
    if (!Code_Function_Find("action_sleep", &id)) Function_Action_Init();
    ASSERT_TRUE(Code_Function_Find("action_sleep", &id));
    for (const uint32_t kind :
         {uint32_t(VALUE_REAL), uint32_t(VALUE_BOOL), uint32_t(VALUE_INT32), uint32_t(VALUE_INT64)})
    {
        int32_t draws = 0;
        g_TestLinkHook = [&](CInstance* self, CInstance*)
        {
            if (g_EventType == EVENT_DRAW)
            {
                ++draws;
                return;
            }
            RValue args[2] = {ZVReal(0), ZVReal(1)};
            args[1].kind = kind;
            if (kind == VALUE_INT32) args[1].v32 = 1;
            if (kind == VALUE_INT64) args[1].v64 = 1;
            RValue* pointers[2] = {&args[0], &args[1]};
            RValue result;
            RValue_SetUndefined(&result);
            ZVCallBuiltin(self, self, &result, 2, id, pointers);
        };
        Frames(1);
        g_TestLinkHook = nullptr;
        EXPECT_EQ(draws, 2) << "the redraw's draw and the frame's own, kind " << kind;
    }
    EXPECT_EQ(LastError(), "");
}

// Asked for while the game draws into a surface of its own (set as the target in a step), the redraw would draw
// the screen in the middle of that drawing and find the game's target still set: the sleep only sleeps, and the
// drawing goes on into the surface.
TEST_F(DeviceFrameWorld, ASleepWithRedrawWhileASurfaceIsTheTargetLeavesTheSurfaceDrawing)
{
    Start({Object("obj", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}})}, {Room("rm", {Place(0, 100001)})});
    Frames(1);
    int32_t id = -1;
    if (!Code_Function_Find("action_sleep", &id)) Function_Action_Init();
    double surface = -1, cleared = -1, drawn = -1;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        surface = Call(self, "surface_create", {16, 16});
        Call(self, "surface_set_target", {surface});
        Call(self, "draw_clear", {255});
        Call(self, "action_sleep", {0, 1});
        Call(self, "draw_set_colour", {0xFF0000});
        Call(self, "draw_rectangle", {0, 0, 4, 4, 0});
        Call(self, "surface_reset_target", {});
        cleared = Call(self, "surface_getpixel", {surface, 8, 8});
        drawn = Call(self, "surface_getpixel", {surface, 2, 2});
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(LastError(), "") << "no unbalanced surface stack is reported";
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(cleared, 255.0);
    EXPECT_EQ(drawn, double(0xFF0000)) << "what the step drew after the sleep went into the surface";
    Call(nullptr, "surface_free", {surface});
}
