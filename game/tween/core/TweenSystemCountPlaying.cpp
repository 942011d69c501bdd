// The number of playing tweens.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemCountPlaying)
{
    StackTraceScope trace("vtl_Script_TweenSystemCountPlaying");
    trace.Line(1);
    const double list = TL::TweenerList(TL::Tweener(self, other));
    const int32_t n = TL::ListSize(list);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const Value t = TL::ListGet(list, i);
        if (!TL::IsArray(t)) continue;
        const double state = TL::Real(t, TC::State);
        if (!Less(state, 0)) ++count;
    }
    return Return(result, count);
}
