// The stage HUD starts calm: no combo popup, no announcement, no warning.
#include "game/Game.h"

using namespace Game;

// Gives the values the Draw GUI event reads on its first run, among them the warning timer and the
// vertical shift.
GAME_EVENT(vtl_Object_obj_gui_hud_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    trace.Line(2);
    Set(self, VAR(last_gameplay_num_combo), 0);
    // -4 is GameMaker's noone, so the popup references start out naming no instance.
    Set(self, VAR(my_gib_combo), -4);
    trace.Line(3);
    for (const VariableSlotRecord* text :
         {&VAR(gib_text_warning1), &VAR(gib_text_warning2), &VAR(gib_text_warning3), &VAR(gib_text_warning4)})
        Set(self, *text, -4);
    trace.Line(4);
    Set(self, VAR(timer_showing_warning_max), 50);
    // The timer starts full with level 0, so the first 50 warning draws show the caption without
    // headlines.
    Set(self, VAR(timer_showing_warning), Get(self, VAR(timer_showing_warning_max)));
    trace.Line(5);
    Set(self, VAR(current_warning), 0);
    Set(self, VAR(last_current_warning), Get(self, VAR(current_warning)));
    trace.Line(6);
    Set(self, VAR(timer_announcement), -1000);
    trace.Line(7);
    // This is the resting place the Draw GUI event eases towards without a warning message, so
    // nothing slides at the start.
    Set(self, VAR(y_pos_mod3), -GetGlobalReal(VAR(RULER_SMALL)));
}
