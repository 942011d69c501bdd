// Pauses the tweens of a group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls TweenPause for each selected tween of the group in arg(0), so members that are not playing
// stay as they are.
GAME_SCRIPT(TweenPauseGroup)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) { CallScript(Script::TweenPause, self, other, {id}); });
    return result;
}
