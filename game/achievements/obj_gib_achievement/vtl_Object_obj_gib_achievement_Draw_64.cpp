// The notice's line: additive with an outline when it arrives and while it fades, plain in between.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_achievement_Draw_64)
{
    trace.Line(1);
    // One flag picks both the blend mode and the outline argument below, so the two change
    // together.
    const bool additive = Equal(GetReal(self, VAR(my_blend_mode)), 1);
    if (additive) Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    trace.Line(2);
    // Tweens leave fractions in x and y, hence the rounding. The pulse modifier is multiplied in
    // only here, so breathing never overwrites the scale that a running tween is writing.
    CallScript(Script::scr_draw_text_exe, self, other,
               {Call(BUILTIN(round), self, other, {GetReal(self, VAR(x))}),
                Call(BUILTIN(round), self, other, {GetReal(self, VAR(y))}), Get(self, VAR(my_halign)),
                Get(self, VAR(my_valign)), Get(self, VAR(my_text)), Get(self, VAR(my_color_font)),
                Get(self, VAR(image_alpha)), additive ? 1 : 0, Get(self, VAR(my_color_font_outline)),
                Get(self, VAR(my_font)), GetReal(self, VAR(image_xscale)) * GetReal(self, VAR(image_xscale_mod)),
                GetReal(self, VAR(image_yscale)) * GetReal(self, VAR(image_yscale_mod)), Get(self, VAR(image_angle)),
                -1});
    trace.Line(3);
    // The blend mode outlives this event; left at additive, it would also apply to whatever is
    // drawn next.
    if (additive) Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
