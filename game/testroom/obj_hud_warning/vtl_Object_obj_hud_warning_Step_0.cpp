// Once in place the warning holds for 50 steps, then rises on and fades out, and goes with its fade.
#include "game/Game.h"

using namespace Game;

// Runs two phases from the single counter timer_display, after the entry tween tween_y_create has
// ended. Positive values are counted down, and exactly 0 starts the exit tweens.
GAME_EVENT(vtl_Object_obj_hud_warning_Step_0)
{
    trace.Line(1);
    if (CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_y_create))}).Truth()) return;
    const double hold = GetReal(self, VAR(timer_display));
    if (Greater(hold, 0))
    {
        Set(self, VAR(timer_display), hold - 1);
        return;
    }
    if (!Equal(hold, 0)) return;
    trace.Line(2);
    // Moving to -1 before the tweens are fired makes later steps return at the zero test; at 0
    // both tweens would start again every step.
    Set(self, VAR(timer_display), hold - 1);
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(tween_y_destroy),
        CallScript(
            Script::TweenFire, self, other,
            {Get(self, VAR(id)), Script::y__, 0, Script::EaseInSine, y, y - GetGlobalReal(VAR(RULER_TINY)), 50}));
    Set(self, VAR(tween_alpha_destroy),
        CallScript(
            Script::TweenFire, self, other,
            {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseInSine, Get(self, VAR(image_alpha)), 0, 50}));
    // The rise and the fade get the same 50, so ending with the fade does not cut the rise short.
    CallScript(Script::TweenDestroyWhenDone, self, other, {Get(self, VAR(tween_alpha_destroy)), 1, 1});
}
