// Extended tween setter: a room background's position, d = [background, x from, x to, y from, y to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_xy__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    SetAt(self, VAR(background_x), BackgroundOf(d), Lerp(TL::Real(d, 1), TL::Real(d, 2), a));
    SetAt(self, VAR(background_y), BackgroundOf(d), Lerp(TL::Real(d, 3), TL::Real(d, 4), a));
    return result;
}
