// The number of stopped tweens.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Matches kStopped, the state that TweenStop and TweenFinish set before raising their events.
GAME_SCRIPT(TweenSystemCountStopped)
{
    trace.Line(1);
    return Return(result, CountTweens(self, other, [](double state) { return Equal(state, TL::kStopped); }));
}
