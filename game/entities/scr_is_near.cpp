// The instance of an object touching a rectangle, or noone; in debug mode the rectangle is outlined in yellow
// wherever the caller is (its Step, in the game).
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_is_near)
{
    trace.Line(1);
    Set(self, VAR(which_object), Argument(argumentCount, arguments, 0));
    Set(self, VAR(x1), Argument(argumentCount, arguments, 1));
    Set(self, VAR(y1), Argument(argumentCount, arguments, 2));
    Set(self, VAR(x2), Argument(argumentCount, arguments, 3));
    Set(self, VAR(y2), Argument(argumentCount, arguments, 4));
    const Value x1 = Get(self, VAR(x1)), y1 = Get(self, VAR(y1)), x2 = Get(self, VAR(x2)), y2 = Get(self, VAR(y2));
    trace.Line(2);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        Call(BUILTIN(draw_set_colour), self, other, {65535});
        Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 1});
    }
    trace.Line(3);
    return Return(result,
                  Call(BUILTIN(collision_rectangle), self, other, {x1, y1, x2, y2, Get(self, VAR(which_object)), 0, 0}));
}
