// The group of tweens created from now on.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultSetGroup)
{
    StackTraceScope trace("vtl_Script_TweenDefaultSetGroup");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    TL::SetCell(GetGlobal(VAR(TVTS_TweenDefault)), TC::Group, arg(0));
    return result;
}
