// Added light growing from nothing a large ruler above the ground to dark blue just below it; none during a
// rampage. The draw alpha is put back to 1 so that later drawing in the frame is not faded by the haze.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_haze_001_Draw_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()) return;
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM)), ground = GetGlobalReal(VAR(ROOM_GROUND));
    const double left = GetGlobalReal(VAR(ROOM_LEFT)) - medium, right = GetGlobalReal(VAR(ROOM_RIGHT)) + medium;
    const double top = ground - GetGlobalReal(VAR(RULER_LARGE)), bottom = ground + GetGlobalReal(VAR(RULER_SMALL));
    const double blue = 20 + 40 * 256 + 80 * 65536;
    const auto glow = [&] {
        Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, 0, 0, blue, blue, 0});
    };
    trace.Line(2);
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    glow();
    Call(BUILTIN(draw_set_alpha), self, other, {0.15});
    glow();
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}
