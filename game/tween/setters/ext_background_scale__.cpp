// Extended tween setter: both scales of a room background, d = [background, from, to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_scale__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    const double s = Lerp(TL::Real(d, 1), TL::Real(d, 2), a);
    SetAt(self, VAR(background_xscale), BackgroundOf(d), s);
    SetAt(self, VAR(background_yscale), BackgroundOf(d), s);
    return result;
}
