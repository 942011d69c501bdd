// Extended tween setter: the image blend colour merged between two colours.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_image_blend__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    Set(self, VAR(image_blend), Call(BUILTIN(merge_colour), self, other, {TL::Cell(d, 0), TL::Cell(d, 1), a}));
    return result;
}
