// Puts an iterator back before the first tween of the tweener's list as it is now.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenIteratorReset)
{
    StackTraceScope trace("vtl_Script_TweenIteratorReset");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value iterator = arg(0);
    const double list = TL::TweenerList(TL::Tweener(self, other));
    TL::SetCell(iterator, 0, -1);
    TL::SetCell(iterator, 1, -1);
    TL::SetCell(iterator, 2, TL::ListSize(list));
    TL::SetCell(iterator, 3, list);
    return result;
}
