// The group of new tweens.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultGetGroup)
{
    trace.Line(1);
    return Return(result, TL::Cell(GetGlobal(VAR(TVTS_TweenDefault)), TC::Group));
}
