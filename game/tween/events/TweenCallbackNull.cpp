// The id that stands for no callback.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCallbackNull)
{
    trace.Line(1);
    return Return(result, 0);
}
