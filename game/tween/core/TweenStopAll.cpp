// Stops every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls TweenStop on each selected tween, which sets the state, raises the stop event and only
// then lets DestroyIfDone decide whether the tween goes.
GAME_SCRIPT(TweenStopAll)
{
    StackTraceScope trace("vtl_Script_TweenStopAll");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    // Selecting all needs no key, hence the empty Value.
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::All, Value(),
                        Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) { CallScript(Script::TweenStop, self, other, {id}); });
    return result;
}
