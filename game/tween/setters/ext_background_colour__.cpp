// Extended tween setter: the room's background colour, d = [colour from, colour to].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_colour__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    Set(self, VAR(background_colour), Call(BUILTIN(merge_colour), self, other, {TL::Cell(d, 0), TL::Cell(d, 1), a}));
    return result;
}
