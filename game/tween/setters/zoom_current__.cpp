// Tween setter: the instance's zoom_current.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(zoom_current__)
{
    trace.Line(1);
    Set(self, VAR(zoom_current), arg(0));
    return result;
}
