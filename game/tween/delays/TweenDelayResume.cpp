// Lets the countdown of a tween's paused delays, or of one of them, go on.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayResume)
{
    trace.Line(1);
    ForChosenDelays(argumentCount, arguments, false,
                    [&](const Value& d)
                    {
                        if (!Equal(TL::Real(d, DC::State), 0)) return;
                        TL::SetCell(d, DC::State, 1);
                        TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Resume);
                    });
    return result;
}
