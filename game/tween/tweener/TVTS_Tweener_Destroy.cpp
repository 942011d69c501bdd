// The shared tweener goes with every tween it holds: their callback lists, event maps and delay lists,
// the persistent-room stores and its own structures. The registries are emptied, not destroyed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Tweener_Destroy)
{
    trace.Line(1);
    CallScript(Script::TweenSystemClearAllRooms, self, other);
    trace.Line(2);
    const double tweens = GetReal(self, VAR(tweens));
    for (int32_t position = TL::ListSize(tweens) - 1; position >= 0; --position)
    {
        const Value t = TL::ListGet(tweens, position);
        TL::ListDelete(tweens, position);
        if (!TL::IsArray(t)) continue;
        const double delays = TL::Real(t, TC::Delays);
        if (!Equal(delays, -1)) TL::DestroyList(self, other, delays);
        const double events = TL::Real(t, TC::Events);
        if (!Equal(events, -1)) TL::DestroyEvents(self, other, events);
        // A walk that still holds the record names none of the freed structures.
        TL::SetCell(t, TC::Delays, -1);
        TL::SetCell(t, TC::Events, -1);
    }
    trace.Line(3);
    SetGlobal(VAR(TVTS_SharedTweener), -4);
    TL::DestroyList(self, other, tweens);
    TL::DestroyList(self, other, GetReal(self, VAR(delayedTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(simpleTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(pRoomTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(pRoomDelays)));
    Call(BUILTIN(ds_priority_destroy), self, other, {Get(self, VAR(eventCleaner))});
    for (const VariableSlotRecord* registry : {&VAR(TVTS_MAP_TWEEN), &VAR(TVTS_MAP_DELAY), &VAR(TVTS_MAP_CALLBACK)})
        Call(BUILTIN(ds_map_clear), self, other, {GetGlobal(*registry)});
    return result;
}
