// The icon glows additively, brighter under the mouse; it is hidden with the HUD.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_qlm_link_Draw_64)
{
    trace.Line(1);
    if (!GetGlobal(VAR(SHOW_HUD)).Truth()) return;
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    trace.Line(2);
    Call(BUILTIN(draw_sprite_ext), self, other,
         {Get(self, VAR(sprite_index)), Get(self, VAR(image_index)), Get(self, VAR(x)), Get(self, VAR(y)),
          Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)), 16777215,
          Get(self, VAR(is_selected)).Truth() ? 0.75 : 0.5});
    trace.Line(3);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
