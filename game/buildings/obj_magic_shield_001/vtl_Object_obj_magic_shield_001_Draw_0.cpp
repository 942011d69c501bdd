// The bubble is only circles drawn additively: black at the centre adds nothing, so its rim glows purple.
#include "game/Game.h"

using namespace Game;

// Draws the bubble from the fsm_state and scales that the Step event keeps, then, in debug mode,
// its bounding box. A first circle is drawn in every state; DIE [INI] repeats it, and DIE [EXE]
// adds one whose size and strength follow the tweens started in Die. Blend mode and alpha outlast
// the event, so they are put back to 0 and 1 before it ends.
GAME_EVENT(vtl_Object_obj_magic_shield_001_Draw_0)
{
    trace.Line(1);
    const Value x = Get(self, VAR(x));
    const Value y = Get(self, VAR(y));
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    // Live in the Step event guards the same radius, RULER_MEDIUM times scale_init, so the two
    // must change together.
    const Value radius = medium * GetReal(self, VAR(scale_init));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_circle_precision), self, other, {64});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_circle_colour), self, other, {x, y, radius, 0, 8388736, 0});
    const Value state = Get(self, VAR(fsm_state));
    // The step its death is decided flashes brighter.
    if (StateIs(state, "DIE [INI]")) Call(BUILTIN(draw_circle_colour), self, other, {x, y, radius, 0, 8388736, 0});
    if (StateIs(state, "DIE [EXE]"))
    {
        // Half of image_alpha: 0.6 gives 0.3, so this circle dims as the bubble fades.
        Call(BUILTIN(draw_set_alpha), self, other, {GetReal(self, VAR(image_alpha)) * 0.5});
        Call(BUILTIN(draw_circle_colour), self, other,
             {x, y, medium * GetReal(self, VAR(image_xscale)), 0, 16711935, 0});
        Call(BUILTIN(draw_set_alpha), self, other, {1});
    }
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth()) return;
    const Value box[4] = {Get(self, VAR(bbox_left)), Get(self, VAR(bbox_top)), Get(self, VAR(bbox_right)),
                          Get(self, VAR(bbox_bottom))};
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.5});
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
