// Whether tweens created from now on destroy themselves when they finish.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDefaultDestroyWhenDone)
{
    StackTraceScope trace("vtl_Script_TweenDefaultDestroyWhenDone");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    TL::SetCell(GetGlobal(VAR(TVTS_TweenDefault)), TC::DestroyWhenDone, arg(0));
    return result;
}
