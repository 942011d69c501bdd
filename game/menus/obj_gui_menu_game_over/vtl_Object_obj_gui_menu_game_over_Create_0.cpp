// The game-over screen dims the GUI and waits ten Steps, discarding input, before it looks at the score.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Create_0)
{
    trace.Line(1);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::GUI_SHADOW_ALPHA__, 0, Script::EaseOutSine, GetGlobal(VAR(GUI_SHADOW_ALPHA)),
                0.8, 10});
    trace.Line(2);
    Set(self, VAR(timer_gameOver), 10);
    Call(BUILTIN(show_debug_message), self, other, {Call(BUILTIN(string), self, other, {10})});
    trace.Line(3);
    Call(BUILTIN(io_clear), self, other);
    trace.Line(4);
    Set(self, VAR(timer_flash_init), 25);
    Set(self, VAR(timer_flash), 25);
    Set(self, VAR(show_enter_name), 1);
    Set(self, VAR(now_showing_buttons), 0);
}
