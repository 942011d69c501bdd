// Whether the first instance of one object, moved by an offset from its rounded position, would meet an
// instance of another: that instance's id or noone, and 0 when the first object has no instance at all.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_is_colliding2)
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
        // Only the first instance is asked; the statement this stands for returns from inside the block.
        if (visited) return;
        visited = true;
        trace.Line(3);
        const double x = std::nearbyint(GetReal(self, VAR(x))) + GetReal(other, VAR(x_offset));
        const double y = std::nearbyint(GetReal(self, VAR(y))) + GetReal(other, VAR(y_offset));
        Set(self, VAR(whats_here), Call(BUILTIN(instance_place), self, other, {x, y, Get(other, VAR(which_object2))}));
        found = Get(self, VAR(whats_here));
    });
    return Return(result, found);
}
