// Destroys every instance of an object, or one instance by id; noone destroys nothing.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_instance_destroy)
{
    trace.Line(1);
    Set(self, VAR(which_object), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    With(WithTarget(GetReal(self, VAR(which_object))), self, other,
         [&] { Call(BUILTIN(instance_destroy), self, other); });
    return result;
}
