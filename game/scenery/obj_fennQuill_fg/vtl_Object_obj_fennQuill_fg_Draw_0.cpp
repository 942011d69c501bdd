// Dark red light added over the sky, dimming with the glow's alpha as it fades out.
#include "game/scenery/SkyRectangle.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fennQuill_fg_Draw_0)
{
    trace.Line(1);
    const auto [left, top, right, bottom] = SkyBounds();
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {128});
    Call(BUILTIN(draw_set_alpha), self, other, {Get(self, VAR(image_alpha))});
    Call(BUILTIN(draw_rectangle), self, other, {left, top, right, bottom, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    trace.Line(2);
    if (!Greater(GetReal(self, VAR(image_alpha)), 0)) Call(BUILTIN(instance_destroy), self, other);
}
