// The time scale of tweens created from now on, kept within 0 to 100.
#include "game/tween/TweenLib.h"

#include <algorithm>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultSetTimeScale)
{
    trace.Line(1);
    TL::SetCell(GetGlobal(VAR(TVTS_TweenDefault)), TC::Rate, std::clamp(arg(0).Real(), 0.0, 100.0));
    return result;
}
