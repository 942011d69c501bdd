// Resumes the delays of the tweens of a target.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayResumeTarget)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, DelayedTweens(self, other), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) { CallScript(Script::TweenDelayResume, self, other, {id}); });
    return result;
}
