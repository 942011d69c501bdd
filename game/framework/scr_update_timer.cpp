// Moves on the stage timer of every master controller whose timer has started.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_update_timer)
{
    trace.Line(1);
    With(Object::obj_main_engine, self, other, [&] {
        const double timer = GetReal(self, VAR(timer_gameplay));
        if (!Less(timer, 5)) Set(self, VAR(timer_gameplay), timer + 1);
    });
    return result;
}
