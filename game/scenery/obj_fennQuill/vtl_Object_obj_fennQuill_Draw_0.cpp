// The sheet is half black whatever its alpha; the alpha only decides when the sheet is gone.
#include "game/scenery/SkyRectangle.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fennQuill_Draw_0)
{
    trace.Line(1);
    const auto [left, top, right, bottom] = SkyBounds();
    Call(BUILTIN(draw_set_colour), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {0.5});
    Call(BUILTIN(draw_rectangle), self, other, {left, top, right, bottom, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    trace.Line(2);
    if (!Greater(GetReal(self, VAR(image_alpha)), 0)) Call(BUILTIN(instance_destroy), self, other);
}
