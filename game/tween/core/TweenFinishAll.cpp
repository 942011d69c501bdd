// Finishes every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Passes each selected id with arg(1) to TweenFinish, which leaves patrol, loop and repeat tweens
// running and fires the finish event only when arg(1) exceeds 0.5.
GAME_SCRIPT(TweenFinishAll)
{
    trace.Line(1);
    const Value fire = arg(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::All, Value(),
                        Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TweenFinish, self, other, {id, fire});
                        });
    return result;
}
