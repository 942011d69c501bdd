// The band behind a notice, at the bottom of the GUI; it slides and fades in over 25 steps.
#include "game/Game.h"

using namespace Game;

// Both arrival tweens share one easing and length, so the slide and the fade end together.
static Value Tween(CInstance* self, CInstance* other, int32_t setter, double from, double to)
{
    return CallScript(Script::TweenFire, self, other, {Get(self, VAR(id)), setter, 0, Script::EaseOutSine, from, to, 25});
}

GAME_EVENT(vtl_Object_obj_gui_achievement_bg_Create_0)
{
    trace.Line(1);
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
    trace.Line(2);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Step multiplies the first value by the pulsing scale and writes the second; scaling a single
    // field again and again would let the height drift.
    Set(self, VAR(my_height_init), 0.74 * tiny);
    Set(self, VAR(my_height), 0.74 * tiny);
    Set(self, VAR(pulse), 0);
    trace.Line(3);
    const double y = GetGlobalReal(VAR(GUI_BOTTOM)) - 1.41 * GetGlobalReal(VAR(RULER_SMALL));
    Set(self, VAR(y), y);
    trace.Line(4);
    // The band starts half a RULER_TINY above its resting place and sinks to it. y and alpha must
    // hold their final values before this.
    Set(self, VAR(tween_y), Tween(self, other, Script::y__, y - 0.5 * tiny, y));
    Set(self, VAR(tween_image_alpha), Tween(self, other, Script::image_alpha__, 0, GetReal(self, VAR(image_alpha))));
    trace.Line(5);
    // Added to y only when drawing, so it does not disturb the tween.
    Set(self, VAR(y_mod), 0.1 * tiny);
}
