// Takes a tween out of the library: its id, simple-tween key, callbacks and delays are deregistered and its
// record is marked destroyed for the tweener's auto-clean; destroy-when-done 2 also destroys its target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDestroy)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::FindTween(id);
    if (!TL::IsArray(t)) return result;
    TL::MapDelete(TL::TweenRegistry(), TL::Real(t, TC::Id));
    if (CInstance* tweener = TL::Tweener(self, other))
        TL::MapDelete(GetReal(tweener, VAR(simpleTweens)), TL::Real(t, TC::SimpleKey));
    if (Equal(TL::Real(t, TC::DestroyWhenDone), 2))
    {
        trace.Line(2);
        const double target = TL::Real(t, TC::Target);
        TL::ForTarget(target, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
        // A deactivated target is destroyed too, rather than left behind alive and out of reach.
        if (TL::ExistsAnyway(self, other, target))
        {
            Call(BUILTIN(instance_activate_object), self, other, {target});
            TL::ForTarget(target, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
        }
    }
    else
        TL::SetCell(t, TC::Target, TL::kNoone);
    trace.Line(3);
    TL::SetCell(t, TC::State, TL::kDestroyed);
    TL::SetCell(t, TC::Id, 0);
    const double events = TL::Real(t, TC::Events);
    if (!Equal(events, -1)) TL::DeregisterCallbacks(events);
    const double delays = TL::Real(t, TC::Delays);
    if (!Equal(delays, -1)) TL::DeregisterDelays(delays);
    return result;
}
