// Destroys the tweens of a target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Runs TweenDestroy on the id of each tween selected by arg(0), so every record is deregistered
// there, one at a time.
GAME_SCRIPT(TweenDestroyTarget)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) { CallScript(Script::TweenDestroy, self, other, {id}); });
    return result;
}
