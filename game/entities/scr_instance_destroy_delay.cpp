// Destroys the caller after a number of steps. A tween from its alpha to the same alpha changes nothing and
// serves as the timer, so the delay pauses with every other tween.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_instance_destroy_delay)
{
    trace.Line(1);
    const Value id = Get(self, VAR(id));
    const Value alpha = Get(self, VAR(image_alpha));
    Set(self, VAR(timer_blah),
        CallScript(Script::TweenFire, self, other,
                   {id, Script::image_alpha__, 0, Script::EaseLinear, alpha, alpha,
                    Argument(argumentCount, arguments, 0)}));
    trace.Line(2);
    CallScript(Script::TweenOnFinishAdd, self, other,
               {Get(self, VAR(timer_blah)), id, Script::scr_instance_destroy, id});
    return result;
}
