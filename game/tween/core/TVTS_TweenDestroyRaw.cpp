// Destroys a tween given by its record, without touching its target (the end of a persistent room).
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenDestroyRaw)
{
    trace.Line(1);
    const Value t = arg(0);
    if (!TL::IsArray(t) || !Greater(TL::Real(t, TC::Id), 0.5)) return result;
    TL::MapDelete(TL::TweenRegistry(), TL::Real(t, TC::Id));
    if (CInstance* tweener = TL::Tweener(self, other))
        TL::MapDelete(GetReal(tweener, VAR(simpleTweens)), TL::Real(t, TC::SimpleKey));
    TL::SetCell(t, TC::Id, 0);
    TL::SetCell(t, TC::Target, TL::kNoone);
    TL::SetCell(t, TC::State, TL::kDestroyed);
    const double events = TL::Real(t, TC::Events);
    if (!Equal(events, -1)) TL::DeregisterCallbacks(events);
    const double delays = TL::Real(t, TC::Delays);
    if (!Equal(delays, -1)) TL::DeregisterDelays(delays);
    return result;
}
