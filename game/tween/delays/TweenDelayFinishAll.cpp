// Finishes the delays of every tween.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls TweenDelayFinish with the id of each selected tween; argument 0 counts as on above 0.5 and
// goes to the selection.
GAME_SCRIPT(TweenDelayFinishAll)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, DelayedTweens(self, other), TweenSelect::All, Value(), Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) { CallScript(Script::TweenDelayFinish, self, other, {id}); });
    return result;
}
