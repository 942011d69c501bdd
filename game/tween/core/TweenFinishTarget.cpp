// Finishes the tweens of a target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls TweenFinish for each tween selected by arg(0). The value of arg(1) decides on the finish
// event: with 0 the tweens end without it.
GAME_SCRIPT(TweenFinishTarget)
{
    trace.Line(1);
    const Value fire = arg(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) {
                            CallScript(Script::TweenFinish, self, other, {id, fire});
                        });
    return result;
}
