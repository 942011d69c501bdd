// Turns an event on or off on the tweens of a target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventEnableTarget)
{
    trace.Line(1);
    const Value flag = arg(1), event = arg(2);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) {
                            CallScript(Script::TVTS_TweenOnEventEnable, self, other, {id, flag, event});
                        });
    return result;
}
