// Slides a window down to the bottom of the GUI in 15 steps and destroys it when the slide ends; an id that
// names no window (gone, or no integer) closes nothing.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_gui_close_window)
{
    trace.Line(1);
    const Value window = Argument(argumentCount, arguments, 0);
    Set(self, VAR(which_window), window);
    trace.Line(2);
    CInstance* s = self;
    CInstance* o = other;
    With(WithTarget(window.Real()), s, o,
         [&]
         {
             const Value own = Get(s, VAR(id));
             const Value tween = CallScript(
                 Script::TweenFire, s, o,
                 {own, Script::my_y__, 0, Script::EaseInSine, Get(s, VAR(my_y)), GetGlobal(VAR(GUI_BOTTOM)), 15});
             Set(s, VAR(tween_move_y), tween);
             CallScript(Script::TweenOnFinishAdd, s, o, {tween, own, Script::scr_instance_destroy, own});
         });
    return result;
}
