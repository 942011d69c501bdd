// Finishes the tweens of a group.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFinishGroup)
{
    StackTraceScope trace("vtl_Script_TweenFinishGroup");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value fire = arg(2);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TweenFinish, self, other, {id, fire});
                        });
    return result;
}
