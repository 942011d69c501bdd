// Takes a time extension (announcing it, and clamping it to the cap) and counts the clock down while the
// stage runs and the player is not rampaging.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_timer_Step_0)
{
    trace.Line(1);
    if (GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 || GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)) > 0.5) return;
    trace.Line(2);
    if (GetReal(self, VAR(timer_extended)) > 0.5)
    {
        Set(self, VAR(timer_current), Get(self, VAR(timer_extended)));
        Set(self, VAR(timer_extended), 0);
        const bool below = Less(GetReal(self, VAR(timer_current)), GetReal(self, VAR(timer_max)));
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        const Value text = CallScript(Script::scr_create_gib_text, self, other,
                                      {GetGlobalReal(VAR(GUI_LEFT)) + tiny * 1.28,
                                       GetGlobalReal(VAR(GUI_BOTTOM)) - tiny * 1.3, 0.8, 0.8, 0, Object::obj_gib_text,
                                       1, below ? "TIME EXTEND!" : "TIME MAXED!", "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1,
                                       65535, 0, 0});
        SetOn(text, VAR(depth), -9995);
        SetOn(text, VAR(fsm_state), "SPAWN TIMER [INI]");
        if (!below) Set(self, VAR(timer_current), Get(self, VAR(timer_max)));
    }
    trace.Line(3);
    if (GetGlobalReal(VAR(GAMEPLAY_IS_RAMPAGING)) > 0.5) return;
    if (GetReal(self, VAR(timer_second)) > 0.5)
        Set(self, VAR(timer_second), GetReal(self, VAR(timer_second)) - 1);
    else
    {
        Set(self, VAR(timer_second), Get(self, VAR(timer_second_init)));
        if (GetReal(self, VAR(timer_current)) > 0.5)
            Set(self, VAR(timer_current), GetReal(self, VAR(timer_current)) - 1);
    }
}
