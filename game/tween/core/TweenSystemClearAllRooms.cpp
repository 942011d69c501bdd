// Discards the tweens and delays kept for every persistent room.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Empties the tweener's two maps keyed by room, delays first and then tweens. Each entry is a
// queue, destroyed before its key is deleted because the map entry is what leads to it. Tween
// queues are drained first so that each record is unregistered.
GAME_SCRIPT(TweenSystemClearAllRooms)
{
    trace.Line(1);
    CInstance* tweener = TL::Tweener(self, other);
    if (tweener == nullptr) return result;
    const auto firstKey = [](double map) { return Call(BUILTIN(ds_map_find_first), nullptr, nullptr, {map}); };
    const double delays = GetReal(tweener, VAR(pRoomDelays));
    // The first key is looked up afresh on each turn, since the pass before deleted the one it
    // used.
    for (int32_t n = TL::MapSize(delays); n > 0; --n)
    {
        const Value room = firstKey(delays);
        Call(BUILTIN(ds_queue_destroy), self, other, {TL::MapGet(delays, room.Real())});
        TL::MapDelete(delays, room.Real());
    }
    const double tweens = GetReal(tweener, VAR(pRoomTweens));
    for (int32_t n = TL::MapSize(tweens); n > 0; --n)
    {
        const Value room = firstKey(tweens);
        const Value queue = TL::MapGet(tweens, room.Real());
        const int32_t size = ToIndex(Call(BUILTIN(ds_queue_size), self, other, {queue}).Real());
        for (int32_t i = 0; i < size; ++i)
            TL::Unregister(self, other, Call(BUILTIN(ds_queue_dequeue), self, other, {queue}), true);
        Call(BUILTIN(ds_queue_destroy), self, other, {queue});
        TL::MapDelete(tweens, room.Real());
    }
    return result;
}
