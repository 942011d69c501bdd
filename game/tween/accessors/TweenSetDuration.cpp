// Sets a tween's duration.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Overwrites the duration cell in place, leaving time, start and change alone, so later
// evaluations of the ease use the new length.
GAME_SCRIPT(TweenSetDuration)
{
    StackTraceScope trace("vtl_Script_TweenSetDuration");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    TL::SetCell(TL::FindTween(id), TC::Duration, arg(1));
    return result;
}
