// Extended tween setter: a room background's blend colour, d = [background, colour from, colour to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_blend__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    SetAt(self, VAR(background_blend), BackgroundOf(d),
          Call(BUILTIN(merge_colour), self, other, {TL::Cell(d, 1), TL::Cell(d, 2), a}));
    return result;
}
