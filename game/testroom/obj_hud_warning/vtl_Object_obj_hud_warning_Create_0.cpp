// A warning line near the top of the screen: it rises one ruler unit into place as it fades in.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_hud_warning_Create_0)
{
    trace.Line(1);
    Set(self, VAR(FSM_State), "CREATE [INI]");
    Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_medium_25});
    Set(self, VAR(my_color), 255);
    Set(self, VAR(my_text), "");
    Set(self, VAR(timer_display), 50);
    Set(self, VAR(x), GetGlobal(VAR(GUI_CENTER)));
    Set(self, VAR(y), GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_TINY)));
    trace.Line(2);
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(tween_y_create),
        CallScript(
            Script::TweenFire, self, other,
            {Get(self, VAR(id)), Script::y__, 0, Script::EaseOutSine, y + GetGlobalReal(VAR(RULER_TINY)), y, 25}));
    Set(self, VAR(tween_alpha_create),
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseInSine, 0, 1, 25}));
}
