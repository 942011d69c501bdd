// The shared tweener goes with every tween it holds: their callback lists, event maps and delay lists,
// the persistent-room stores and its own structures. The registries are emptied, not destroyed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Tweener_Destroy)
{
    trace.Line(1);
    // Another instance of the object (one made directly rather than through SharedTweener, or one left from
    // before the library was initialised again) holds only its own lists: the shared tweener, the tweens it
    // keeps for rooms and the registries are not its to release.
    const bool shared = Equal(GetGlobalReal(VAR(TVTS_SharedTweener)), GetReal(self, VAR(id)));
    const auto release = [&](const Value& t)
    {
        if (!TL::IsArray(t)) return;
        const double delays = TL::Real(t, TC::Delays);
        if (!Equal(delays, -1)) TL::DestroyList(self, other, delays);
        const double events = TL::Real(t, TC::Events);
        if (!Equal(events, -1)) TL::DestroyEvents(self, other, events);
        // A walk that still holds the record names none of the freed structures.
        TL::SetCell(t, TC::Delays, -1);
        TL::SetCell(t, TC::Events, -1);
    };
    if (shared)
        CallScript(Script::TweenSystemClearAllRooms, self, other);
    else
        for (const VariableSlotRecord* store : {&VAR(pRoomDelays), &VAR(pRoomTweens)})
        {
            const double map = GetReal(self, *store);
            for (int32_t n = TL::MapSize(map); n > 0; --n)
            {
                const Value room = Call(BUILTIN(ds_map_find_first), self, other, {map});
                const Value queue = TL::MapGet(map, room.Real());
                if (store == &VAR(pRoomTweens))
                    for (int32_t i = ToIndex(Call(BUILTIN(ds_queue_size), self, other, {queue}).Real()); i > 0; --i)
                        release(Call(BUILTIN(ds_queue_dequeue), self, other, {queue}));
                Call(BUILTIN(ds_queue_destroy), self, other, {queue});
                TL::MapDelete(map, room.Real());
            }
        }
    trace.Line(2);
    const double tweens = GetReal(self, VAR(tweens));
    for (int32_t position = TL::ListSize(tweens) - 1; position >= 0; --position)
    {
        const Value t = TL::ListGet(tweens, position);
        TL::ListDelete(tweens, position);
        release(t);
    }
    trace.Line(3);
    if (shared) SetGlobal(VAR(TVTS_SharedTweener), -4);
    TL::DestroyList(self, other, tweens);
    TL::DestroyList(self, other, GetReal(self, VAR(delayedTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(simpleTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(pRoomTweens)));
    TL::DestroyMap(self, other, GetReal(self, VAR(pRoomDelays)));
    Call(BUILTIN(ds_priority_destroy), self, other, {Get(self, VAR(eventCleaner))});
    if (!shared) return result;
    for (const VariableSlotRecord* registry : {&VAR(TVTS_MAP_TWEEN), &VAR(TVTS_MAP_DELAY), &VAR(TVTS_MAP_CALLBACK)})
        Call(BUILTIN(ds_map_clear), self, other, {GetGlobal(*registry)});
    return result;
}
