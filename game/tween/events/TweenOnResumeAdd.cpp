// Registers a script to run, as a target and with stored arguments, when a tween's resume event fires.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnResumeAdd)
{
    trace.Line(1);
    const Value packed = TL::NewArrayOfLength(argumentCount);
    for (int32_t i = 0; i < argumentCount; ++i)
        TL::SetCell(packed, i, arg(i));
    return Return(result, CallScript(Script::TVTS_TweenOnEventAdd, self, other, {packed, TweenEvent::Resume}));
}
