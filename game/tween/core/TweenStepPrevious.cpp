// Moves a tween one step backward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStepPrevious)
{
    StackTraceScope trace("vtl_Script_TweenStepPrevious");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TweenStep, self, other, {arg(0), -1});
    return result;
}
