// The group of tweens created from now on.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultSetGroup)
{
    trace.Line(1);
    TL::SetCell(GetGlobal(VAR(TVTS_TweenDefault)), TC::Group, arg(0));
    return result;
}
