// Finishes the tweens of a group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Selects by the group in arg(0) and lets TweenFinish end each tween. The finish event flag is
// arg(2) here, because arg(1) goes to the selection.
GAME_SCRIPT(TweenFinishGroup)
{
    trace.Line(1);
    const Value fire = arg(2);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TweenFinish, self, other, {id, fire});
                        });
    return result;
}
