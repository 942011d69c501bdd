// Holds the countdown of a tween's delays, or of one of them.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayPause)
{
    trace.Line(1);
    ForChosenDelays(argumentCount, arguments, false,
                    [&](const Value& d)
                    {
                        if (!Equal(TL::Real(d, DC::State), 1)) return;
                        TL::SetCell(d, DC::State, 0);
                        TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Pause);
                    });
    return result;
}
