// Turns an event on or off on every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls TVTS_TweenOnEventEnable for each selected tween. Argument 0, on above 0.5, steers the
// selection; flag and event are read once, before the walk, and passed on unchanged.
GAME_SCRIPT(TVTS_TweenOnEventEnableAll)
{
    trace.Line(1);
    const Value flag = arg(1), event = arg(2);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::All, Value(),
                        Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TVTS_TweenOnEventEnable, self, other, {id, flag, event});
                        });
    return result;
}
