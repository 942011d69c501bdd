// The number of paused tweens.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Matches the kPaused state, which TweenPause sets and TweenResume replaces with the target.
GAME_SCRIPT(TweenSystemCountPaused)
{
    trace.Line(1);
    return Return(result, CountTweens(self, other, [](double state) { return Equal(state, TL::kPaused); }));
}
