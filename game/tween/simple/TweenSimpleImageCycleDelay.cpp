// As TweenSimpleImageCycle, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Gets the calling instance's image index tween, sets its time unit at the call, then schedules
// the play.
GAME_SCRIPT(TweenSimpleImageCycleDelay)
{
    StackTraceScope trace("vtl_Script_TweenSimpleImageCycleDelay");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value t = TL::SimpleTween(self, other, 6, Script::image_index__);
    // Without a tween array nothing is scheduled, and the caller gets no id pair.
    if (!TL::IsArray(t)) return result;
    TL::SetCell(t, TC::Delta, TL::SimpleUseDelta(self, other));
    // The extra last argument, arg(4), goes in ahead of arg(3); the others keep
    // TweenSimpleImageCycle's order.
    const Value delay = CallScript(Script::TweenPlayOnceDelay, self, other,
                                   {TL::Cell(t, TC::Id), arg(4), arg(3), arg(0), arg(1), arg(2)});
    return Return(result, TL::NewArray({TL::Cell(t, TC::Id), delay}));
}
