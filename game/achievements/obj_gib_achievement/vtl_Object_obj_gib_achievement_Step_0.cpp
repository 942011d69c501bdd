// A notice drops in shrinking from six times its size, breathes while it stays, then slides up and fades;
// its fade tween takes it away. While the stage is ending it leaves 21 times as fast.
#include "game/Game.h"

using namespace Game;

// The tween belongs to whichever instance is self at the call, since the id is read from it:
// inside the With block further down that is the band, not the notice.
static Value Tween(CInstance* self, CInstance* other, int32_t setter, int32_t ease, double from, double to, double steps)
{
    return CallScript(Script::TweenFire, self, other, {Get(self, VAR(id)), setter, 0, ease, from, to, steps});
}

// The pulse lengths are single-precision in the game's data.
static double Lengthdir(CInstance* self, CInstance* other, const BuiltinSlotRecord& builtin, float length, double angle)
{
    return Call(builtin, self, other, {static_cast<double>(length), angle}).Real();
}

// Two states carry the notice: the first fires the arrival tweens once, the second pulses, counts
// down and finally fires the leaving tweens. A pause returns before either, so pulse and countdown
// stand still with the game.
GAME_EVENT(vtl_Object_obj_gib_achievement_Step_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;

    trace.Line(2);
    if (StateIs(self, VAR(FSM_State), "CREATE [INI]"))
    {
        // These are read before a tween starts because they are the values to end on: a scale of 1
        // starts at 6 and is back at 1 after 25 steps.
        const double xscale = GetReal(self, VAR(image_xscale));
        const double yscale = GetReal(self, VAR(image_yscale));
        const double y = GetReal(self, VAR(y));
        Set(self, VAR(tween_image_xscale),
            Tween(self, other, Script::image_xscale__, Script::EaseOutSine, xscale * 6, xscale, 25));
        Set(self, VAR(tween_image_yscale),
            Tween(self, other, Script::image_yscale__, Script::EaseOutSine, yscale * 6, yscale, 25));
        Set(self, VAR(tween_y_create),
            Tween(self, other, Script::y__, Script::EaseInOutCirc, y - GetGlobalReal(VAR(RULER_LARGE)), y, 25));
        Set(self, VAR(tween_alpha_create), Tween(self, other, Script::image_alpha__, Script::EaseInSine, 0, 1, 25));
        Set(self, VAR(my_blend_mode), 1);
        Set(self, VAR(visible), 1);
        Set(self, VAR(FSM_State), "CREATE [EXE]");
        // The first shown frame is drawn additively with its outline; the count starts on the next step.
        return;
    }

    trace.Line(3);
    if (!StateIs(self, VAR(FSM_State), "CREATE [EXE]")) return;
    // The angle moves 50 degrees a step and wraps, so 340 becomes 390 and then 30. The cast is
    // there because % works on integers only.
    const double pulse = static_cast<double>(static_cast<int64_t>(GetReal(self, VAR(pulse)) + 50) % 360);
    Set(self, VAR(pulse), pulse);
    // lengthdir_x yields the length times the cosine, so from a starting scale of 1 the width
    // modifier swings between 0.992 and 1.008, and the height modifier below between 0.95 and
    // 1.05.
    Set(self, VAR(image_xscale_mod),
        GetReal(self, VAR(scale_init_x)) + Lengthdir(self, other, BUILTIN(lengthdir_x), 0.008f, pulse));
    Set(self, VAR(image_yscale_mod),
        GetReal(self, VAR(scale_init_y)) + Lengthdir(self, other, BUILTIN(lengthdir_y), 0.05f, pulse));

    trace.Line(4);
    double timer = GetReal(self, VAR(timer_display));
    if (timer > 1e-10)
    {
        timer -= 1;
        if (Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth())
        {
            // With the ending under way, 25 goes to 4, and the next step's -17 is raised to 0.
            // Without that floor the countdown would jump past 0, the only value that starts the
            // fade, and the notice would stay.
            timer -= 20;
            if (timer < -1e-10) timer = 0;
        }
        Set(self, VAR(timer_display), timer);
        Set(self, VAR(my_blend_mode), 0);
        return;
    }
    // A negative timer means the leaving tweens are already running.
    if (!Equal(timer, 0)) return;

    trace.Line(5);
    Set(self, VAR(my_blend_mode), 1);
    // Going to -1 makes this block run once; later steps stop at the test above, after the pulse
    // has been updated.
    Set(self, VAR(timer_display), timer - 1);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Inside the block the band is self, so it gets its own tweens and its removal is tied to the
    // end of its own fade.
    With(WithTarget(GetReal(self, VAR(my_bg))), self, other,
         [&]
         {
             const double y = GetReal(self, VAR(y));
             Set(self, VAR(tween_y_destroy), Tween(self, other, Script::y__, Script::EaseInSine, y, y - tiny, 50));
             const Value fade =
                 Tween(self, other, Script::image_alpha__, Script::EaseOutSine, GetReal(self, VAR(image_alpha)), 0, 50);
             Set(self, VAR(tween_alpha), fade);
             CallScript(Script::TweenOnFinishAdd, self, other,
                        {fade, Get(self, VAR(id)), Script::scr_instance_destroy, Get(self, VAR(id))});
         });
    trace.Line(6);
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(tween_y_destroy), Tween(self, other, Script::y__, Script::EaseInSine, y, y - tiny, 50));
    const Value fade =
        Tween(self, other, Script::image_alpha__, Script::EaseOutSine, GetReal(self, VAR(image_alpha)), 0, 50);
    Set(self, VAR(tween_alpha_destroy), fade);
    CallScript(Script::TweenDestroyWhenDone, self, other, {fade, 1, 1});
}
