// Ends a tween's delays, or one of them, at once: each starts the tween with its own values.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayFinish)
{
    trace.Line(1);
    const bool registered = TL::IsArray(TL::FindTween(arg(0).Real()));
    ForChosenDelays(argumentCount, arguments, true,
                    [&](const Value& d)
                    {
                        // A finish event of an earlier delay that destroyed the tween took its other delays
                        // with it: they start nothing.
                        if (registered && !TL::IsArray(TL::FindTween(arg(0).Real()))) return;
                        if (Equal(TL::Real(d, DC::State), -1)) return;
                        TL::SetCell(d, DC::State, -1);
                        TL::MapDelete(TL::DelayRegistry(), TL::Real(d, DC::Id));
                        TL::SetCell(d, DC::Id, 0);
                        CallScript(Script::TweenPlayOnce, self, other,
                                   {TL::Cell(TL::Need(arg(0).Real()), TC::Id), TL::Cell(d, DC::Ease),
                                    TL::Cell(d, DC::Start), TL::Cell(d, DC::Destination), TL::Cell(d, DC::Duration),
                                    TL::Cell(d, DC::PlayMode)});
                        TL::Fire(self, other, TL::Real(d, DC::Events), DelayEvent::Finish);
                    });
    return result;
}
