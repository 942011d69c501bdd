// The number of playing tweens.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// A state of 0 or more matches, the same test TweenIsPlaying makes for one tween.
GAME_SCRIPT(TweenSystemCountPlaying)
{
    trace.Line(1);
    return Return(result, CountTweens(self, other, [](double state) { return !Less(state, 0); }));
}
