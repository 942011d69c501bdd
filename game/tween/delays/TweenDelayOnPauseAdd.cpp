// Registers a script to run, as a target and with stored arguments, when a delay's pause event fires.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnPauseAdd)
{
    trace.Line(1);
    const Value packed = TL::NewArrayOfLength(argumentCount);
    for (int32_t i = 0; i < argumentCount; ++i)
        TL::SetCell(packed, i, arg(i));
    return Return(result, CallScript(Script::TVTS_TweenDelayOnEventAdd, self, other, {packed, DelayEvent::Pause}));
}
