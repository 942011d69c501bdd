// Cancels a tween's delays, or one of them: they never start it.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Takes each chosen delay out of the registry and marks it with state -1 before its cancel event
// fires, so callbacks run when it is already cancelled.
GAME_SCRIPT(TweenDelayCancel)
{
    trace.Line(1);
    ForChosenDelays(argumentCount, arguments, false,
                    [&](const Value& d)
                    {
                        if (Equal(TL::Real(d, DC::State), -1)) return;
                        // The key is read from the id cell, so this comes before that cell is
                        // zeroed.
                        TL::MapDelete(TL::DelayRegistry(), TL::Real(d, DC::Id));
                        TL::SetCell(d, DC::Id, 0);
                        TL::SetCell(d, DC::State, -1);
                        TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Cancel);
                    });
    return result;
}
