// The number of records in the tweener's list, destroyed ones not yet cleaned included.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemCount)
{
    trace.Line(1);
    return Return(result, TL::ListSize(TL::TweenerList(TL::Tweener(self, other))));
}
