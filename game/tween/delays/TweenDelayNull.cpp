// The id that stands for no delay.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayNull)
{
    trace.Line(1);
    return Return(result, 0);
}
