// Discards the tweens and delays kept for one persistent room.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Does for the room in arg(0) what TweenSystemClearAllRooms does for the whole maps. Delays and
// tweens are checked separately, so a room may have either, both or neither.
GAME_SCRIPT(TweenSystemClearRoom)
{
    trace.Line(1);
    CInstance* tweener = TL::Tweener(self, other);
    if (tweener == nullptr) return result;
    const double room = arg(0).Real();
    const double delays = GetReal(tweener, VAR(pRoomDelays));
    if (TL::MapHas(delays, room))
    {
        Call(BUILTIN(ds_queue_destroy), self, other, {TL::MapGet(delays, room)});
        TL::MapDelete(delays, room);
    }
    const double tweens = GetReal(tweener, VAR(pRoomTweens));
    if (TL::MapHas(tweens, room))
    {
        const Value queue = TL::MapGet(tweens, room);
        // The size is read once because each dequeue shrinks the queue: with 4 records, a size
        // read anew each turn would end the loop after 2.
        const int32_t n = ToIndex(Call(BUILTIN(ds_queue_size), self, other, {queue}).Real());
        for (int32_t i = 0; i < n; ++i)
            TL::Unregister(self, other, Call(BUILTIN(ds_queue_dequeue), self, other, {queue}), true);
        Call(BUILTIN(ds_queue_destroy), self, other, {queue});
        TL::MapDelete(tweens, room);
    }
    return result;
}
