// Puts an iterator back before the first tween of the tweener's list as it is now.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenIteratorReset)
{
    trace.Line(1);
    const Value iterator = arg(0);
    const double list = TL::TweenerList(TL::Tweener(self, other));
    TL::SetCell(iterator, 0, -1);
    TL::SetCell(iterator, 1, -1);
    TL::SetCell(iterator, 2, TL::ListSize(list));
    TL::SetCell(iterator, 3, list);
    return result;
}
