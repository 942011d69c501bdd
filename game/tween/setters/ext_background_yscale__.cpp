// Extended tween setter: a room background's vertical scale, d = [background, from, to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_yscale__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    SetAt(self, VAR(background_yscale), BackgroundOf(d), Lerp(TL::Real(d, 1), TL::Real(d, 2), a));
    return result;
}
