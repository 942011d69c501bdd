// Creates a self-destroying tween that starts in play mode bounce after a delay; gives [tween id,
// delay id].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFireBounceDelay)
{
    trace.Line(1);
    const Value id =
        CallScript(Script::TweenCreate, self, other, {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6)});
    CallScript(Script::TweenDestroyWhenDone, self, other, {id, 1, 0});
    const Value delay = CallScript(Script::TweenPlayBounceDelay, self, other, {id, arg(7)});
    return Return(result, TL::NewArray({id, delay}));
}
