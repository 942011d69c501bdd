// An iterator over the tweener's tweens: [current id, position, size, list].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenIterator)
{
    trace.Line(1);
    const double list = TL::TweenerList(TL::Tweener(self, other));
    return Return(result, TL::NewArray({-1, -1, TL::ListSize(list), list}));
}
