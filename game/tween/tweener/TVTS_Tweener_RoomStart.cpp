// Entering a persistent room again brings back the tweens parked with it, at the end of the lists.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Refills the live lists from the queues that the room's end filled under the same room key.
// Parking walks backwards, so A, B, C return as C, B, A.
GAME_SCRIPT(TVTS_Tweener_RoomStart)
{
    trace.Line(1);
    Set(self, VAR(autoCleanIndex), 0);
    if (!Get(self, VAR(room_persistent)).Truth()) return result;
    // Keeps the tweener from destroying itself at the next room end.
    Set(self, VAR(keepPersistent), 1);
    const double room = Get(self, VAR(room)).Real();
    const auto bringBack = [&](const VariableSlotRecord& store, const VariableSlotRecord& list)
    {
        const double map = GetReal(self, store);
        if (!TL::MapHas(map, room)) return;
        const Value queue = TL::MapGet(map, room);
        const double into = GetReal(self, list);
        // The size is read once, since each dequeue shrinks the queue; the emptied queue stays for
        // reuse.
        const int32_t n = ToIndex(Call(BUILTIN(ds_queue_size), self, other, {queue}).Real());
        for (int32_t i = 0; i < n; ++i)
            TL::ListAdd(into, Call(BUILTIN(ds_queue_dequeue), self, other, {queue}));
    };
    bringBack(VAR(pRoomTweens), VAR(tweens));
    bringBack(VAR(pRoomDelays), VAR(delayedTweens));
    return result;
}
