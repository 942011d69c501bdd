// The id that stands for no tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenNull)
{
    trace.Line(1);
    return Return(result, 0);
}
