// A black backdrop behind the logo, title and main-menu screens, and the debug outlines of view and stage.
#include "game/controller/obj_main_engine/EngineScreens.h"

using namespace Game;

// Paints a filled rectangle behind the front-end screens, then, when both debug flags allow it,
// marks the stage and room bounds in separate colours. The two helpers take global variable
// records and read their values as they draw. They use whatever draw colour is current, so each
// group of calls has to set its colour first.
static void Circle(CInstance* self, CInstance* other, const VariableSlotRecord& x, const VariableSlotRecord& y,
                   const VariableSlotRecord& radius)
{
    Call(BUILTIN(draw_circle), self, other, {GetGlobalReal(x), GetGlobalReal(y), GetGlobalReal(radius), 1});
}

// Takes the edges in the order left, top, right, bottom; the final 1 asks for an outline, so the
// scene inside stays visible.
static void Outline(CInstance* self, CInstance* other, const VariableSlotRecord& left, const VariableSlotRecord& top,
                    const VariableSlotRecord& right, const VariableSlotRecord& bottom)
{
    Call(BUILTIN(draw_rectangle), self, other, {GetGlobalReal(left), GetGlobalReal(top), GetGlobalReal(right), GetGlobalReal(bottom), 1});
}

GAME_EVENT(vtl_Object_obj_main_engine_Draw_0)
{
    trace.Line(1);
    // The test looks for the word anywhere in the state, so "TITLE [INI]" and "TITLE [EXE]" both
    // get the backdrop.
    if (ScreenShows(self, other, "LOGO") || ScreenShows(self, other, "TITLE") || ScreenShows(self, other, "MAIN MENU"))
    {
        const double margin = GetGlobalReal(VAR(RULER_TINY));
        Call(BUILTIN(draw_set_colour), self, other, {0});
        // The final 0 fills the rectangle, and the margin carries it past the stage on all four
        // sides.
        Call(BUILTIN(draw_rectangle), self, other,
             {GetGlobalReal(VAR(STAGE_LEFT)) - margin, GetGlobalReal(VAR(STAGE_TOP)) - margin,
              GetGlobalReal(VAR(STAGE_RIGHT)) + margin, GetGlobalReal(VAR(STAGE_BOTTOM)) + margin, 0});
    }
    trace.Line(2);
    // Both flags are tested on their whole part: from 1 up.
    if (!(GetGlobalReal(VAR(DEBUG_MODE)) >= 1 && GetGlobalReal(VAR(DEBUG_SHOW_BORDERS)) >= 1)) return;
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Circle(self, other, VAR(STAGE_LEFT), VAR(STAGE_TOP), VAR(RULER_TINY));
    Circle(self, other, VAR(STAGE_RIGHT), VAR(STAGE_TOP), VAR(RULER_TINY));
    Circle(self, other, VAR(STAGE_CENTER_X), VAR(STAGE_CENTER_Y), VAR(RULER_TINY));
    Circle(self, other, VAR(STAGE_LEFT), VAR(STAGE_BOTTOM), VAR(RULER_TINY));
    Circle(self, other, VAR(STAGE_RIGHT), VAR(STAGE_BOTTOM), VAR(RULER_TINY));
    Outline(self, other, VAR(STAGE_LEFT), VAR(STAGE_TOP), VAR(STAGE_RIGHT), VAR(STAGE_BOTTOM));
    trace.Line(3);
    Call(BUILTIN(draw_set_colour), self, other, {16776960});
    // Drawn over the circle of the same centre and radius from the first group, so the centre
    // shows in this colour instead.
    Circle(self, other, VAR(STAGE_CENTER_X), VAR(STAGE_CENTER_Y), VAR(RULER_TINY));
    trace.Line(4);
    Call(BUILTIN(draw_set_colour), self, other, {16711935});
    Outline(self, other, VAR(ROOM_LEFT), VAR(ROOM_TOP), VAR(ROOM_RIGHT), VAR(ROOM_BOTTOM));
    trace.Line(5);
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    // ROOM_GROUND is both top and bottom, which flattens the rectangle into a line at ground
    // height.
    Outline(self, other, VAR(ROOM_LEFT), VAR(ROOM_GROUND), VAR(ROOM_RIGHT), VAR(ROOM_GROUND));
    Circle(self, other, VAR(ROOM_CENTER_X), VAR(ROOM_CENTER_Y), VAR(RULER_MEDIUM));
}
