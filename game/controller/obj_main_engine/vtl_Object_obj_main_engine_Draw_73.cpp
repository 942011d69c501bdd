// An additive tint over the main-menu, title and logo screens, drawn after everything else in the view.
#include "game/controller/obj_main_engine/EngineScreens.h"

using namespace Game;

// The tint over the view and a margin of RULER_TINY; a negative alpha leaves the alpha as it was.
static void Tint(CInstance* self, CInstance* other, int red, int green, int blue, double alpha)
{
    const double margin = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {Call(BUILTIN(make_colour_rgb), self, other, {red, green, blue})});
    if (alpha >= 0) Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    Call(BUILTIN(draw_rectangle), self, other,
         {GetGlobalReal(VAR(STAGE_LEFT)) - margin, GetGlobalReal(VAR(STAGE_TOP)) - margin,
          GetGlobalReal(VAR(STAGE_RIGHT)) + margin, GetGlobalReal(VAR(STAGE_BOTTOM)) + margin, 0});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

GAME_EVENT(vtl_Object_obj_main_engine_Draw_73)
{
    trace.Line(1);
    if (ScreenShows(self, other, "MAIN MENU")) Tint(self, other, 28, 40, 55, -1);
    trace.Line(2);
    if (ScreenShows(self, other, "TITLE"))
    {
        Tint(self, other, 28, 40, 55, 0.75);
        Call(BUILTIN(draw_set_alpha), self, other, {1});
    }
    trace.Line(3);
    if (ScreenShows(self, other, "LOGO"))
    {
        Tint(self, other, 40, 0, 0, 1);
        Call(BUILTIN(draw_set_alpha), self, other, {1});
    }
}
