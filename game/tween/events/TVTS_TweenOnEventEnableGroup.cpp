// Turns an event on or off on the tweens of a group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventEnableGroup)
{
    trace.Line(1);
    const Value flag = arg(2), event = arg(3);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TVTS_TweenOnEventEnable, self, other, {id, flag, event});
                        });
    return result;
}
