// Sets the time scale of the tweens of a group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Runs TweenSetTimeScale for the tweens whose group equals arg(0).
GAME_SCRIPT(TweenSetTimeScaleGroup)
{
    trace.Line(1);
    const Value scale = arg(2);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) {
                            // Repeated calls for several target instances do no harm: the rate
                            // comes from scale and direction, not the old rate.
                            CallScript(Script::TweenSetTimeScale, self, other, {id, scale});
                        });
    return result;
}
