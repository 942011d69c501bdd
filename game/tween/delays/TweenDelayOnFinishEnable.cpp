// Turns a delay's finish event on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Passes the delay id, the flag and the finish event, in that order, to
// TVTS_TweenDelayOnEventEnable, which ignores ids not above 0.5.
GAME_SCRIPT(TweenDelayOnFinishEnable)
{
    StackTraceScope trace("vtl_Script_TweenDelayOnFinishEnable");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenDelayOnEventEnable, self, other, {arg(0), arg(1), DelayEvent::Finish});
    return result;
}
