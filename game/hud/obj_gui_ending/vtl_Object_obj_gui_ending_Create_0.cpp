// The village is destroyed: it is counted on the platform, everything of the stage's display is hidden, and a
// box opens across the middle of the GUI with a bobbing pointer for the story pages.
#include "game/Game.h"

using namespace Game;

// Raises two platform counters, then gives the banner the state its Step and Draw GUI events work
// from: a countdown, colours, corner offsets around the GUI centre and the tweens that open it.
// The Step event counts timer_gameOver down from 25 before the first page, the same number the two
// opening tweens get as their length. The stage's display is hidden in between, and the pointer's
// bobbing tween starts last.
GAME_EVENT(vtl_Object_obj_gui_ending_Create_0)
{
    trace.Line(1);
    // Setting a statistic replaces its value, so the present one is read first: 7 becomes 8.
    for (const char* stat : {"STAT_VILLAGES_DESTROYED", "GLOBAL_STAT_VILLAGES_DESTROYED"})
        Call(BUILTIN(steam_set_stat_int), self, other,
             {stat, Call(BUILTIN(steam_get_stat_int), self, other, {stat}).Real() + 1});
    trace.Line(2);
    if (Call(BUILTIN(steam_get_achievement), self, other, {"ACHIEVEMENT_GLOBAL_VILLAGES_DESTROYED"}).Truth())
        CallScript(Script::scr_achievement_set, self, other, {15});
    trace.Line(3);
    Set(self, VAR(timer_gameOver), 25);
    trace.Line(4);
    Set(self, VAR(y), GetGlobal(VAR(GUI_CENTER_Y)));
    Set(self, VAR(x), GetGlobal(VAR(GUI_CENTER_X)));
    trace.Line(5);
    Set(self, VAR(color_bg), 8388608);
    Set(self, VAR(color_outline), Call(BUILTIN(make_colour_rgb), self, other, {80, 200, 255}));
    Set(self, VAR(my_font_color), Call(BUILTIN(make_colour_rgb), self, other, {255, 225, 255}));
    Set(self, VAR(my_font_scale), 0.8);
    const double large = GetGlobalReal(VAR(RULER_LARGE)), medium = GetGlobalReal(VAR(RULER_MEDIUM));
    // Offsets from x and y, not screen positions; the Draw event multiplies them by the image
    // scale, so a vertical scale of 0 gives a flat box.
    Set(self, VAR(x1), -large);
    Set(self, VAR(y1), -1.2 * medium);
    Set(self, VAR(x2), large);
    Set(self, VAR(y2), 1.05 * medium);
    trace.Line(6);
    const Value own = Get(self, VAR(id));
    // The present scale is read before the tween starts and becomes its end value.
    Set(self, VAR(tween_image_yscale),
        CallScript(Script::TweenFire, self, other,
                   {own, Script::image_yscale__, 0, Script::EaseOutBack, 0, Get(self, VAR(image_yscale)), 25}));
    Set(self, VAR(tween_image_alpha),
        CallScript(Script::TweenFire, self, other,
                   {own, Script::image_alpha__, 0, Script::EaseOutCirc, 0, Get(self, VAR(image_alpha)), 25}));
    trace.Line(7);
    for (int32_t object : {Object::obj_gib_text, Object::obj_gib_combo, Object::obj_gib_unlimited,
                           Object::obj_gib_object, Object::obj_gib_achievement, Object::obj_gui_hud,
                           Object::obj_gui_timer})
    {
        CInstance* s = self;
        CInstance* o = other;
        // An invisible instance gets no draw events. For obj_gui_hud this also halts the reserve's
        // refill and the creation of obj_ENDGAME, which its Draw GUI event performs.
        With(object, s, o, [&] { Set(s, VAR(visible), 0); });
    }
    trace.Line(8);
    Set(self, VAR(my_text), "");
    Set(self, VAR(more_text), 1);
    Set(self, VAR(more_text_y), 0);
    trace.Line(9);
    Set(self, VAR(tween_more_text), CallScript(Script::TweenCreate, self, other, {own, Script::more_text_y__, 0}));
    // Needs the handle stored just above. The patrol swings more_text_y between 0 and a tenth of
    // RULER_TINY.
    CallScript(Script::TweenPlayPatrol, self, other,
               {Get(self, VAR(tween_more_text)), Script::EaseInOutSine, 0, 0.1 * GetGlobalReal(VAR(RULER_TINY)), 10});
    trace.Line(10);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
}
