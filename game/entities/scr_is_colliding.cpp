// The older form of scr_is_colliding2, reduced to a constant answer: 0 when the first object has no
// instance, otherwise noone. Only code that nothing runs calls it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_is_colliding)
{
    trace.Line(1);
    Set(self, VAR(which_object1), Argument(argumentCount, arguments, 0));
    Set(self, VAR(which_object2), Argument(argumentCount, arguments, 1));
    Set(self, VAR(x_offset), Argument(argumentCount, arguments, 2));
    Set(self, VAR(y_offset), Argument(argumentCount, arguments, 3));
    trace.Line(2);
    Value found = 0;
    bool visited = false;
    With(WithTarget(GetReal(self, VAR(which_object1))), self, other, [&] {
        if (visited) return;
        visited = true;
        Set(self, VAR(whats_here), -4);
        found = -4;
    });
    return Return(result, found);
}
