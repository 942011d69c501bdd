// Steps the tweens of a group backward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStepPreviousGroup)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) { CallScript(Script::TweenStepPrevious, self, other, {id}); });
    return result;
}
