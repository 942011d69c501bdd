// Starts a shake of the given size around the current resting position, decaying to nothing over the
// duration. A shake started during another adds a second decay rather than replacing the first.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_shake_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_shake)).Truth()) return result;
    Set(self, VAR(shake_amount), Argument(argumentCount, arguments, 0));
    Set(self, VAR(shake_duration), Argument(argumentCount, arguments, 1));
    // During a shake an ordinary object is held at its origin plus this step's push, and what moves it after
    // the push (gravity putting it back on the ground line) is taken away by the next update: a new shake keeps
    // that origin, or every hit while it trembles would move its resting place.
    if (!Get(self, VAR(is_shaking)).Truth() || Equal(GetReal(self, VAR(id)), GetGlobalReal(VAR(ID_CAMERA))))
    {
        Set(self, VAR(shake_x_init), Get(self, VAR(x)));
        Set(self, VAR(shake_y_init), Get(self, VAR(y)));
    }
    Set(self, VAR(is_shaking), 1);
    trace.Line(2);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::shake_amount__, 0, Script::EaseOutCirc, Get(self, VAR(shake_amount)), 0,
                Get(self, VAR(shake_duration))});
    return result;
}
