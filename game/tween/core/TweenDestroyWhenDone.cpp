// Whether a tween (and, if asked, its target) is destroyed when it finishes.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDestroyWhenDone)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (argumentCount == 2)
        TL::SetCell(t, TC::DestroyWhenDone, arg(1));
    else
        TL::SetCell(t, TC::DestroyWhenDone, (arg(1).Real() + arg(2).Real()) * arg(1).Real());
    return result;
}
