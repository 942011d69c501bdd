// Sets the time scale of every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Hands the ids from a walk of the tweener's list to TweenSetTimeScale, which keeps each
// direction; arg(0) above 0.5 also takes in tweens with deactivated targets.
GAME_SCRIPT(TweenSetTimeScaleAll)
{
    trace.Line(1);
    const Value scale = arg(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::All, Value(),
                        Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TweenSetTimeScale, self, other, {id, scale});
                        });
    return result;
}
