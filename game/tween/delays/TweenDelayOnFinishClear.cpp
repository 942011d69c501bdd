// Removes every callback of a delay's finish event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Passes the delay id and the finish event to TVTS_TweenDelayOnEventClear, which does nothing for
// an id not above 0.5.
GAME_SCRIPT(TweenDelayOnFinishClear)
{
    StackTraceScope trace("vtl_Script_TweenDelayOnFinishClear");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenDelayOnEventClear, self, other, {arg(0), DelayEvent::Finish});
    return result;
}
