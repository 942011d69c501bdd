// Creates a self-destroying tween that starts after a delay; gives [tween id, delay id].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFireDelay)
{
    trace.Line(1);
    const Value id =
        CallScript(Script::TweenCreate, self, other, {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6)});
    const Value delay = CallScript(Script::TweenPlayOnceDelay, self, other, {id, arg(7)});
    TL::SetCell(TL::FindTween(id.Real()), TC::DestroyWhenDone, 1);
    return Return(result, TL::NewArray({id, delay}));
}
