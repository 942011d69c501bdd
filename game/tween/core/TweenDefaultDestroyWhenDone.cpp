// Whether tweens created from now on destroy themselves when they finish.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultDestroyWhenDone)
{
    trace.Line(1);
    TL::SetCell(GetGlobal(VAR(TVTS_TweenDefault)), TC::DestroyWhenDone, arg(0));
    return result;
}
