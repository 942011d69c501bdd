// Sets the time scale of every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetTimeScaleAll)
{
    StackTraceScope trace("vtl_Script_TweenSetTimeScaleAll");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value scale = arg(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::All, Value(),
                        Greater(arg(0).Real(), 0.5),
                        [&](const Value&, double id) {
                            CallScript(Script::TweenSetTimeScale, self, other, {id, scale});
                        });
    return result;
}
