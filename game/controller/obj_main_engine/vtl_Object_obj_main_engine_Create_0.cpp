// The master controller starts the game: caption, start-up scripts, settings and save file, then the first
// state of the machine and the trip to rm_main_engine.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_engine_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(window_set_caption), self, other, {"SKARNHOLD - Quillmoor - @quillmoorgames"});
    trace.Line(2);
    Call(BUILTIN(randomize), self, other);
    trace.Line(3);
    // The order matters: the defaults name the files that the loads read, and the bindings read from the
    // settings file take effect through the second controls update.
    for (int32_t script : {Script::scr_globals_init, Script::scr_device_init, Script::scr_globals_set_default,
                           Script::scr_debug_init, Script::scr_controls_init, Script::scr_controls_update,
                           Script::scr_config_load, Script::scr_data_load, Script::scr_controls_update})
        CallScript(script, self, other);
    trace.Line(4);
    Call(BUILTIN(window_set_fullscreen), self, other,
         {GetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN)).Truth() ? 1 : 0});
    trace.Line(5);
    Set(self, VAR(show_graphics_confirm), 0);
    trace.Line(6);
    SetGlobal(VAR(FSM_GAME), "STARTUP [INI]");
    trace.Line(7);
    CallScript(Script::scr_gui_update, self, other);
    CallScript(Script::scr_display_reset, self, other, {Room::rm_main_engine});
    trace.Line(8);
    Call(BUILTIN(room_goto), self, other, {Room::rm_main_engine});
    trace.Line(9);
    Set(self, VAR(timer_check_achievement_global_completion), 1000);
}
