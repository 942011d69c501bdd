// Lets the countdown of a tween's paused delays, or of one of them, go on.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayResume)
{
    StackTraceScope trace("vtl_Script_TweenDelayResume");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const auto act = [&](const Value& d)
    {
        if (!Equal(TL::Real(d, DC::State), 0)) return;
        TL::SetCell(d, DC::State, 1);
        TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Resume);
    };
    if (argumentCount == 1)
    {
        const Value t = TL::Need(id);
        if (!TL::IsArray(t)) return result;
        const double delays = TL::Real(t, TC::Delays);
        if (Equal(delays, -1)) return result;
        const int32_t n = TL::ListSize(delays);
        for (int32_t k = 0; k < n; ++k)
            act(TL::ListGet(delays, k));
        return result;
    }
    act(TL::FindDelay(arg(1).Real()));
    return result;
}
