// Creates a non-text gib of the given object, stacked and placed as a text gib is. Nothing in the game calls
// it; it stays in the code table.
#include "game/gibs/GibCreate.h"

using namespace Game;

GAME_SCRIPT(scr_create_gib_object)
{
    trace.Line(1);
    const Value child = CreateGib(self, other, argumentCount, arguments, [&] {
        Set(self, VAR(my_blend_mode), Argument(argumentCount, arguments, 7));
    });
    return Return(result, child);
}
